/*
 * Turns theme-defined button patterns into actions on a player's options. LoadFromMetrics fills
 * the shared g_CodeItems table, one CodeItem per code, and until it has run each item is empty and
 * so disabled. EnteredCode then tests an item against the input queue, and for held buttons the
 * input mapper too. ApplyOptionCodes walks the option codes for a controller and hands the first
 * one entered to ApplyOptionCode, which writes through the pointers in CodePlayerOptions; a null
 * pointer there leaves that option alone.
 */
#include "core/global.h"
#include "input/CodeDetector.h"
#include "charts/Game.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "input/InputHooks.h"
#include "input/InputMapper.h"
#include "input/InputQueue.h"
#include "themes/ThemeManager.h"

namespace
{
// Indexed by the Code enum and also used as the metric keys, so the order must follow the enum
// exactly. A name left out shifts those after it and leaves a null at the end.
const char *const g_szCodeNames[CodeDetector::NUM_CODES] =
{
	"Easier1", "Easier2", "Harder1", "Harder2",
	"NextSort1", "NextSort2", "NextSort3", "NextSort4",
	"ModeMenu1", "ModeMenu2",
	"Mirror", "Left", "Right", "Shuffle", "SuperShuffle",
	"NextTransform", "NextScrollSpeed", "PreviousScrollSpeed",
	"NextAccel", "NextEffect", "NextAppearance", "NextTurn",
	"Reverse", "HoldNotes", "Mines", "Dark", "Hidden", "RandomVanish",
	"CancelAll",
	"NextTheme", "NextTheme2", "NextAnnouncer", "NextAnnouncer2",
	"NextGame", "NextGame2", "NextBannerGroup", "NextBannerGroup2",
	"SaveScreenshot1", "SaveScreenshot2", "CancelAllPlayerOptions",
	"BackInEventMode",
	"OptionsListOpen1", "OptionsListOpen2",
	"LinkedMenuSwitch1", "LinkedMenuSwitch2",
};

CodeItem g_CodeItems[CodeDetector::NUM_CODES];

// Off everywhere, then the entry after the first one fully on (the first
// entry when none was); past the last, all stay off.
template<class T> void StepList( T *p, int n )
{
	if( p == nullptr || n <= 0 )
		return;
	// Only an exact 1 counts as on, so a float at 0.5 is treated as off and then zeroed. With { 0,
	// 1, 0 } iOn is 1 and the result is { 0, 0, 1 }; stepping again gives all off, and once more {
	// 1, 0, 0 }.
	int iOn = -1;
	for( int i = 0; i < n && iOn == -1; ++i )
		if( p[i] == T( 1 ) )
			iOn = i;
	for( int i = 0; i < n; ++i )
		p[i] = T( 0 );
	if( iOn + 1 < n )
		p[iOn + 1] = T( 1 );
}

void ToggleFlag( bool *p, int i, int n )
{
	if( p != nullptr && i < n )
		p[i] = !p[i];
}

// Turns exclude each other: switching one on clears the rest, and entering the same code again
// leaves none on.
void ToggleTurn( CodePlayerOptions &po, int iTurn )
{
	if( po.pbTurns == nullptr || iTurn >= po.iNumTurns )
		return;
	// Read before the loop, which clears this entry along with the others.
	const bool bWasOn = po.pbTurns[iTurn];
	for( int i = 0; i < po.iNumTurns; ++i )
		po.pbTurns[i] = false;
	po.pbTurns[iTurn] = !bWasOn;
}

// Unlike a turn this is not a toggle: entering the code again keeps the same appearance on.
void SetOnlyAppearance( CodePlayerOptions &po, int iAppearance )
{
	if( po.pfAppearances == nullptr || iAppearance >= po.iNumAppearances )
		return;
	for( int i = 0; i < po.iNumAppearances; ++i )
		po.pfAppearances[i] = 0;
	po.pfAppearances[iAppearance] = 1;
}

const float g_fSpeeds[] = { 0.5f, 0.75f, 1, 1.5f, 2, 3, 4, 5, 8 };
const int NUM_SPEEDS = ARRAYLEN( g_fSpeeds );
}

CStdString CodeDetector::CodeName( int iCode )
{
	// Lets NUM_CODES and NUM_CODES + 1 through; they get the empty name below, as a negative code
	// does.
	ASSERT( iCode < NUM_CODES + 2 );
	if( iCode < 0 || iCode >= NUM_CODES )
		return "";
	return g_szCodeNames[iCode];
}

CodeItem &CodeDetector::GetItem( int iCode )
{
	ASSERT( iCode >= 0 && iCode < NUM_CODES );
	return g_CodeItems[iCode];
}

bool CodeItem::Load( const CStdString &sButtonsNames )
{
	return Load( INPUTHOOKS().CurrentGame(), sButtonsNames );
}

