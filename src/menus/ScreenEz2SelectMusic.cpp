/*
 * Runs the song choice around one banner wheel. A move of the wheel leads to MusicChanged, which
 * writes the song to GAMESTATE, refreshes the texts and rebuilds the players' lists of steps, from
 * which ApplySteps sets the current ones. Input tries the codes first, then keeps the scrolling
 * state shared by MoveList and Update, and passes the press to the base class. MenuStart either
 * starts a preview or locks the choice; Update then waits two seconds, in which another Start asks
 * for the options, before the transition whose message picks the next screen.
 */
#include "core/global.h"
#include "menus/ScreenEz2SelectMusic.h"
#include "actors/ActorUtil.h"
#include "charts/Steps.h"
#include "charts/StepsUtil.h"
#include "charts/Style.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "input/CodeDetector.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"
#include "themes/ThemeMetric.h"
#include <algorithm>

REGISTER_SCREEN_CLASS( ScreenEz2SelectMusic );

static const char *const GROUP = "ScreenEz2SelectMusic";
static const ScreenMessage SM_GoToNextScreen = SM_ToNextScreen;
static const ScreenMessage SM_GoToPrevScreen = SM_ToPrevScreen;
AutoScreenMessage( SM_NoSongs );

static ThemeMetric<int> PREVIEW_MUSIC_MODE( GROUP, "PreviewMusicMode" );
static ThemeMetric<int> USE_MODE_SWITCHER( GROUP, "UseModeSwitcher" );

// This table and the next are indexed by OptionIcon, so their order must follow that enum.
static const char *const OPTION_ICON_NAMES[ScreenEz2SelectMusic::NUM_OPTION_ICONS] = { "speedicon", "mirroricon", "shuffleicon",
	"hiddenicon", "vanishicon" };
static const char *const OPTION_ICON_METRICS[ScreenEz2SelectMusic::NUM_OPTION_ICONS] = { "SpeedIcon", "MirrorIcon", "ShuffleIcon",
	"HiddenIcon", "VanishIcon" };

// True for modes 1 and 3, in which the first Start only plays the song. Mode 1 also stops the
// music on entry and when a preview is ended by a new selection.
static bool PreviewOnFirstStart()
{
	const int iMode = PREVIEW_MUSIC_MODE;
	return iMode == 1 || iMode == 3;
}

ScreenEz2SelectMusic::ScreenEz2SelectMusic( const CStdString &sName ): ScreenWithMenuElements( sName )
{
	LOG->Trace( "ScreenEz2SelectMusic::ScreenEz2SelectMusic()" );
	// Called on construction, so that the stage is finished before Init sets a new current song.
	GAMESTATE->FinishStage();
}

ScreenEz2SelectMusic::~ScreenEz2SelectMusic()
{
	LOG->Trace( "ScreenEz2SelectMusic::~ScreenEz2SelectMusic()" );
}

// The actor is named first because its position and commands are looked up under that name. Only
// its address is handed on, so it has to live as long as the screen, as the members do.
void ScreenEz2SelectMusic::AddElement( Actor &a, const CStdString &sName )
{
	a.SetName( sName );
	ActorUtil::SetXYFromMetrics( &a, GROUP );
	ActorUtil::LoadAllCommands( a, GROUP );
	AddChild( &a );
}

// The name is recorded even when the theme had no file for the sound.
void ScreenEz2SelectMusic::PlayScreenSound( RageSound &snd, const char *szName )
{
	m_asSoundsPlayed.push_back( szName );
	snd.Play();
}

