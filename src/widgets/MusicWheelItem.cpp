/*
 * Draws one row of the music wheel. The constructor creates every bar, text, icon and grade
 * display that a row could need; Load then hides them all and turns on only those that the given
 * record's type calls for, so one row object can show a song now and a section later. Load keeps a
 * pointer to the record rather than a copy, and RefreshGrades reads the song through it, so the
 * record must stay alive for as long as the row may be refreshed.
 */
#include "core/global.h"
#include "widgets/MusicWheelItem.h"
#include "actors/ActorUtil.h"
#include "charts/Steps.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "gamestate/GameState.h"
#include "gamestate/HighScore.h"
#include "gamestate/ProfileManager.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "themes/ThemeManager.h"

// The metrics are loaded first because the positions and commands set further down read them.
MusicWheelItem::MusicWheelItem( const CStdString &sType ): WheelItemBase( sType )
{
	ICON_X.Load( sType, "IconX" );
	ICON_Y.Load( sType, "IconY" );
	ICON_ON_COMMAND.Load( sType, "IconOnCommand" );
	SONG_NAME_X.Load( sType, "SongNameX" );
	SONG_NAME_Y.Load( sType, "SongNameY" );
	SONG_NAME_ON_COMMAND.Load( sType, "SongNameOnCommand" );
	SECTION_X.Load( sType, "SectionX" );
	SECTION_Y.Load( sType, "SectionY" );
	SECTION_ON_COMMAND.Load( sType, "SectionOnCommand" );
	ROULETTE_X.Load( sType, "RouletteX" );
	ROULETTE_Y.Load( sType, "RouletteY" );
	ROULETTE_ON_COMMAND.Load( sType, "RouletteOnCommand" );
	// Metric names count players from 1 while the arrays count from 0: PLAYER_1 reads "GradeP1X"
	// into GRADE_X[0].
	for( PlayerNumber p = PLAYER_1; p < NUM_PLAYERS; p = (PlayerNumber) ( p + 1 ) )
	{
		GRADE_X[p].Load( sType, ssprintf( "GradeP%dX", p + 1 ) );
		GRADE_Y[p].Load( sType, ssprintf( "GradeP%dY", p + 1 ) );
	}
	BANNER_ON_COMMAND.Load( sType, "BannerOnCommand" );
	// These three texts come from the "MusicWheel" group whatever sType is.
	ROULETTE_TEXT.Load( "MusicWheel", "Roulette" );
	RANDOM_TEXT.Load( "MusicWheel", "Random" );
	PORTAL_TEXT.Load( "MusicWheel", "Portal" );

	// The base's bar and text are built too; the bar is hidden on the first
	// load and the text stays empty.
	Sprite *apBars[] = { &m_sprSongBar, &m_sprSectionBar, &m_sprExpandedBar, &m_sprModeBar, &m_sprSortBar };
	// Runs parallel to apBars: entry i names the graphic of bar i, so both lists and the loop's
	// count of 5 must change together.
	const char *const asBars[] = { "song", "section", "expanded", "mode", "sort" };
	for( int i = 0; i < 5; ++i )
	{
		apBars[i]->Load( RageTextureID( THEME->GetPathG( sType + " " + asBars[i] ) ) );
		apBars[i]->SetXY( 0, 0 );
		AddChild( apBars[i] );
	}

	m_WheelNotifyIcon.SetXY( ICON_X, ICON_Y );
	m_WheelNotifyIcon.RunCommands( ICON_ON_COMMAND );
	AddChild( &m_WheelNotifyIcon );

	m_TextBanner.SetName( "TextBanner" );
	m_TextBanner.Load( "TextBanner" );
	m_TextBanner.SetXY( SONG_NAME_X, SONG_NAME_Y );
	m_TextBanner.RunCommands( SONG_NAME_ON_COMMAND );
	AddChild( &m_TextBanner );

	m_textSection.LoadFromFont( THEME->GetPathF( sType + " section" ) );
	m_textSection.SetShadowLength( 0 );
	m_textSection.SetXY( SECTION_X, SECTION_Y );
	m_textSection.RunCommands( SECTION_ON_COMMAND );
	AddChild( &m_textSection );

	m_textRoulette.LoadFromFont( THEME->GetPathF( sType + " roulette" ) );
	m_textRoulette.SetShadowLength( 0 );
	m_textRoulette.SetRainbow( true );
	m_textRoulette.SetXY( ROULETTE_X, ROULETTE_Y );
	m_textRoulette.RunCommands( ROULETTE_ON_COMMAND );
	AddChild( &m_textRoulette );

	// The name has to be set before the ActorUtil calls, which build their metric names from it,
	// such as "CourseNameX".
	m_textCourse.SetName( "CourseName" );
	m_textCourse.LoadFromFont( THEME->GetPathF( sType + " course" ) );
	ActorUtil::SetXYFromMetrics( &m_textCourse, sType );
	ActorUtil::RunOnCommand( m_textCourse, sType );
	AddChild( &m_textCourse );

	m_textSort.SetName( "Sort" );
	m_textSort.LoadFromFont( THEME->GetPathF( sType + " sort" ) );
	ActorUtil::SetXYFromMetrics( &m_textSort, sType );
	ActorUtil::RunOnCommand( m_textSort, sType );
	AddChild( &m_textSort );

	for( PlayerNumber p = PLAYER_1; p < NUM_PLAYERS; p = (PlayerNumber) ( p + 1 ) )
	{
		m_GradeDisplay[p].Load( RageTextureID( THEME->GetPathG( sType + " grades" ) ) );
		m_GradeDisplay[p].SetZoom( 1 );
		m_GradeDisplay[p].SetXY( GRADE_X[p], 0 );
		AddChild( &m_GradeDisplay[p] );
	}
	m_fPercentGray = 0;
}

