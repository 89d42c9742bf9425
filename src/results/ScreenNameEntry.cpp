/*
 * Lets each player who holds a ranking feat spell a name by stepping on columns while letters
 * scroll past the receptors. The constructor puts the play options aside and calls Build, which
 * sets up the players or reports that there is nothing to enter. Update advances m_fFakeBeat, and
 * both drawing and input turn that beat into a letter, so a step takes the letter seen at the
 * receptors. MenuStart stores a finished name, and the last one starts the way out. Leaving has to
 * pass through SM_ToNextScreen, since its handler restores the options.
 */
#include "core/global.h"
#include "results/ScreenNameEntry.h"
#include "charts/Game.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUnicode.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "input/InputMapper.h"
#include "songs/Course.h"
#include "sound/GameSoundManager.h"
#include "themes/AnnouncerManager.h"
#include "themes/NoteSkinManager.h"
#include "themes/ThemeManager.h"
#include <cmath>

REGISTER_SCREEN_CLASS( ScreenNameEntry );

// Metrics read under this name stay the same whatever the screen is called; those read under
// m_sName follow the screen's own name.
static const char *const GROUP = "ScreenNameEntry";
// Four blanks, then A to Z.
static const char ALPHABET[] = "    ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// sizeof also counts the closing zero byte, hence the - 1: 4 blanks and 26 letters make 30.
static_assert( sizeof( ALPHABET ) - 1 == ScreenNameEntry::NUM_LETTERS, "the alphabet has 30 letters" );

// Rounds to the nearest whole beat and wraps it around the alphabet: 29.6 rounds to 30 and gives
// 0, the first blank, and 34.2 gives 4, the letter A. The beat must not be negative, or the
// unsigned cast would turn it into a huge number.
int ScreenNameEntry::NearestLetterIndex( float fBeat )
{
	return (int) ( (unsigned) lroundf( fBeat ) % NUM_LETTERS );
}

// Positive while the nearest letter is still on its way, negative once it has passed: 4.75 gives
// 0.25 and 4.25 gives -0.25. A beat such as -0.7 would fail the assertion, which is one reason
// Update refuses a negative speed.
float ScreenNameEntry::NearestLetterOffset( float fBeat )
{
	float f = fmodf( fBeat, 1.0f );
	if( f > 0.5f )
		f -= 1;
	ASSERT_M( f > -0.5f && f <= 0.5f, "Assertion 'f>-0.5f && f<=0.5f' failed" );
	return -f;
}

ScreenNameEntry::ScreenNameEntry( const CStdString &sName ): Screen( sName )
{
	LOG->Trace( "ScreenNameEntry::ScreenNameEntry()" );
	m_fCharsZoomSmall = THEME->GetMetricF( GROUP, "CharsZoomSmall" );
	m_fCharsZoomLarge = THEME->GetMetricF( GROUP, "CharsZoomLarge" );
	m_fCharsSpacingY = THEME->GetMetricF( GROUP, "CharsSpacingY" );
	m_ScrollingCharsColor = THEME->GetMetricC( GROUP, "ScrollingCharsColor" );
	m_SelectedCharsColor = THEME->GetMetricC( GROUP, "SelectedCharsColor" );
	m_fReceptorArrowsY = THEME->GetMetricF( GROUP, "ReceptorArrowsY" );
	m_iNumCharsToDrawBehind = THEME->GetMetricI( GROUP, "NumCharsToDrawBehind" );
	m_iNumCharsToDrawTotal = THEME->GetMetricI( GROUP, "NumCharsToDrawTotal" );

	// The receptors show no modifiers; the options come back on leaving.
	GAMESTATE->StoreSelectedOptions();
	for( int p = 0; p < NUM_PLAYERS; ++p )
		GAMESTATE->m_pPlayerState[p]->m_PlayerOptions.Init();
	GAMESTATE->m_SongOptions.Init();

	if( !Build() )
	{
		// Left at once: the options are restored when the message is
		// handled, at the first update.
		PostScreenMessage( SM_ToNextScreen, 0 );
		return;
	}
}

ScreenNameEntry::~ScreenNameEntry()
{
	LOG->Trace( "ScreenNameEntry::~ScreenNameEntry()" );
}