void ScreenEz2SelectMusic::Init()
{
	ScreenWithMenuElements::Init();

	const int iMode = PREVIEW_MUSIC_MODE;
	// Mode 4 plays music of the screen's own instead of previews; a theme without the file simply
	// has none.
	if( iMode == 4 )
	{
		const CStdString sPath = THEME->GetPathS( CStdString( GROUP ) + " music", true );
		if( !sPath.empty() )
		{
			m_soundMusic.Load( sPath );
			m_soundMusic.Play();
		}
	}
	else if( PreviewOnFirstStart() )
	{
		m_iSelectMode = 0;
		if( iMode == 1 && SOUND )
			SOUND->StopMusic();
	}

	const std::pair<RageSound *, const char *> sounds[] = { { &m_soundButtonPress, "buttonpress" }, { &m_soundChange, "change" },
		{ &m_soundCycle, "cycle" }, { &m_soundOptions, "options" } };
	// These sounds are optional: an empty path leaves the sound unloaded.
	for( const auto &snd: sounds )
	{
		const CStdString sPath = THEME->GetPathS( CStdString( GROUP ) + " " + snd.second, true );
		if( !sPath.empty() )
			snd.first->Load( sPath );
	}

	// Frame, wheel and highlight share one position. Children are drawn in the order they are
	// added, which puts the wheel over the frame and under the highlight.
	const float fListX = THEME->GetMetricF( GROUP, "ScrollingListX" ), fListY = THEME->GetMetricF( GROUP, "ScrollingListY" );
	m_sprListFrame.Load( THEME->GetPathG( CStdString( GROUP ) + " list frame" ) );
	m_sprListFrame.SetName( "ListFrame" );
	m_sprListFrame.SetXY( fListX, fListY );
	AddChild( &m_sprListFrame );

	m_MusicBannerWheel.SetName( "MusicBannerWheel" );
	m_MusicBannerWheel.SetXY( fListX, fListY );
	m_MusicBannerWheel.SetRotationZ( THEME->GetMetricF( GROUP, "ScrollingListRotation" ) );
	AddChild( &m_MusicBannerWheel );

	m_sprListHighlight.Load( THEME->GetPathG( CStdString( GROUP ) + " list highlight" ) );
	m_sprListHighlight.SetName( "ListHighlight" );
	m_sprListHighlight.SetXY( fListX, fListY );
	AddChild( &m_sprListHighlight );

	for( int p = 0; p < NUM_PLAYERS; ++p )
		for( int i = 0; i < NUM_OPTION_ICONS; ++i )
		{
			// Names count players from 1: the speed icon for p = 0 is "SpeedIconP1", placed by
			// "SpeedIconP1X" and "SpeedIconP1Y". The icons stay hidden until UpdateOptions runs at
			// the end of Init.
			Sprite &icon = m_sprOptionIcon[p][i];
			icon.Load( THEME->GetPathG( CStdString( GROUP ) + " " + OPTION_ICON_NAMES[i] ) );
			icon.SetName( ssprintf( "%sP%d", OPTION_ICON_METRICS[i], p + 1 ) );
			icon.SetXY( THEME->GetMetricF( GROUP, ssprintf( "%sP%dX", OPTION_ICON_METRICS[i], p + 1 ) ),
				THEME->GetMetricF( GROUP, ssprintf( "%sP%dY", OPTION_ICON_METRICS[i], p + 1 ) ) );
			icon.SetVisible( false );
			AddChild( &icon );
		}

	m_sprGuide.Load( THEME->GetPathG( CStdString( GROUP ) + " guide" ) );
	m_sprGuide.SetName( "Guide" );
	// The guide takes its place from the metrics of ScreenSelectMode, so moving it there moves it
	// here too.
	m_sprGuide.SetXY( THEME->GetMetricF( "ScreenSelectMode", "GuideX" ), THEME->GetMetricF( "ScreenSelectMode", "GuideY" ) );
	AddChild( &m_sprGuide );

	m_sprInfoFrame.Load( THEME->GetPathG( CStdString( GROUP ) + " infoframe" ) );
	AddElement( m_sprInfoFrame, "InfoFrame" );

	const float fDiffX = THEME->GetMetricF( GROUP, "PumpDifficultyX" ), fDiffY = THEME->GetMetricF( GROUP, "PumpDifficultyY" );
	m_sprDifficultyFrame.Load( THEME->GetPathG( CStdString( GROUP ) + " difficulty frame" ) );
	m_sprDifficultyFrame.SetName( "DifficultyFrame" );
	m_sprDifficultyFrame.SetXY( fDiffX, fDiffY );
	AddChild( &m_sprDifficultyFrame );
	m_textDifficulty.LoadFromFont( THEME->GetPathF( CStdString( GROUP ) + " difficulty" ) );
	m_textDifficulty.SetName( "PumpDifficulty" );
	m_textDifficulty.SetXY( fDiffX, fDiffY );
	AddChild( &m_textDifficulty );

	const std::pair<BitmapText *, const char *> texts[] = { { &m_textGroup, "GroupName" }, { &m_textTitle, "Title" },
		{ &m_textSubTitle, "SubTitle" }, { &m_textArtist, "Artist" } };
	for( const auto &t: texts )
	{
		// All four texts use the GroupName font; only their positions and commands differ.
		t.first->LoadFromFont( THEME->GetPathF( CStdString( GROUP ) + " GroupName" ) );
		AddElement( *t.first, t.second );
	}

	m_DifficultyRating.SetName( "DifficultyRating" );
	m_DifficultyRating.SetXY( THEME->GetMetricF( GROUP, "DifficultyRatingX" ), THEME->GetMetricF( GROUP, "DifficultyRatingY" ) );
	m_DifficultyRating.SetOrientation( THEME->GetMetricI( GROUP, "DifficultyRatingOrientation" ) );
	AddChild( &m_DifficultyRating );

	m_sprOptionsMessage.Load( THEME->GetPathG( CStdString( GROUP ) + " options message" ) );
	// State 0 is shown after the choice and state 1 once the options have been asked for, so the
	// frames must not animate. Zoom 0 keeps the message out of sight until MenuStart enlarges it.
	m_sprOptionsMessage.EnableAnimation( false );
	m_sprOptionsMessage.SetState( 0 );
	m_sprOptionsMessage.SetZoom( 0 );
	AddElement( m_sprOptionsMessage, "OptionsMessage" );

	// For other values the pointer stays null, which tells ChangeDifficulty to move through the
	// steps itself.
	if( USE_MODE_SWITCHER == 1 )
	{
		m_pModeSwitcher.reset( new ModeSwitcher );
		AddElement( *m_pModeSwitcher, "ModeSwitcher" );
	}

	// The balloons of the usual music choice, kept warm for the long songs.
	for( const char *sz: { "ScreenSelectMusic balloon long", "ScreenSelectMusic balloon marathon" } )
	{
		const CStdString sPath = THEME->GetPathG( sz, true );
		if( !sPath.empty() )
			m_sprBalloon.Load( sPath );
	}
	// MusicChanged looks up the balloon's position and commands by this name, so it must be set
	// before the call below.
	m_sprBalloon.SetName( "Balloon" );
	m_sprBalloon.SetVisible( false );
	AddChild( &m_sprBalloon );

	// Needs the wheel, texts and rating set up above, since it fills them at once. As nothing is
	// scrolling yet, it also plays the change sound if there is a song.
	MusicChanged();
	for( int p = 0; p < NUM_PLAYERS; ++p )
		UpdateOptions( (PlayerNumber) p, false );
	if( SOUND )
		SOUND->PlayOnceFromAnnouncer( "select music intro" );
}