MusicWheelItem::~MusicWheelItem() {}

// bExpanded affects only the bar of section, roulette, random and portal rows.
void MusicWheelItem::Load( const WheelItemBaseData *pData, bool bExpanded )
{
	ASSERT( pData != NULL );
	// The cast yields null for any other kind of record, which the next assertion turns into a
	// clear failure.
	const WheelItemData *pWID = dynamic_cast<const WheelItemData *>( pData );
	ASSERT_M( pWID != nullptr, "MusicWheelItem shows music wheel records only" );
	m_pData = pData;
	m_pWID = pWID;
	m_Type = pWID->m_Type;
	m_color = pWID->m_color;

	// The row may have shown another type before, so everything starts hidden. Grades stay hidden
	// on rows other than songs, since only the song case calls RefreshGrades.
	m_WheelNotifyIcon.SetVisible( false );
	m_TextBanner.SetVisible( false );
	for( BitmapText *p: { &m_textSection, &m_textRoulette, &m_textCourse, &m_textSort } )
		p->SetVisible( false );
	for( PlayerNumber p = PLAYER_1; p < NUM_PLAYERS; p = (PlayerNumber) ( p + 1 ) )
		m_GradeDisplay[p].SetVisible( false );

	// Set only by the section, course and sort cases, which share the colouring step after the
	// switch. The other cases leave it null and show their own actors.
	BitmapText *pText = nullptr;
	switch( pWID->m_Type )
	{
	case TYPE_SECTION:
		pText = &m_textSection;
		pText->SetText( SONGMAN != nullptr ? SONGMAN->ShortenGroupName( pWID->m_sText ) : pWID->m_sText.str() );
		break;
	case TYPE_COURSE:
		pText = &m_textCourse;
		pText->SetText( pWID->m_pCourse->GetDisplayFullTitle(), pWID->m_pCourse->GetTranslitFullTitle() );
		break;
	case TYPE_SORT:
		pText = &m_textSort;
		pText->SetText( pWID->GetLabel() );
		break;
	case TYPE_SONG:
		m_TextBanner.LoadFromSong( pWID->m_pSong );
		m_TextBanner.SetDiffuse( pWID->m_color );
		m_TextBanner.SetVisible( true );
		m_WheelNotifyIcon.SetFlags( pWID->m_Flags );
		m_WheelNotifyIcon.SetVisible( true );
		// Works from m_pWID, so it has to come after the assignment above.
		RefreshGrades();
		break;
	case TYPE_ROULETTE:
	case TYPE_RANDOM:
	case TYPE_PORTAL:
	{
		// These entries skip the shared colouring step, so the text keeps the rainbow effect from
		// the constructor and does not take the record's colour.
		const CStdString s = pWID->m_Type == TYPE_ROULETTE ? ROULETTE_TEXT : pWID->m_Type == TYPE_RANDOM ? RANDOM_TEXT : PORTAL_TEXT;
		m_textRoulette.SetText( s );
		m_textRoulette.SetVisible( true );
		break;
	}
	default:
		// A new record type needs a case in this switch and in the bar switch below.
		FAIL_M( ssprintf( "MusicWheelItem: record type %d", (int) pWID->m_Type ) );
	}
	if( pText != nullptr )
	{
		pText->SetDiffuse( pWID->m_color );
		pText->SetRainbow( false );
		pText->SetVisible( true );
	}

	for( Sprite *p: { &m_sprBar, &m_sprSongBar, &m_sprSectionBar, &m_sprExpandedBar, &m_sprModeBar, &m_sprSortBar } )
		p->SetVisible( false );
	switch( pWID->m_Type )
	{
	case TYPE_SECTION:
	case TYPE_ROULETTE:
	case TYPE_RANDOM:
	case TYPE_PORTAL:
		( bExpanded ? m_sprExpandedBar : m_sprSectionBar ).SetVisible( true );
		break;
	case TYPE_SONG:
	case TYPE_COURSE:
		m_sprSongBar.SetVisible( true );
		break;
	case TYPE_SORT:
	{
		// A sort entry whose action sets a play mode gets the mode bar; one with no action, or
		// with PLAY_MODE_INVALID, gets the sort bar.
		const bool bMode = pWID->m_pAction != nullptr && pWID->m_pAction->m_pm != PLAY_MODE_INVALID;
		( bMode ? m_sprModeBar : m_sprSortBar ).SetVisible( true );
		break;
	}
	default:
		FAIL_M( ssprintf( "MusicWheelItem: record type %d", (int) pWID->m_Type ) );
	}

	// Exactly one bar is visible by now, so the order of this search does not matter.
	m_pBar = nullptr;
	for( Sprite *p: { &m_sprBar, &m_sprExpandedBar, &m_sprSectionBar, &m_sprModeBar, &m_sprSortBar, &m_sprSongBar } )
		if( p->GetVisible() )
		{
			m_pBar = p;
			break;
		}
}