// Returns false when there is no name to ask for: no player has a feat, or the preference rules
// the screen out. These tests come before anything is loaded, so the constructor can leave
// straight away.
bool ScreenNameEntry::Build()
{
	CStdString asFeats[NUM_PLAYERS];
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		std::vector<RankingFeat> vFeats;
		GAMESTATE->GetRankingFeats( (PlayerNumber) p, vFeats );
		m_bStillEnteringName[p] = !vFeats.empty();
		std::vector<CStdString> asTexts;
		for( const RankingFeat &f: vFeats )
			asTexts.push_back( f.Feat );
		asFeats[p] = JoinStrings( "\n", asTexts );
	}
	if( !m_bStillEnteringName[PLAYER_1] && !m_bStillEnteringName[PLAYER_2] )
		return false;

	switch( PREFSMAN->m_iGetRankingName )
	{
	case 0: // OFF
		return false;
	case 2: // RANKING SONGS: only the ranking courses of Nonstop and Oni
	{
		const PlayMode pm = GAMESTATE->m_PlayMode;
		const Course *pCourse = GAMESTATE->m_pCurCourse.Get();
		if( ( pm != PLAY_MODE_NONSTOP && pm != PLAY_MODE_ONI ) || pCourse == nullptr || !pCourse->IsRankingCourse() )
			return false;
		break;
	}
	default:
		break;
	}

	GAMESTATE->m_bPastHereWeGo = true;
	// Clamped because BuildPlayer pads the name to this length, and a negative length can't be
	// padded to.
	m_iMaxLength = std::max( 0, THEME->GetMetricI( m_sName, "MaxRankingNameLength" ) );
	// Runs for both players, since the one without a feat still gets the remembered name;
	// BuildPlayer stops before making any actors for that player.
	for( int p = 0; p < NUM_PLAYERS; ++p )
		BuildPlayer( (PlayerNumber) p, asFeats[p] );

	if( PREFSMAN->m_bMenuTimer )
		m_Timer.SetSeconds( THEME->GetMetricF( GROUP, "TimerSeconds" ) );
	else
		m_Timer.Disable();
	m_Timer.SetName( "Timer" );
	m_Timer.SetXY( THEME->GetMetricF( GROUP, "TimerX" ), THEME->GetMetricF( GROUP, "TimerY" ) );
	AddChild( &m_Timer );

	m_In.Load( THEME->GetPathB( CStdString( GROUP ) + " in" ) );
	m_In.StartTransitioning( SM_None );
	m_Out.Load( THEME->GetPathB( CStdString( GROUP ) + " out" ) );

	m_soundStep.Load( THEME->GetPathS( CStdString( GROUP ) + " step" ) );
	if( SOUND )
		SOUND->PlayMusic( THEME->GetPathS( CStdString( GROUP ) + " music" ), false, 0, -1, 0, true );
	m_fFakeBeat = 0;
	return true;
}

void ScreenNameEntry::BuildPlayer( PlayerNumber pn, const CStdString &sFeats )
{
	// The remembered name, right-aligned in the name's length: cut and
	// padded by characters, so that a UTF-8 name stays whole.
	const Profile *pProfile = PROFILEMAN ? PROFILEMAN->GetProfile( pn ) : nullptr;
	CStdStringW sName;
	if( pProfile && !pProfile->m_sLastUsedHighScoreName.empty() )
		sName = Utf8ToWString( pProfile->m_sLastUsedHighScoreName );
	if( (int) sName.size() > m_iMaxLength )
		sName = sName.substr( 0, m_iMaxLength );
	// With a length of 4, "AB" becomes two blanks and "AB", while "ABCDE" has been cut to "ABCD".
	// The name is now exactly m_iMaxLength characters long, so each position handed out below is a
	// valid index into it.
	m_sSelectedName[pn] = CStdStringW( m_iMaxLength - sName.size(), L' ' ) + sName;

	if( !m_bStillEnteringName[pn] )
		return;
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	if( pStyle == nullptr )
	{
		m_bStillEnteringName[pn] = false;
		return;
	}
	const float fPlayerX = THEME->GetMetricF( m_sName, ssprintf( "PlayerP%d%sX", pn + 1, StyleTypeToString( pStyle->m_StyleType ).c_str() ) );

	NOTESKIN->SetCurrentNoteSkin( GAMESTATE->m_pPlayerState[pn]->m_PlayerOptions.m_sNoteSkin );
	m_ReceptorArrowRow[pn].Load( GAMESTATE->m_pPlayerState[pn], 0 );
	NOTESKIN->SetCurrentNoteSkin( "" );
	m_ReceptorArrowRow[pn].SetXY( fPlayerX, 100 );
	AddChild( &m_ReceptorArrowRow[pn] );

	const CStdString sFont = THEME->GetPathF( CStdString( GROUP ) + " letters" );
	// Maps a column to its place in the name, with -1 for a column that has none. The text arrays
	// hold MAX_COLS entries, and columns past that keep -1, so code that tests for -1 first never
	// reaches beyond the arrays.
	m_ColToStringIndex[pn].assign( pStyle->m_iColsPerPlayer, -1 );
	int iPos = 0;
	for( int c = 0; c < pStyle->m_iColsPerPlayer && c < MAX_COLS; ++c )
	{
		// Once each place has a column, the rest stay at -1. With a length of 4 and six usable
		// columns, columns 0 to 3 get places 0 to 3 and the last two do nothing.
		if( iPos == m_iMaxLength )
			continue;
		const GameInput gi = pStyle->StyleInputToGameInput( StyleInput( pn, c ) );
		// A column that acts as Start finishes the name, so it can't pick letters too. iPos isn't
		// advanced, and the next column gets this place.
		if( INPUTMAPPER && INPUTMAPPER->GameToMenu( gi ).button == MENU_BUTTON_START )
			continue;
		m_ColToStringIndex[pn][c] = iPos;
		const float fX = fPlayerX + pStyle->m_ColumnInfo[pn][c].fXOffset;

		BitmapText &sel = m_textSelectedChars[pn][c];
		sel.LoadFromFont( sFont );
		sel.SetXY( fX, m_fReceptorArrowsY );
		sel.SetDiffuse( m_SelectedCharsColor );
		sel.SetZoom( m_fCharsZoomLarge );
		sel.SetText( WStringToUtf8( m_sSelectedName[pn][iPos] ) );
		AddChild( &sel );

		// Not added as a child: DrawPrimitives draws this one actor once for each visible letter,
		// changing its text and position in between.
		BitmapText &scroll = m_textScrollingChars[pn][c];
		scroll.LoadFromFont( sFont );
		scroll.SetXY( fX, m_fReceptorArrowsY );
		scroll.SetDiffuse( m_ScrollingCharsColor );
		++iPos;
	}

	m_textCategory[pn].LoadFromFont( THEME->GetPathF( CStdString( GROUP ) + " category" ) );
	m_textCategory[pn].SetXY( fPlayerX, THEME->GetMetricF( GROUP, "CategoryY" ) );
	m_textCategory[pn].SetZoom( THEME->GetMetricF( GROUP, "CategoryZoom" ) );
	m_textCategory[pn].SetText( sFeats );
	AddChild( &m_textCategory[pn] );
}