void ScreenEz2SelectMusic::Update( float fDeltaTime )
{
	// While the level is 0, the flag set by a repeat lasts only until the next update. Once a long
	// hold has raised the level, it stays until half a second passes without a new press.
	if( m_iScrollingLevel > 0 && m_tmLastPress.Ago() < 0.5f )
	{
		if( !m_bScrolling )
			m_MusicBannerWheel.SetScanning( true );
		m_bScrolling = true;
	}
	else if( m_bScrolling )
	{
		m_bScrolling = false;
		m_MusicBannerWheel.SetScanning( false );
	}

	// The flag shows the prompt only once and makes Input ignore everything from then on.
	if( m_MusicBannerWheel.CheckSongsExist() == 0 && !m_bNoSongsPrompted )
	{
		m_bNoSongsPrompted = true;
		SCREENMAN->Prompt( SM_NoSongs, "ERROR:\n \nThere are no songs available for play!" );
		// Only the top screen runs its timers: the prompt closes itself
		// after 5.5 s and hands SM_NoSongs down.
		SCREENMAN->PostMessageToTopScreen( SM_ClosingTransitionDone, 5.5f );
	}

	// The time since the choice stays above 2 from here on, so m_bLeaving is what keeps the
	// transition from being started again each frame.
	if( m_bMadeChoice && !m_bLeaving && m_tmChosen.Ago() > 2 )
	{
		m_bLeaving = true;
		StartTransitioning( SM_GoToNextScreen );
	}

	ScreenWithMenuElements::Update( fDeltaTime );
}