CStdString MusicWheelItem::GetShownBarName() const
{
	if( m_pBar == &m_sprSongBar ) return "song";
	if( m_pBar == &m_sprSectionBar ) return "section";
	if( m_pBar == &m_sprExpandedBar ) return "expanded";
	if( m_pBar == &m_sprModeBar ) return "mode";
	if( m_pBar == &m_sprSortBar ) return "sort";
	if( m_pBar == &m_sprBar ) return "bar";
	return "";
}

void MusicWheelItem::RefreshGrades()
{
	for( PlayerNumber p = PLAYER_1; p < NUM_PLAYERS; p = (PlayerNumber) ( p + 1 ) )
	{
		GradeDisplay &gd = m_GradeDisplay[p];
		const Song *pSong = m_pWID != nullptr ? m_pWID->m_pSong : nullptr;
		// The null test on GAMESTATE must precede the calls through it. A player who fails any
		// test is made transparent and the loop goes on, as the other player may still have a
		// grade to show.
		if( pSong == nullptr || GAMESTATE == nullptr || !GAMESTATE->IsHumanPlayer( p ) || PROFILEMAN == nullptr ||
			GAMESTATE->GetCurrentStyle() == nullptr )
		{
			gd.SetDiffuse( RageColor( 1, 1, 1, 0 ) );
			continue;
		}
		const Steps *pSteps = GAMESTATE->m_pCurSteps[p];
		// Chosen steps decide the difficulty; without them the player's preferred one does, so a
		// preference for hard looks up the hard score.
		const Difficulty dc = pSteps != nullptr ? pSteps->GetDifficulty() : (Difficulty) GAMESTATE->m_PreferredDifficulty[p];
		// The cast relies on the player profile slots having the same numbers as the players.
		// Without a persistent profile the grade comes from the machine's scores.
		const ProfileSlot slot = PROFILEMAN->IsPersistentProfile( p ) ? (ProfileSlot) p : PROFILE_SLOT_MACHINE;
		const HighScore hs = PROFILEMAN->GetHighScoreForDifficulty( pSong, GAMESTATE->GetCurrentStyle(), slot, dc );
		gd.SetGrade( p, hs.m_Grade );
		// A song row shows its players' grades (a "NoData" one stays clear).
		gd.SetVisible( true );
	}
}