bool CodeItem::Load( const Game *pGame, const CStdString &sButtonsNames )
{
	// Cleared first, so each failing return below leaves the code disabled instead of keeping its
	// former buttons.
	m_aButtonsToPress.clear();
	CStdString sSeparator = ",";
	// Plus is looked for before minus, so a definition holding both is a tap and is split at the
	// plus signs only.
	if( sButtonsNames.find( '+' ) != CStdString::npos )
		m_Type = tap, sSeparator = "+";
	else if( sButtonsNames.find( '-' ) != CStdString::npos )
		m_Type = hold_and_press, sSeparator = "-";
	else
		m_Type = sequence;

	if( sButtonsNames.empty() )
		return false;
	std::vector<CStdString> asButtonNames;
	split( sButtonsNames, sSeparator, asButtonNames, false );
	for( const CStdString &sName: asButtonNames )
	{
		const GameButton gb = pGame ? pGame->ButtonNameToIndex( sName ) : GAME_BUTTON_INVALID;
		if( gb == GAME_BUTTON_INVALID )
		{
			if( LOG ) LOG->Trace( "The code '%s' contains an unrecognized button '%s'.", sButtonsNames.c_str(), sName.c_str() );
			// One unknown name drops the buttons already read; a shortened pattern would be easier
			// to enter by accident.
			m_aButtonsToPress.clear();
			return false;
		}
		m_aButtonsToPress.push_back( gb );
	}

	switch( m_Type )
	{
	case sequence:
		// Allows 0.6 s for each gap between presses: four buttons have three gaps, so 1.8 s. A
		// single button has no gap and gets -1.
		m_fMaxSecondsBack = m_aButtonsToPress.size() > 1 ? ( m_aButtonsToPress.size() - 1 ) * 0.6f : -1.f;
		break;
	case hold_and_press:
		// Not used for this type, since EnteredCode passes its own 0.05 s window for the final
		// press.
		m_fMaxSecondsBack = -1;
		break;
	case tap:
		m_fMaxSecondsBack = 0.05f;
		break;
	}
	return true;
}

bool CodeItem::EnteredCode( GameController controller ) const
{
	// IsEnabled also guarantees at least one button, which the back() call below relies on.
	if( controller == GAME_CONTROLLER_INVALID || !IsEnabled() || INPUTQUEUE == nullptr )
		return false;
	switch( m_Type )
	{
	case sequence:
		return INPUTQUEUE->MatchesSequence( controller, m_aButtonsToPress.data(), int( m_aButtonsToPress.size() ), m_fMaxSecondsBack );
	case hold_and_press:
		// Every button but the last must be down now, and the last must have been pressed within
		// 0.05 s. For "MenuLeft-Start", MenuLeft is checked as held and Start is looked for in the
		// queue.
		for( size_t i = 0; i + 1 < m_aButtonsToPress.size(); ++i )
			if( INPUTMAPPER == nullptr || !INPUTMAPPER->IsBeingPressed( GameInput( controller, m_aButtonsToPress[i] ) ) )
				return false;
		return INPUTQUEUE->MatchesSequence( controller, &m_aButtonsToPress.back(), 1, 0.05f );
	case tap:
		return INPUTQUEUE->AllWerePressedRecently( controller, m_aButtonsToPress.data(), int( m_aButtonsToPress.size() ), m_fMaxSecondsBack );
	}
	return false;
}

void CodeDetector::LoadFromMetrics( const CStdString &sGroup )
{
	const CStdString sMetricsGroup = sGroup.empty() ? CStdString( "CodeDetector" ) : sGroup;
	for( int i = 0; i < NUM_CODES; ++i )
	{
		// A missing code reads as empty (off), or asks with WarnOnMissingMetric.
		const CStdString sDefinition = THEME != nullptr ? THEME->GetMetric( sMetricsGroup, CodeName( i ) ) : CStdString();
		// Button names are resolved against the game current at this moment, so the items keep
		// that game's buttons until the next load. A failed load just leaves that code disabled.
		g_CodeItems[i].Load( sDefinition );
	}
}

bool CodeDetector::EnteredCode( GameController controller, int iCode )
{
	if( iCode < 0 || iCode >= NUM_CODES )
		return false;
	return g_CodeItems[iCode].EnteredCode( controller );
}

// Both ends are included, so alternatives for one action must stay next to each other in the Code
// enum.
static bool EnteredAny( GameController c, int iFirst, int iLast )
{
	for( int i = iFirst; i <= iLast; ++i )
		if( CodeDetector::EnteredCode( c, i ) )
			return true;
	return false;
}