void ScreenEz2SelectMusic::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( m_bNoSongsPrompted || type == IET_RELEASE || IsTransitioning() || !MenuI.IsValid() || !GameI.IsValid() )
		return;
	const PlayerNumber pn = MenuI.player;

	// Once a song is chosen only Start counts, and only once: it books the options screen. It does
	// not restart the two seconds that Update waits.
	if( m_bMadeChoice )
	{
		if( MenuI.button == MENU_BUTTON_START && !m_bGoToOptions )
		{
			SCREENMAN->PlayStartSound();
			m_bGoToOptions = true;
			m_sprOptionsMessage.SetState( 1 );
		}
		return;
	}

	const GameController gc = GameI.controller;
	// Codes come before scrolling, and each one returns, so that the button which completes a code
	// does not also move the list.
	if( CodeDetector::EnteredEasierDifficulty( gc ) )
	{
		ChangeDifficulty( pn, -1 );
		return;
	}
	if( CodeDetector::EnteredHarderDifficulty( gc ) )
	{
		ChangeDifficulty( pn, +1 );
		return;
	}
	if( CodeDetector::ApplyOptionCodes( gc ) )
	{
		UpdateOptions( pn, true );
		return;
	}
	if( CodeDetector::EnteredNextBannerGroup( gc ) )
	{
		m_MusicBannerWheel.ScanToNextGroup();
		MusicChanged();
		return;
	}

	// A fresh press drops the level of an earlier hold, so it moves the list by a single banner
	// again. The hold is timed from the first repeat, not from this press.
	if( type == IET_FIRST_PRESS )
	{
		PlayScreenSound( m_soundButtonPress, "buttonpress" );
		m_bScrolling = false;
		m_iScrollingLevel = 0;
		m_bHoldStarted = false;
		m_MusicBannerWheel.SetScanning( false );
	}
	else
	{
		PlayScreenSound( m_soundCycle, "cycle" );
		m_bScrolling = true;
		if( !m_bHoldStarted )
		{
			m_bHoldStarted = true;
			m_tmHoldStart.Touch();
		}
		const float fHeld = m_tmHoldStart.Ago();
		// Up to 5 s the level stays 0 and a repeat moves one banner. After 5 s level 2 moves
		// three, after 10 s level 3 moves four, because MoveList counts from 0 through the level.
		if( fHeld > 10 )
			m_iScrollingLevel = 3;
		else if( fHeld > 5 )
			m_iScrollingLevel = 2;
	}
	m_tmLastPress.Touch();
	// Comes last because the menu calls that follow from it read the scrolling flag and level set
	// above.
	Screen::Input( DeviceI, type, GameI, MenuI, StyleI );
}

// Moves the wheel one banner more than the scrolling level and stalls the menu timer, if there is
// one. MusicChanged runs once at the end, so the banners passed over do not have their steps
// collected.
void ScreenEz2SelectMusic::MoveList( bool bLeft )
{
	if( MenuElementSeams::Timer *pTimer = GetMenuTimer() )
		pTimer->Stall();
	for( int i = 0; i <= m_iScrollingLevel; ++i )
		bLeft ? m_MusicBannerWheel.BannersLeft() : m_MusicBannerWheel.BannersRight();
	MusicChanged();
}

// Held buttons keep moving the list.
void ScreenEz2SelectMusic::MenuLeft( PlayerNumber pn, InputEventType type )
{
	if( type != IET_RELEASE )
		MenuLeft( pn );
}