void ScreenNameEntry::Update( float fDeltaTime )
{
	if( m_bFirstUpdate )
	{
		m_bFirstUpdate = false;
		if( ANNOUNCER && SOUND )
			SOUND->PlayOnceFromDir( ANNOUNCER->GetPathTo( "name entry" ) );
	}
	float fSpeed = THEME->GetMetricF( GROUP, "FakeBeatsPerSec" );
	// The letter maths wants a beat that never goes below 0.
	if( fSpeed < 0 || !std::isfinite( fSpeed ) )
	{
		if( !m_bWarnedNegativeSpeed )
			LOG->Warn( "ScreenNameEntry: FakeBeatsPerSec %g read as 0", fSpeed );
		m_bWarnedNegativeSpeed = true;
		fSpeed = 0;
	}
	m_fFakeBeat += fSpeed * fDeltaTime;
	// Set before Screen::Update, so a child that reads the song beat gets this frame's value.
	GAMESTATE->m_fSongBeat = m_fFakeBeat;
	Screen::Update( fDeltaTime );
	// The transitions were not added as children, so they are updated here and drawn in
	// DrawPrimitives by hand.
	m_In.Update( fDeltaTime );
	m_Out.Update( fDeltaTime );
}

void ScreenNameEntry::DrawPrimitives()
{
	Screen::DrawPrimitives();

	const int iClosest = NearestLetterIndex( m_fFakeBeat );
	const float fOffset = NearestLetterOffset( m_fFakeBeat );
	// The double modulo keeps the index in range however many letters are drawn behind. For
	// iClosest 2 and 5 behind it gives 27; for 40 behind, 2 - 40 + 30 is -8, whose remainder is
	// still -8, and adding 30 gives 22.
	const int iFirstLetter = ( ( iClosest - m_iNumCharsToDrawBehind + NUM_LETTERS ) % NUM_LETTERS + NUM_LETTERS ) % NUM_LETTERS;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		if( !m_bStillEnteringName[p] )
			continue;
		// Starts far enough up that the row with i equal to m_iNumCharsToDrawBehind, the nearest
		// letter, lands on the receptors, give or take the offset.
		float fY = m_fReceptorArrowsY + NearestLetterY( m_fFakeBeat ) - m_iNumCharsToDrawBehind * m_fCharsSpacingY;
		for( int i = 0; i < m_iNumCharsToDrawTotal; ++i )
		{
			const int iLetter = ( iFirstLetter + i ) % NUM_LETTERS;
			for( size_t c = 0; c < m_ColToStringIndex[p].size(); ++c )
			{
				if( m_ColToStringIndex[p][c] == -1 )
					continue;
				BitmapText &text = m_textScrollingChars[p][c];
				text.SetText( ssprintf( "%c", ALPHABET[iLetter] ) );
				text.SetY( fY );
				float fZoom = m_fCharsZoomSmall;
				// The nearest letter has the large zoom at offset 0 and shrinks to the small one
				// at 0.5 either way. With zooms 1 and 2, an offset of 0.25 gives 2 + 0.5 * (1 - 2)
				// = 1.5.
				if( iLetter == iClosest )
					fZoom = m_fCharsZoomLarge + 2 * fabsf( fOffset ) * ( m_fCharsZoomSmall - m_fCharsZoomLarge );
				text.SetZoom( fZoom );
				RageColor color = m_ScrollingCharsColor;
				// The first row fades to 0 as the offset nears -0.5, just before the rows move on
				// by one letter; the last row comes in from 0 at offset 0.5. This keeps letters
				// from popping in and out at the ends.
				if( i == 0 )
					color.a *= 2 * ( fOffset + 0.5f );
				if( i == m_iNumCharsToDrawTotal - 1 )
					color.a *= 1 - 2 * fOffset;
				text.SetDiffuse( color );
				text.Draw();
			}
			fY += m_fCharsSpacingY;
		}
		// Drawn after the scrolling letters so that the chosen ones lie on top.
		for( size_t c = 0; c < m_ColToStringIndex[p].size(); ++c )
			if( m_ColToStringIndex[p][c] != -1 )
				m_textSelectedChars[p][c].Draw();
	}
	m_In.Draw();
	m_Out.Draw();
}

