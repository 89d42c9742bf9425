/*
 * Shows the current, next and previous play mode as three texts and steps the mode on request. The
 * mode itself lives in GAMESTATE, as a style and one preferred difficulty per player; nothing of
 * it is cached here. ChangeMode therefore writes to GAMESTATE first and calls SetTexts last, which
 * reads everything again.
 */
#include "core/global.h"
#include "widgets/ModeSwitcher.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "gamestate/GameState.h"
#include "themes/ThemeManager.h"
#include <algorithm>

namespace
{
const char *const GROUP = "ModeSwitcher";

bool IsPump()
{
	const Game *pGame = GAMESTATE->GetCurrentGame();
	return pGame != nullptr && CStdString( pGame->m_szName ) == "pump";
}

// Wraps from the hardest to the easiest; a value outside that range also gives the easiest.
Difficulty NextDifficulty( Difficulty dc )
{
	return dc >= DIFFICULTY_BEGINNER && dc < DIFFICULTY_CHALLENGE ? (Difficulty) ( dc + 1 ) : DIFFICULTY_BEGINNER;
}

// The mirror of NextDifficulty: the easiest, or a value outside the range, gives the hardest.
Difficulty PrevDifficulty( Difficulty dc )
{
	return dc > DIFFICULTY_BEGINNER && dc <= DIFFICULTY_CHALLENGE ? (Difficulty) ( dc - 1 ) : DIFFICULTY_CHALLENGE;
}

CStdString StyleName()
{
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	CStdString s = pStyle ? pStyle->m_szName : "";
	s.MakeUpper();
	return s;
}
}

ModeSwitcher::ModeSwitcher()
{
	// Each name is the prefix of its text's metrics, such as "CurrentModeX", and its index is the
	// slot in m_Stylenames that SetTexts fills.
	static const char *const aszText[3] = { "CurrentMode", "NextMode", "PrevMode" };
	m_NextIcon.Load( RageTextureID( THEME->GetPathG( "ModeSwitcher nexticon" ) ) );
	m_NextIcon.SetXY( THEME->GetMetricF( GROUP, "NextIconX" ), THEME->GetMetricF( GROUP, "NextIconY" ) );
	AddChild( &m_NextIcon );
	m_PrevIcon.Load( RageTextureID( THEME->GetPathG( "ModeSwitcher previcon" ) ) );
	m_PrevIcon.SetXY( THEME->GetMetricF( GROUP, "PrevIconX" ), THEME->GetMetricF( GROUP, "PrevIconY" ) );
	AddChild( &m_PrevIcon );
	for( int i = 0; i < 3; ++i )
	{
		BitmapText &t = m_Stylenames[i];
		t.LoadFromFont( THEME->GetPathF( "ModeSwitcher stylenames" ) );
		const CStdString s = aszText[i];
		t.SetXY( THEME->GetMetricF( GROUP, s + "X" ), THEME->GetMetricF( GROUP, s + "Y" ) );
		t.SetZoom( THEME->GetMetricF( GROUP, s + "Zoom" ) );
		AddChild( &t );
	}
	SetTexts();
}

ModeSwitcher::~ModeSwitcher() {}

// Labels end in a newline so that SetTexts can join those of several players, one to a line.
// Difficulties without a case give an empty label.
CStdString ModeSwitcher::GetDifficultyLabel( PlayerNumber pn, Difficulty dc )
{
	if( !GAMESTATE->IsPlayerEnabled( pn ) )
		return "";
	const bool bPump = IsPump();
	switch( dc )
	{
	case DIFFICULTY_BEGINNER: return "Beginner\n";
	case DIFFICULTY_EASY: return bPump ? "Normal\n" : "Light\n";
	case DIFFICULTY_MEDIUM: return bPump ? "Hard\n" : "Standard\n";
	case DIFFICULTY_HARD: return bPump ? "Crazy\n" : "Heavy\n";
	case DIFFICULTY_CHALLENGE: return "Challenge\n";
	default: return "";
	}
}

void ModeSwitcher::SetTexts()
{
	const CStdString sStyle = StyleName();
	// The current text names the style once, before all labels; the next and previous texts repeat
	// it for each enabled player.
	CStdString sCurrent = sStyle, sNext, sPrev;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const PlayerNumber pn = (PlayerNumber) p;
		const Difficulty dc = GAMESTATE->m_PreferredDifficulty[p];
		sCurrent += GetDifficultyLabel( pn, dc );
		const bool bEnabled = GAMESTATE->IsPlayerEnabled( pn );
		sNext += ( bEnabled ? sStyle : CStdString() ) + GetDifficultyLabel( pn, NextDifficulty( dc ) );
		sPrev += ( bEnabled ? sStyle : CStdString() ) + GetDifficultyLabel( pn, PrevDifficulty( dc ) );
	}
	m_Stylenames[0].SetText( sCurrent );
	m_Stylenames[1].SetText( sNext );
	m_Stylenames[2].SetText( sPrev );
}

// iDir chooses the neighbouring style only; a difficulty step goes up whatever its sign. For a
// player who is not enabled the call goes straight to the style and leaves the difficulties alone.
void ModeSwitcher::ChangeMode( PlayerNumber pn, int iDir )
{
	if( IsPump() )
	{
		const bool bEnabled = GAMESTATE->IsPlayerEnabled( pn );
		const Difficulty dc = GAMESTATE->m_PreferredDifficulty[pn];
		if( bEnabled && dc != DIFFICULTY_CHALLENGE )
		{
			// An enabled player whose difficulty lies outside this range changes neither
			// difficulty nor style.
			if( dc >= DIFFICULTY_BEGINNER && dc < DIFFICULTY_CHALLENGE )
				GAMESTATE->m_PreferredDifficulty[pn].Set( (Difficulty) ( dc + 1 ) );
		}
		else
		{
			// Past the hardest, the next style starts from the easiest, as
			// the next-mode text announces.
			if( bEnabled )
				for( int p = 0; p < NUM_PLAYERS; ++p )
					if( GAMESTATE->IsPlayerEnabled( (PlayerNumber) p ) )
						GAMESTATE->m_PreferredDifficulty[p].Set( DIFFICULTY_BEGINNER );
			std::vector<const Style *> vStyles;
			GameManager::GetStylesForGame( GAMESTATE->GetCurrentGame(), vStyles, false );
			ASSERT_M( !vStyles.empty(), "!vPossibleStyles.empty()" );
			// A current style that is not in the game's list leaves i at 0, so the first style is
			// taken.
			const auto it = std::find( vStyles.begin(), vStyles.end(), GAMESTATE->GetCurrentStyle() );
			int i = 0;
			if( it != vStyles.end() )
			{
				const int n = (int) vStyles.size();
				// The remainder of a negative number is negative in C++, hence the second step:
				// from index 0 of 4 with iDir -1, -1 + 4 = 3, the last style.
				i = ( ( int( it - vStyles.begin() ) + iDir ) % n + n ) % n;
			}
			GAMESTATE->m_pCurStyle.Set( vStyles[i] );
		}
	}
	SetTexts();
}