void ScreenEz2SelectMusic::MenuRight( PlayerNumber pn, InputEventType type )
{
	if( type != IET_RELEASE )
		MenuRight( pn );
}

// All players share the one list, so it does not matter who pressed.
void ScreenEz2SelectMusic::MenuLeft( PlayerNumber pn )
{
	MoveList( true );
}

void ScreenEz2SelectMusic::MenuRight( PlayerNumber pn )
{
	MoveList( false );
}

// Returns to the state in which Start previews first. Without a running preview, or outside modes
// 1 and 3, it does nothing. In mode 3 only the state is reset; the music is not stopped here.
void ScreenEz2SelectMusic::StopPreview()
{
	if( !PreviewOnFirstStart() || m_iSelectMode != 1 )
		return;
	m_iSelectMode = 0;
	if( PREVIEW_MUSIC_MODE == 1 && SOUND )
		SOUND->StopMusic();
}

// Brings all that depends on the selected song into line with the wheel. It has to be called after
// the wheel moves, and after a mode change too, because the steps are picked for the current
// style.
void ScreenEz2SelectMusic::MusicChanged()
{
	Song *pSong = m_MusicBannerWheel.GetSelectedSong();
	GAMESTATE->m_pCurSong.Set( pSong );

	// Without a song every text is empty and nothing below applies.
	if( pSong == nullptr )
	{
		for( BitmapText *p: { &m_textGroup, &m_textTitle, &m_textSubTitle, &m_textArtist, &m_textDifficulty } )
			p->SetText( "" );
		m_sprBalloon.SetVisible( false );
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			// With an empty list ApplySteps sets null steps, so none from the previous song stay
			// current.
			m_vpSteps[p].clear();
			ApplySteps( (PlayerNumber) p );
		}
		return;
	}

	m_textGroup.SetText( SONGMAN->ShortenGroupName( pSong->m_sGroupName ) );
	m_textGroup.SetDiffuse( SONGMAN->GetSongGroupColor( pSong->m_sGroupName ) );
	m_textTitle.SetText( pSong->GetDisplayMainTitle() );
	m_textSubTitle.SetText( pSong->GetDisplaySubTitle() );
	m_textArtist.SetText( pSong->GetDisplayArtist() );

	// Marathon is tested first, so it wins for a song that is also long. A song that is neither
	// gets no balloon.
	const char *szBalloon = pSong->IsMarathon() ? "ScreenSelectMusic balloon marathon" : pSong->IsLong() ? "ScreenSelectMusic balloon long" : nullptr;
	if( szBalloon != nullptr && !THEME->GetPathG( szBalloon, true ).empty() )
	{
		m_sprBalloon.Load( THEME->GetPathG( szBalloon ) );
		m_sprBalloon.SetVisible( true );
		ActorUtil::SetXYFromMetrics( &m_sprBalloon, GROUP );
		ActorUtil::LoadAllCommands( m_sprBalloon, GROUP );
		m_sprBalloon.PlayCommand( "On" );
	}
	else
	{
		m_sprBalloon.StopTweening();
		m_sprBalloon.PlayCommand( "Off" );
	}

	// While scrolling, Input has already played the cycle sound for the repeat, so the change
	// sound is left out.
	if( !m_bScrolling )
		PlayScreenSound( m_soundChange, "change" );
	// A running preview belongs to the song just left; the next Start has to preview the new one.
	StopPreview();

	// Without a style no steps can be picked, so the lists stay empty and the current steps become
	// null.
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	const StepsType st = pStyle ? pStyle->m_StepsType : STEPS_TYPE_INVALID;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const PlayerNumber pn = (PlayerNumber) p;
		m_vpSteps[p].clear();
		if( st != STEPS_TYPE_INVALID )
			pSong->GetSteps( m_vpSteps[p], st );
		StepsUtil::SortStepsByDifficulty( m_vpSteps[p] );
		if( GAMESTATE->IsHumanPlayer( pn ) )
		{
			// Looks for the player's preferred difficulty and takes the first match. If the song
			// lacks it, the old index is kept but clamped: index 4 on a song with three steps
			// becomes 2.
			for( int i = 0; i < (int) m_vpSteps[p].size(); ++i )
				if( m_vpSteps[p][i]->GetDifficulty() == GAMESTATE->m_PreferredDifficulty[p].Get() )
				{
					m_iSelection[p] = i;
					break;
				}
			m_iSelection[p] = clamp( m_iSelection[p], 0, std::max( 0, (int) m_vpSteps[p].size() - 1 ) );
		}
		ApplySteps( pn );
	}
}