void ScreenNameEntry::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	LOG->Trace( "ScreenNameEntry::Input()" );
	// Presses during a transition, repeats and releases are dropped entirely; the base class
	// doesn't see them either.
	if( m_In.IsTransitioning() || m_Out.IsTransitioning() || type != IET_FIRST_PRESS )
		return;
	const PlayerNumber pn = StyleI.player;
	if( StyleI.IsValid() && pn >= 0 && pn < NUM_PLAYERS && m_bStillEnteringName[pn] && StyleI.col >= 0 &&
		StyleI.col < (int) m_ColToStringIndex[pn].size() && m_ColToStringIndex[pn][StyleI.col] != -1 )
	{
		const int iCol = StyleI.col;
		const int iPos = m_ColToStringIndex[pn][iCol];
		m_ReceptorArrowRow[pn].Step( iCol, TNS_MARVELOUS );
		m_soundStep.Play();
		++m_iStepsPlayed;
		const char c = ALPHABET[NearestLetterIndex( m_fFakeBeat )];
		m_textSelectedChars[pn][iCol].SetText( ssprintf( "%c", c ) );
		// One character replaced, never one byte of it.
		m_sSelectedName[pn][iPos] = (wchar) (unsigned char) c;
	}
	Screen::Input( DeviceI, type, GameI, MenuI, StyleI );
}

void ScreenNameEntry::MenuStart( PlayerNumber pn )
{
	if( pn < 0 || pn >= NUM_PLAYERS || !m_bStillEnteringName[pn] )
		return;
	// Cleared first, so a second Start, or the timer running out afterwards, can't store the name
	// again.
	m_bStillEnteringName[pn] = false;
	m_soundStep.Play();
	++m_iStepsPlayed;

	const CStdString sName = WStringToUtf8( m_sSelectedName[pn] );
	Profile *pProfile = PROFILEMAN ? PROFILEMAN->GetProfile( pn ) : nullptr;
	// The profile remembers the name with its padding, so each letter returns to the same column
	// next time. The ranking gets the trimmed, upper-case form.
	if( pProfile )
		pProfile->m_sLastUsedHighScoreName = sName;
	CStdString sStored = sName;
	sStored.Trim();
	// Names are kept upper case, as the bundled blacklist is.
	sStored.MakeUpper();
	GAMESTATE->StoreRankingName( pn, sStored );

	if( !m_bStillEnteringName[PLAYER_1] && !m_bStillEnteringName[PLAYER_2] && !m_Out.IsTransitioning() )
		m_Out.StartTransitioning( SM_ToNextScreen );
}

void ScreenNameEntry::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_MenuTimerExpired )
	{
		if( !m_Out.IsTransitioning() )
		{
			// Both calls are harmless for a player who has already finished; one still entering
			// has the name stored as it stands.
			MenuStart( PLAYER_1 );
			MenuStart( PLAYER_2 );
		}
	}
	else if( sm == SM_ToNextScreen )
	{
		// Undoes the constructor's reset of the options. The early exit after a failed Build comes
		// through here too.
		GAMESTATE->RestoreSelectedOptions();
		SCREENMAN->SetNewScreen( THEME->GetMetric( m_sName, "NextScreen" ) );
	}
}