bool CodeDetector::EnteredEasierDifficulty( GameController c ) { return EnteredAny( c, CODE_EASIER1, CODE_EASIER2 ); }
bool CodeDetector::EnteredHarderDifficulty( GameController c ) { return EnteredAny( c, CODE_HARDER1, CODE_HARDER2 ); }
bool CodeDetector::EnteredNextSort( GameController c ) { return EnteredAny( c, CODE_NEXT_SORT1, CODE_NEXT_SORT4 ); }
bool CodeDetector::EnteredModeMenu( GameController c ) { return EnteredAny( c, CODE_MODE_MENU1, CODE_MODE_MENU2 ); }
bool CodeDetector::EnteredNextBannerGroup( GameController c ) { return EnteredAny( c, CODE_NEXT_BANNER_GROUP, CODE_NEXT_BANNER_GROUP2 ); }

void CodeDetector::ApplyOptionCode( int iCode, CodePlayerOptions &po )
{
	switch( iCode )
	{
	case CODE_MIRROR: ToggleTurn( po, 1 ); break;
	case CODE_LEFT: ToggleTurn( po, 2 ); break;
	case CODE_RIGHT: ToggleTurn( po, 3 ); break;
	case CODE_SHUFFLE: ToggleTurn( po, 4 ); break;
	case CODE_SUPER_SHUFFLE: ToggleTurn( po, 5 ); break;
	case CODE_NEXT_TRANSFORM: StepList( po.pbTransforms, po.iNumTransforms ); break;
	case CODE_NEXT_SCROLL_SPEED:
	case CODE_PREVIOUS_SCROLL_SPEED:
	{
		if( po.pfScrollSpeed == nullptr )
			break;
		float &f = *po.pfScrollSpeed;
		int iAt = -1;
		// Exact comparison works for speeds set from this table. Next goes from 1.5 to 2 and wraps
		// from 8 to 0.5; previous wraps from 0.5 to 8. A speed not in the table, such as 1.25,
		// leaves iAt at -1 and goes to 0.5 on next or 8 on previous.
		for( int i = 0; i < NUM_SPEEDS; ++i )
			if( f == g_fSpeeds[i] )
				iAt = i;
		if( iCode == CODE_NEXT_SCROLL_SPEED )
			f = ( iAt == -1 || iAt == NUM_SPEEDS - 1 ) ? g_fSpeeds[0] : g_fSpeeds[iAt + 1];
		else
			f = ( iAt <= 0 ) ? g_fSpeeds[NUM_SPEEDS - 1] : g_fSpeeds[iAt - 1];
		break;
	}
	case CODE_NEXT_ACCEL: StepList( po.pfAccels, po.iNumAccels ); break;
	case CODE_NEXT_EFFECT: StepList( po.pfEffects, po.iNumEffects ); break;
	case CODE_NEXT_APPEARANCE: StepList( po.pfAppearances, po.iNumAppearances ); break;
	case CODE_NEXT_TURN: StepList( po.pbTurns, po.iNumTurns ); break;
	case CODE_REVERSE: StepList( po.pfScrolls, po.iNumScrolls ); break;
	case CODE_HOLDS: ToggleFlag( po.pbTransforms, 0, po.iNumTransforms ); break;
	case CODE_MINES: ToggleFlag( po.pbTransforms, 3, po.iNumTransforms ); break;
	case CODE_DARK:
		if( po.pfDark != nullptr )
			*po.pfDark = ( *po.pfDark == 1 ) ? 0.f : 1.f;
		break;
	case CODE_HIDDEN: SetOnlyAppearance( po, 0 ); break;
	case CODE_RANDOMVANISH: SetOnlyAppearance( po, 6 ); break;
	case CODE_CANCEL_ALL:
		// The reset comes first, so the default modifiers are laid over clean options and not
		// wiped by it.
		if( po.ResetToDefaults )
			po.ResetToDefaults();
		if( po.FromString && PREFSMAN != nullptr )
			po.FromString( PREFSMAN->m_sDefaultModifiers.Get() );
		break;
	default: break;
	}
}

bool CodeDetector::ApplyOptionCodes( GameController controller )
{
	const Style *pStyle = INPUTHOOKS().CurrentStyle();
	// Without a style no player owns the controller.
	if( pStyle == nullptr || controller == GAME_CONTROLLER_INVALID )
		return false;
	const PlayerNumber pn = pStyle->ControllerToPlayerNumber( controller );
	// Relies on the option codes lying together in the enum from CODE_MIRROR to CODE_CANCEL_ALL.
	// When several match, the lowest is applied and the others are ignored in this call.
	for( int iCode = CODE_MIRROR; iCode <= CODE_CANCEL_ALL; ++iCode )
	{
		if( !EnteredCode( controller, iCode ) )
			continue;
		CodePlayerOptions po;
		if( INPUTHOOKS().GetPlayerOptions && INPUTHOOKS().GetPlayerOptions( pn, po ) )
			ApplyOptionCode( iCode, po );
		// The code counts as entered even when the hook is unset or gives no options to change.
		return true;
	}
	return false;
}