// Makes the selected entry the player's current steps. For an empty list the upper bound is max(0,
// -1) = 0, so the index stays valid and the steps are null. There is one difficulty display for
// all, so only the master player's steps are written to it.
void ScreenEz2SelectMusic::ApplySteps( PlayerNumber pn )
{
	const std::vector<Steps *> &v = m_vpSteps[pn];
	m_iSelection[pn] = clamp( m_iSelection[pn], 0, std::max( 0, (int) v.size() - 1 ) );
	Steps *pSteps = v.empty() ? nullptr : v[m_iSelection[pn]];
	GAMESTATE->m_pCurSteps[pn].Set( pSteps );
	if( pSteps != nullptr && pn == GAMESTATE->m_MasterPlayerNumber )
	{
		m_textDifficulty.SetText( ssprintf( "Lv.%d", pSteps->GetMeter() ) );
		m_textDifficulty.SetDiffuse( SongManager::GetDifficultyColor( pSteps->GetDifficulty() ) );
		m_DifficultyRating.SetLitCount( pSteps->GetMeter() );
	}
}

void ScreenEz2SelectMusic::ChangeDifficulty( PlayerNumber pn, int iDir )
{
	// With a mode switcher the same codes change the mode instead, and MusicChanged collects the
	// steps again for the style then in force.
	if( m_pModeSwitcher )
	{
		m_pModeSwitcher->ChangeMode( pn, iDir );
		MusicChanged();
		m_MusicBannerWheel.SetScanning( false );
		if( SOUND )
			SOUND->StopMusic();
		return;
	}
	if( !GAMESTATE->IsHumanPlayer( pn ) || m_vpSteps[pn].empty() )
		return;
	const int iLast = (int) m_vpSteps[pn].size() - 1;
	m_iSelection[pn] = std::min( m_iSelection[pn], iLast );
	// The selection does not wrap. A code at either end returns before StopPreview, so a running
	// preview goes on.
	if( ( iDir < 0 && m_iSelection[pn] == 0 ) || ( iDir > 0 && m_iSelection[pn] == iLast ) )
		return;
	StopPreview();
	m_iSelection[pn] += iDir;
	// The difficulty is stored rather than the index, because the next song's list may be of
	// another length; MusicChanged searches by it.
	GAMESTATE->m_PreferredDifficulty[pn].Set( m_vpSteps[pn][m_iSelection[pn]]->GetDifficulty() );
	ApplySteps( pn );
}

// Sets the player's icons from the option string: "2X, Mirror" splits into two parts and shows the
// speed and mirror icons. Icons whose option is absent are hidden again.
void ScreenEz2SelectMusic::UpdateOptions( PlayerNumber pn, bool bPlaySound )
{
	const PlayerState *ps = GAMESTATE->m_pPlayerState[pn];
	const CStdString sOptions = ps ? ps->m_PlayerOptions.GetString() : CStdString();
	std::vector<CStdString> asOptions;
	split( sOptions, ", ", asOptions, true );
	LOG->Trace( "DEBUG: %s", sOptions.c_str() );

	bool abShow[NUM_OPTION_ICONS] = { false, false, false, false, false };
	if( !asOptions.empty() )
	{
		static const char *const SPEEDS[] = { "2X", "1.5X", "3X", "4X", "5X", "8X", "0.5X", "0.75X" };
		// A speed is looked for in the first part only, while the other options may stand
		// anywhere.
		for( const char *sz: SPEEDS )
			if( asOptions[0] == sz )
				abShow[ICON_SPEED] = true;
		for( const CStdString &s: asOptions )
		{
			abShow[ICON_MIRROR] |= s == "Mirror";
			abShow[ICON_SHUFFLE] |= s == "Shuffle" || s == "SuperShuffle";
			abShow[ICON_HIDDEN] |= s == "Hidden";
			abShow[ICON_VANISH] |= s == "RandomVanish";
		}
	}
	for( int i = 0; i < NUM_OPTION_ICONS; ++i )
		m_sprOptionIcon[pn][i].SetVisible( abShow[i] );
	if( bPlaySound )
		PlayScreenSound( m_soundOptions, "options" );
}

void ScreenEz2SelectMusic::MenuStart( PlayerNumber pn )
{
	// With no song there is nothing to play or choose.
	Song *pSong = m_MusicBannerWheel.GetSelectedSong();
	if( pSong == nullptr )
		return;
	// Refused before the start sound, and without touching the choice, so the player can move on
	// to another song.
	if( !pSong->HasMusic() )
	{
		SCREENMAN->Prompt( SM_None, "ERROR:\n \nThis song does not have a music file\n and cannot be played." );
		return;
	}
	SCREENMAN->PlayStartSound();

	// Returning here leaves the choice open: the list can still be moved, and a move makes the
	// next Start preview again.
	if( PreviewOnFirstStart() && m_iSelectMode == 0 )
	{
		m_MusicBannerWheel.PlayMusic();
		m_iSelectMode = 1;
		return;
	}

	// From here Input no longer moves the list, and Update measures its two seconds from this
	// moment.
	m_bMadeChoice = true;
	m_tmChosen.Touch();
	m_MusicBannerWheel.RunCommands( "linear,0.5;zoomy,0" );
	for( Actor *p: std::initializer_list<Actor *>{ &m_sprListFrame, &m_sprListHighlight, &m_sprGuide, &m_sprInfoFrame, &m_sprDifficultyFrame,
		&m_textDifficulty, &m_textGroup, &m_textTitle, &m_textSubTitle, &m_textArtist, &m_DifficultyRating, &m_sprBalloon } )
		p->RunCommands( "Linear,1;DiffuseAlpha,0" );
	for( int p = 0; p < NUM_PLAYERS; ++p )
		for( Sprite &icon: m_sprOptionIcon[p] )
			icon.RunCommands( "Linear,1;DiffuseAlpha,0" );
	m_sprOptionsMessage.StopTweening();
	// The message grows for 0.25 s, holds for 2 s and shrinks for 0.25 s, 2.5 s in all. It is
	// therefore still at full size when the transition begins after 2 s.
	m_sprOptionsMessage.RunCommands( "linear,0.25;zoom,1;sleep,2;linear,0.25;zoom,0" );
}

void ScreenEz2SelectMusic::MenuBack( PlayerNumber pn )
{
	if( SOUND )
		SOUND->StopMusic();
	Cancel( SM_GoToPrevScreen );
}

void ScreenEz2SelectMusic::HandleScreenMessage( ScreenMessage sm )
{
	// The framework's own going back and on would read this screen's name
	// for the next screens; these are always of the fixed group.
	if( sm != SM_GoToPrevScreen && sm != SM_GoToNextScreen )
		ScreenWithMenuElements::HandleScreenMessage( sm );
	if( sm == SM_GoToPrevScreen )
		SCREENMAN->DeletePreparedScreens();
	// The end of the no-songs prompt leads to the same screen as going back.
	if( sm == SM_GoToPrevScreen || sm == SM_NoSongs )
		SCREENMAN->SetNewScreen( THEME->GetMetric( GROUP, "PrevScreen" ) );
	else if( sm == SM_GoToNextScreen )
	{
		// On the way to the options the music is left playing; it is stopped only when going
		// straight to the stage.
		if( m_bGoToOptions )
			SCREENMAN->SetNewScreen( "ScreenPlayerOptions" );
		else
		{
			if( SOUND )
				SOUND->StopMusic();
			SCREENMAN->SetNewScreen( "ScreenStage" );
		}
	}
}
