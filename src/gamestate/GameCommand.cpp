/*
 * Turns text commands into changes of the game state. Load passes each command to LoadOne, which
 * fills fields whose null, empty, -1 or INVALID values mean "leave this alone". IsPlayable and the
 * DescribesCurrentMode methods read those fields to say whether the choice is possible now or
 * already in force. Apply works from the stored command list instead, parsing each command afresh
 * and running it through ApplySelf before the next one, and uses the fields directly only when
 * that list is empty. Screens, sounds and coin notices go out through the Flow hooks.
 */
#include "core/global.h"
#include "gamestate/GameCommand.h"
#include "arch/Dialog/Dialog.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "gamestate/GameStateServices.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/UnlockManager.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/Trail.h"
#include "themes/AnnouncerManager.h"
#include "themes/LuaManager.h"
#include "themes/ThemeManager.h"
#include <cstdlib>

extern "C" {
#include <lua.h>
}

using GameStateServices::Flow;

GameCommand::GameCommand()
{
	Init();
}

// Puts the fields back to their "not set" values and marks the command invalid until Load, or code
// that fills the fields itself, says otherwise. The stored command list is left as it is; Load
// replaces it.
void GameCommand::Init()
{
	m_sName = "";
	m_bInvalid = true;
	m_sInvalidReason = "";
	m_iIndex = -1;
	m_pGame = nullptr;
	m_pStyle = nullptr;
	m_pm = PLAY_MODE_INVALID;
	m_dc = DIFFICULTY_INVALID;
	m_CourseDifficulty = COURSE_DIFFICULTY_INVALID;
	m_sAnnouncer = m_sModifiers = m_sScreen = "";
	m_LuaFunction = LuaExpression();
	m_pSong = nullptr;
	m_pSteps = nullptr;
	m_pCourse = nullptr;
	m_pTrail = nullptr;
	m_SetEnv.clear();
	m_sTheme = m_sSongGroup = "";
	m_SortOrder = SORT_INVALID;
	m_iUnlockCode = -1;
	m_sSound = "";
	m_vsScreensToPrepare.clear();
	m_bDeletePreparedScreens = false;
	m_iWeightPounds = m_iGoalCalories = -1;
	m_GoalType = GOAL_INVALID;
	m_bClearBookkeepingData = m_bClearMachineStats = m_bClearMachineEdits = m_bClearMachineLogs = false;
	m_bFillMachineStats = m_bTransferLogsFromMachine = m_bTransferStatsFromMachine = false;
	m_bTransferStatsToMachine = m_bCopyEditsFromMachine = m_bCopyEditsToMachine = false;
	m_bInsertCredit = m_bClearCredits = m_bResetToFactoryDefaults = false;
	m_bStopMusic = m_bApplyDefaultOptions = m_bReloadTheme = false;
}

void GameCommand::Load( const CStdString &sCommand )
{
	Load( -1, ParseCommands( sCommand ) );
}

// Does not call Init, so fields from an earlier Load stay and modifiers would be appended to the
// old ones; a reused object needs Init first. The invalid flag is cleared before the loop because
// a bad command raises it, and the commands after a bad one are still read.
void GameCommand::Load( int iIndex, const Commands &cmds )
{
	m_iIndex = iIndex;
	m_bInvalid = false;
	m_Commands = cmds;
	for( const Command &cmd: cmds.v )
		LoadOne( cmd );
}

// A later failure replaces the reason of an earlier one, so after Load the reason is that of the
// last failure.
void GameCommand::SetInvalid( const CStdString &sReason )
{
	m_bInvalid = true;
	m_sInvalidReason = sReason;
}

namespace
{
// The value of a command: its arguments after the name, joined again.
CStdString CommandValue( const Command &cmd )
{
	// Arguments mod, 1.5x and reverse give "1.5x,reverse"; a command with a name alone gives an
	// empty value.
	CStdString sValue;
	for( unsigned i = 1; i < cmd.m_vsArgs.size(); ++i )
	{
		if( i > 1 )
			sValue += ",";
		sValue += (CStdString) cmd.GetArg( i );
	}
	return sValue;
}

int CoinsPerCredit()
{
	// Zero or less would divide by zero; one coin a credit is the least.
	return std::max( 1, PREFSMAN->m_iCoinsPerCredit.Get() );
}

// Credits the style costs, those already covered by joined sides, and those that can be counted on
// in all.
struct Credits
{
	int iNeeded = 0, iPaid = 0, iAvailable = 0;
};

Credits CountCredits( const Style *pStyle )
{
	Credits c;
	const PrefsManager::Premium premium = GAMESTATE->GetPremium();
	const PrefsManager::CoinMode mode = GAMESTATE->GetCoinMode();
	int iInMachine = GAMESTATE->m_iCoins / CoinsPerCredit();
	// Without payment the machine counts as holding two credits, the most that a style needs
	// below.
	if( mode == PrefsManager::COIN_MODE_HOME || mode == PrefsManager::COIN_MODE_FREE )
		iInMachine = 2;
	c.iPaid = GAMESTATE->GetNumSidesJoined();
	if( premium == PrefsManager::PREMIUM_JOINT )
	{
		// Under joint premium one credit covers both sides, so a second joined side does not count
		// as a second payment.
		c.iPaid = std::min( c.iPaid, 1 );
		c.iNeeded = 1;
	}
	else
	{
		switch( pStyle->m_StyleType )
		{
		case STYLE_TYPE_ONE_PLAYER_ONE_SIDE: c.iNeeded = 1; break;
		case STYLE_TYPE_TWO_PLAYERS_TWO_SIDES: c.iNeeded = 2; break;
		// Double premium lets one player use both sides for a single credit; otherwise that costs
		// as much as two players.
		case STYLE_TYPE_ONE_PLAYER_TWO_SIDES: c.iNeeded = premium == PrefsManager::PREMIUM_DOUBLE ? 1 : 2; break;
		default: RageFatalError( "Invalid style type: '%i'", (int) pStyle->m_StyleType );
		}
	}
	// Coins still in the machine count only with this preference on. With 5 coins at 2 a credit
	// and one side joined, 5 / 2 gives 2 in the machine, so 3 are available with it and 1 without.
	c.iAvailable = c.iPaid + ( PREFSMAN->m_bDelayedCreditsReconcile ? iInMachine : 0 );
	return c;
}

// The list must match the chain of flags in LoadOne: a name found only here would do nothing
// without a word, and one found only there would be reported as an unknown command.
bool IsGatedOperatorKeyword( const CStdString &sName )
{
	static const char *const szGated[] = { "clearbookkeepingdata", "clearmachinelogs", "transferlogsfrommachine",
		"transferstatsfrommachine", "transferstatstomachine", "copyeditsfrommachine", "copyeditstomachine",
		"insertcredit", "clearcredits", "clearmachinestats", "clearmachineedits", "fillmachinestats",
		"resettofactorydefaults" };
	for( const char *sz: szGated )
		if( sName == sz )
			return true;
	return false;
}
} // namespace

// Reads one command into the fields. Order matters to the caller: style looks at the game set so
// far, steps at the song and style, trail at the course and style, each falling back to the game
// state when the field is not set. An unknown name warns but does not make the command invalid.
void GameCommand::LoadOne( const Command &cmd )
{
	const CStdString sName = cmd.GetName();
	if( sName.empty() )
		return;
	const CStdString sValue = CommandValue( cmd );

	if( sName == "mod" )
	{
		// Modifiers add up where other keywords overwrite: "1.5x" and then "mirror" leave
		// "1.5x,mirror".
		if( !m_sModifiers.empty() )
			m_sModifiers += ",";
		m_sModifiers += sValue;
	}
	else if( sName == "game" )
	{
		m_pGame = GameManager::StringToGame( sValue );
		if( m_pGame == nullptr )
			SetInvalid( "Game \"" + sValue + "\" not found" );
	}
	else if( sName == "style" )
	{
		// The fallback is what lets Apply work one command at a time: a game command has already
		// changed the game state when the style command after it is parsed alone.
		const Game *pGame = m_pGame ? m_pGame : GAMESTATE->m_pCurGame;
		m_pStyle = pGame ? GameManager::GameAndStringToStyle( pGame, sValue ) : nullptr;
		if( m_pStyle == nullptr )
			SetInvalid( pGame ? "Style \"" + sValue + "\" not found" : "Must set Game to set Style" );
	}
	else if( sName == "playmode" )
	{
		m_pm = StringToPlayMode( sValue );
		if( m_pm >= NUM_PLAY_MODES )
			SetInvalid( "PlayMode \"" + sValue + "\" is not valid." );
	}
	else if( sName == "difficulty" )
	{
		m_dc = StringToDifficulty( sValue );
		if( m_dc >= NUM_DIFFICULTIES )
			SetInvalid( "Difficulty \"" + sValue + "\" is not valid." );
	}
	else if( sName == "announcer" )
		m_sAnnouncer = sValue;
	else if( sName == "name" )
		m_sName = sValue;
	else if( sName == "lua" )
	{
		m_LuaFunction.SetFromExpression( sValue );
		if( !m_LuaFunction.IsSet() || m_LuaFunction.IsNil() )
			SetInvalid( "\"" + sValue + "\" evaluated to nil" );
	}
	else if( sName == "screen" )
		m_sScreen = sValue;
	else if( sName == "theme" )
	{
		// An unknown theme only warns; the command stays valid and the theme is left unchanged.
		if( THEME && THEME->DoesThemeExist( sValue ) )
			m_sTheme = sValue;
		else
			LOG->Warn( "Theme \"%s\" not found", sValue.c_str() );
	}
	else if( sName == "song" )
	{
		m_pSong = SONGMAN ? SONGMAN->FindSong( sValue ) : nullptr;
		if( m_pSong == nullptr )
			SetInvalid( "Song \"" + sValue + "\" not found" );
	}
	else if( sName == "steps" )
	{
		// Keeps the reason of the earlier failure. After a song that was not found, going on would
		// also look up the steps in the current song instead.
		if( m_bInvalid )
			return;
		const Song *pSong = m_pSong ? m_pSong : GAMESTATE->m_pCurSong.Get();
		const Style *pStyle = m_pStyle ? m_pStyle : GAMESTATE->GetCurrentStyle();
		if( pSong == nullptr || pStyle == nullptr )
		{
			SetInvalid( "Must set Song and Style to set Steps" );
			return;
		}
		const Difficulty dc = StringToDifficulty( sValue );
		// A value that is no regular difficulty is taken as the description of a chart.
		if( dc == DIFFICULTY_EDIT || dc >= NUM_DIFFICULTIES )
			m_pSteps = pSong->GetStepsByDescription( pStyle->m_StepsType, sValue );
		else
			m_pSteps = pSong->GetStepsByDifficulty( pStyle->m_StepsType, dc );
		if( m_pSteps == nullptr )
			SetInvalid( "steps not found" );
	}
	else if( sName == "course" )
	{
		m_pCourse = SONGMAN ? SONGMAN->FindCourseByTitle( sValue ) : nullptr;
		if( m_pCourse == nullptr )
			SetInvalid( "Course \"" + sValue + "\" not found" );
	}
	else if( sName == "trail" )
	{
		if( m_bInvalid )
			return;
		Course *pCourse = m_pCourse ? m_pCourse : GAMESTATE->m_pCurCourse.Get();
		const Style *pStyle = m_pStyle ? m_pStyle : GAMESTATE->GetCurrentStyle();
		if( pCourse == nullptr || pStyle == nullptr )
		{
			SetInvalid( "Must set Course and Style to set Steps" );
			return;
		}
		const CourseDifficulty cd = StringToCourseDifficulty( sValue );
		if( cd >= NUM_COURSE_DIFFICULTIES )
		{
			SetInvalid( ssprintf( "Invalid difficulty '%s'", sValue.c_str() ) );
			return;
		}
		// A trail also sets the course difficulty, so applying it changes the players' preferred
		// course difficulty too.
		m_CourseDifficulty = cd;
		m_pTrail = pCourse->GetTrail( pStyle->m_StepsType, cd );
		if( m_pTrail == nullptr )
			SetInvalid( "trail not found" );
	}
	else if( sName == "setenv" )
	{
		// Takes exactly a name and a value; a value holding a comma makes a fourth argument, and
		// the command is then ignored.
		if( cmd.m_vsArgs.size() == 3 )
			m_SetEnv[cmd.GetArg( 1 )] = (CStdString) cmd.GetArg( 2 );
	}
	else if( sName == "songgroup" )
		m_sSongGroup = sValue;
	else if( sName == "sort" )
	{
		m_SortOrder = StringToSortOrder( sValue );
		if( m_SortOrder >= NUM_SORT_ORDERS )
			SetInvalid( "SortOrder \"" + sValue + "\" is not valid." );
	}
	else if( sName == "weight" )
		m_iWeightPounds = atoi( sValue.c_str() );
	else if( sName == "goalcalories" )
		m_iGoalCalories = atoi( sValue.c_str() );
	else if( sName == "goaltype" )
		m_GoalType = StringToGoalType( sValue );
	else if( sName == "unlock" )
		m_iUnlockCode = atoi( sValue.c_str() );
	else if( sName == "sound" )
		m_sSound = sValue;
	else if( sName == "preparescreen" )
		m_vsScreensToPrepare.push_back( sValue );
	else if( sName == "deletepreparedscreens" )
		m_bDeletePreparedScreens = true;
	else if( sName == "reloadtheme" ) m_bReloadTheme = true;
	else if( sName == "stopmusic" ) m_bStopMusic = true;
	else if( sName == "applydefaultoptions" ) m_bApplyDefaultOptions = true;
	else if( IsGatedOperatorKeyword( sName ) )
	{
		// Loading from a gameplay screen (a code typed mid-song) never
		// arms the destructive actions; applying checks the screen again.
		const bool bNotInGameplay = GameStateServices::GetTopScreenType() != GameStateServices::TOP_SCREEN_NONE &&
			GameStateServices::GetTopScreenType() != GameStateServices::TOP_SCREEN_GAMEPLAY;
		// The last four flags take the result of the screen test, which also fails when there is
		// no top screen; the others are set wherever the command is loaded.
		if( sName == "clearbookkeepingdata" ) m_bClearBookkeepingData = true;
		else if( sName == "clearmachinelogs" ) m_bClearMachineLogs = true;
		else if( sName == "transferlogsfrommachine" ) m_bTransferLogsFromMachine = true;
		else if( sName == "transferstatsfrommachine" ) m_bTransferStatsFromMachine = true;
		else if( sName == "transferstatstomachine" ) m_bTransferStatsToMachine = true;
		else if( sName == "copyeditsfrommachine" ) m_bCopyEditsFromMachine = true;
		else if( sName == "copyeditstomachine" ) m_bCopyEditsToMachine = true;
		else if( sName == "insertcredit" ) m_bInsertCredit = true;
		else if( sName == "clearcredits" ) m_bClearCredits = true;
		else if( sName == "clearmachinestats" ) m_bClearMachineStats = bNotInGameplay;
		else if( sName == "clearmachineedits" ) m_bClearMachineEdits = bNotInGameplay;
		else if( sName == "fillmachinestats" ) m_bFillMachineStats = bNotInGameplay;
		else if( sName == "resettofactorydefaults" ) m_bResetToFactoryDefaults = bNotInGameplay;
	}
	else
	{
		const CStdString sWarning = ssprintf( "Command '%s' is not valid.", cmd.ToString().c_str() );
		// Passed as an argument, not as the format, because the command's text may hold percent
		// signs.
		LOG->Warn( "%s", sWarning.c_str() );
		Dialog::OK( sWarning, "INVALID_GAME_COMMAND" );
	}
}

// The checks run in order, each only while the ones before it have passed, so the reason handed
// back belongs to the first failure. When all pass, the caller's string is emptied. A null psWhy
// is allowed.
bool GameCommand::IsPlayable( CStdString *psWhy ) const
{
	CStdString sWhy;
	bool bPlayable = true;
	if( m_bInvalid )
	{
		sWhy = m_sInvalidReason;
		bPlayable = false;
	}
	if( bPlayable && m_pStyle )
	{
		// A style for two players with one side joined needs 2 credits and has 1 paid, so it
		// passes only if the machine adds another. A style for one side is also refused once both
		// sides have joined, however many credits there are.
		const Credits c = CountCredits( m_pStyle );
		if( c.iAvailable < c.iNeeded )
		{
			sWhy = ssprintf( "need %i credits, have %i", c.iNeeded, c.iAvailable );
			bPlayable = false;
		}
		else if( m_pStyle->m_StyleType == STYLE_TYPE_ONE_PLAYER_ONE_SIDE && GAMESTATE->GetNumSidesJoined() > 1 )
		{
			sWhy = "too many players joined for ONE_PLAYER_ONE_CREDIT";
			bPlayable = false;
		}
	}
	if( bPlayable && ( m_pm != PLAY_MODE_INVALID || m_pStyle ) )
	{
		// Whichever half the command leaves out comes from the game state, so a mode alone is
		// tested against the current style and a style alone against the current mode.
		const PlayMode pm = m_pm != PLAY_MODE_INVALID ? m_pm : GAMESTATE->m_PlayMode;
		const Style *pStyle = m_pStyle ? m_pStyle : GAMESTATE->GetCurrentStyle();
		const Game *pGame = GAMESTATE->m_pCurGame;
		// The techno game is let off the limit of six columns, but not the rule against one player
		// on two sides.
		const bool bTechno = pGame && CStdString( pGame->m_szName ).CompareNoCase( "techno" ) == 0;
		if( ( pm == PLAY_MODE_BATTLE || pm == PLAY_MODE_RAVE ) && pStyle &&
			( ( pStyle->m_iColsPerPlayer >= 6 && !bTechno ) || pStyle->m_StyleType == STYLE_TYPE_ONE_PLAYER_TWO_SIDES ) )
		{
			sWhy = ssprintf( "mode %s is incompatible with style %s", PlayModeToString( pm ).c_str(), pStyle->m_szName );
			bPlayable = false;
		}
	}
	if( bPlayable && !m_sScreen.empty() && SONGMAN )
	{
		if( m_sScreen.CompareNoCase( "ScreenEditCoursesMenu" ) == 0 )
		{
			std::vector<Course *> vCourses;
			SONGMAN->GetAllCourses( vCourses, false );
			if( vCourses.empty() )
			{
				sWhy = "No courses are installed";
				bPlayable = false;
			}
		}
		// Testing bPlayable again keeps the "No courses" reason from being replaced by this one
		// when both are missing.
		if( bPlayable && ( m_sScreen.CompareNoCase( "ScreenJukeboxMenu" ) == 0 || m_sScreen.CompareNoCase( "ScreenEditMenu" ) == 0 ||
			m_sScreen.CompareNoCase( "ScreenEditCoursesMenu" ) == 0 ) && SONGMAN->GetNumSongs() == 0 )
		{
			sWhy = "No songs are installed";
			bPlayable = false;
		}
	}
	if( bPlayable && !m_sModifiers.empty() && UNLOCKMAN )
	{
		std::vector<CStdString> vsMods;
		// Each modifier is looked up by itself with the spaces trimmed, and one locked modifier is
		// enough to refuse the command.
		split( m_sModifiers, ",", vsMods, true );
		for( CStdString &s: vsMods )
			if( UNLOCKMAN->ModifierIsLocked( s.Trim() ) )
			{
				sWhy = "Modifier is locked";
				bPlayable = false;
				break;
			}
	}
	if( psWhy )
		*psWhy = sWhy;
	return bPlayable;
}

// Compares only what the command sets and returns at the first difference, so a command that sets
// none of these fields matches any state. The invalid flag is not looked at.
bool GameCommand::DescribesCurrentMode( PlayerNumber pn ) const
{
	if( m_pGame && m_pGame != GAMESTATE->m_pCurGame )
		return false;
	if( m_pm != PLAY_MODE_INVALID && GAMESTATE->m_PlayMode != m_pm )
		return false;
	if( m_pStyle && GAMESTATE->GetCurrentStyle() != m_pStyle )
		return false;
	// Skipped when the command names exact steps, since the comparison of steps below is stricter.
	// It looks at every human player, not just pn.
	if( m_dc != DIFFICULTY_INVALID && m_pSteps == nullptr )
		FOREACH_HumanPlayer( p )
			if( GAMESTATE->m_PreferredDifficulty[p].Get() != m_dc )
				return false;
	if( !m_sAnnouncer.empty() && ( !ANNOUNCER || ANNOUNCER->GetCurrentAnnouncerName() != m_sAnnouncer ) )
		return false;
	if( !m_sModifiers.empty() )
	{
		// The modifiers are applied to copies: if nothing changes, they are already in force, as
		// with "1.5x" for a player who has 1.5x. Both kinds of options read the whole string,
		// because one list can hold modifiers for either.
		PlayerOptions po = GAMESTATE->m_pPlayerState[pn]->m_PlayerOptions;
		SongOptions so = GAMESTATE->m_SongOptions;
		po.FromString( m_sModifiers );
		so.FromString( m_sModifiers );
		if( !( po == GAMESTATE->m_pPlayerState[pn]->m_PlayerOptions ) || !( so == GAMESTATE->m_SongOptions ) )
			return false;
	}
	if( m_pSong && GAMESTATE->m_pCurSong.Get() != m_pSong )
		return false;
	if( m_pSteps && GAMESTATE->m_pCurSteps[pn].Get() != m_pSteps )
		return false;
	if( m_pCourse && GAMESTATE->m_pCurCourse.Get() != m_pCourse )
		return false;
	if( m_pTrail && GAMESTATE->m_pCurTrail[pn].Get() != m_pTrail )
		return false;
	if( !m_sSongGroup.empty() && GAMESTATE->m_sPreferredSongGroup != m_sSongGroup )
		return false;
	if( m_SortOrder != SORT_INVALID && GAMESTATE->m_PreferredSortOrder != m_SortOrder )
		return false;
	// Without a profile there is nothing to compare, so the weight and goal fields cannot cause a
	// mismatch.
	const Profile *pProfile = PROFILEMAN ? PROFILEMAN->GetProfile( pn ) : nullptr;
	if( pProfile )
	{
		if( m_iWeightPounds != -1 && pProfile->m_iWeightPounds != m_iWeightPounds )
			return false;
		if( m_iGoalCalories != -1 && pProfile->m_iGoalCalories != m_iGoalCalories )
			return false;
		if( m_GoalType != GOAL_INVALID && pProfile->m_GoalType != m_GoalType )
			return false;
	}
	return true;
}

// True when there are no human players, as no one disagrees.
bool GameCommand::DescribesCurrentModeForAllPlayers() const
{
	FOREACH_HumanPlayer( pn )
		if( !DescribesCurrentMode( pn ) )
			return false;
	return true;
}

// Covers only the fields that choose a mode, song, course or profile goal. A command that just
// opens a screen, runs Lua, plays a sound or sets an operator flag still counts as zero.
bool GameCommand::IsZero() const
{
	return m_pGame == nullptr && m_pm == PLAY_MODE_INVALID && m_pStyle == nullptr && m_dc == DIFFICULTY_INVALID &&
		m_sAnnouncer.empty() && m_sModifiers.empty() && m_pSong == nullptr && m_pSteps == nullptr &&
		m_pCourse == nullptr && m_pTrail == nullptr && m_CourseDifficulty == COURSE_DIFFICULTY_INVALID &&
		m_sSongGroup.empty() && m_SortOrder == SORT_INVALID && m_iWeightPounds == -1 && m_iGoalCalories == -1 &&
		m_GoalType == GOAL_INVALID;
}

// Takes the first screen command out, so that a caller can change screens itself and Apply the
// rest. Each command is parsed into a scratch object to see whether it sets a screen. Both the
// list entry and the field have to go, because Apply uses the list while other code reads the
// field. Returns an empty string, with nothing changed, if there is none.
CStdString GameCommand::GetAndClearScreen()
{
	for( size_t i = 0; i < m_Commands.v.size(); ++i )
	{
		GameCommand gc;
		gc.m_bInvalid = false;
		gc.LoadOne( m_Commands.v[i] );
		if( !gc.m_sScreen.empty() )
		{
			m_Commands.v.erase( m_Commands.v.begin() + i );
			m_sScreen = "";
			return gc.m_sScreen;
		}
	}
	return CStdString();
}

void GameCommand::Apply( int iSlot ) const
{
	Apply( std::vector<int>( 1, iSlot ) );
}

// Slots past the two sides matter only to the modifiers and the Lua function; the settings kept
// for each side skip them.
void GameCommand::ApplyToAllPlayers() const
{
	std::vector<int> v;
	for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
		v.push_back( i );
	Apply( v );
}

void GameCommand::Apply( const std::vector<int> &viSlots ) const
{
	if( m_Commands.v.empty() )
	{
		// With no command list, the fields were filled in directly, and they are applied in one
		// go.
		ApplySelf( viSlots );
		return;
	}
	// Each command on its own, so a later one sees what the earlier did.
	for( const Command &cmd: m_Commands.v )
	{
		GameCommand gc;
		// A new command starts out invalid, and LoadOne refuses steps and trail on an invalid one,
		// so without this line those two would never be applied.
		gc.m_bInvalid = false;
		gc.LoadOne( cmd );
		gc.ApplySelf( viSlots );
	}
}

void GameCommand::ApplySelf( const std::vector<int> &viSlots ) const
{
	// Kept before the mode is overwritten, because the life meter rule at the end needs to know
	// whether the mode really changed.
	const PlayMode OldPlayMode = GAMESTATE->m_PlayMode;
	auto IsSidePlayer = []( int i ) { return i == PLAYER_1 || i == PLAYER_2; };

	if( m_pGame )
		GAMESTATE->m_pCurGame = m_pGame;
	if( m_pm != PLAY_MODE_INVALID )
		GAMESTATE->m_PlayMode = m_pm;
	if( m_pStyle )
	{
		GAMESTATE->m_pCurStyle.Set( m_pStyle );
		if( GAMESTATE->GetCoinMode() == PrefsManager::COIN_MODE_PAY )
		{
			// Must come before the sides are joined below: joining first would make both sides
			// count as paid and the style would cost nothing. With one side joined, a style for
			// two and 3 coins a credit, (2 - 1) * 3 takes 3 coins.
			const Credits c = CountCredits( m_pStyle );
			// Over-payment comes back as coins, but the coins never go below 0.
			const int iCoins = ( c.iNeeded - c.iPaid ) * CoinsPerCredit();
			GAMESTATE->m_iCoins = std::max( 0, GAMESTATE->m_iCoins - iCoins );
			LOG->Trace( "Deducted %i coins, %i remaining", iCoins, GAMESTATE->m_iCoins );
			if( Flow().CoinsChanged )
				Flow().CoinsChanged();
		}
		switch( m_pStyle->m_StyleType )
		{
		case STYLE_TYPE_ONE_PLAYER_ONE_SIDE: break;
		case STYLE_TYPE_TWO_PLAYERS_TWO_SIDES:
		case STYLE_TYPE_ONE_PLAYER_TWO_SIDES:
			// One player on two sides also takes both, so the other side cannot be joined
			// separately afterwards.
			GAMESTATE->m_bSideIsJoined[PLAYER_1] = GAMESTATE->m_bSideIsJoined[PLAYER_2] = true;
			break;
		default: RageFatalError( "Invalid style type: '%i'", (int) m_pStyle->m_StyleType );
		}
	}
	if( m_dc != DIFFICULTY_INVALID )
		for( int i: viSlots )
			if( IsSidePlayer( i ) )
				GAMESTATE->ChangePreferredDifficulty( (PlayerNumber) i, m_dc );
	if( !m_sAnnouncer.empty() && ANNOUNCER )
		ANNOUNCER->SwitchAnnouncer( m_sAnnouncer );
	if( !m_sModifiers.empty() )
		for( int i: viSlots )
		{
			if( i < 0 || i >= NUM_MULTI_PLAYERS || !GAMESTATE->m_pPlayerState[i]->m_bAwake )
				break;
			GAMESTATE->ApplyModifiers( i, m_sModifiers );
		}
	// A theme that is already current is not loaded again; m_bReloadTheme below is the way to
	// force its metrics to be read anew.
	if( !m_sTheme.empty() && THEME && m_sTheme != THEME->GetCurThemeName() )
	{
		THEME->SwitchThemeAndLanguage( m_sTheme, THEME->GetCurLanguage() );
		if( SONGMAN )
		{
			SONGMAN->LoadGroupColorMetrics();
			SONGMAN->UpdateRankingCourses();
		}
		if( Flow().ApplyGraphicOptions )
			Flow().ApplyGraphicOptions();
	}
	if( m_bReloadTheme && THEME )
	{
		THEME->ReloadMetrics();
		if( Flow().ThemeChanged )
			Flow().ThemeChanged();
		if( Flow().ApplyGraphicOptions )
			Flow().ApplyGraphicOptions();
	}
	if( m_LuaFunction.IsSet() && !m_LuaFunction.GetSource().empty() )
	{
		if( m_LuaFunction.IsNil() )
			LOG->Warn( "Nil luafunction set!" );
		else
			for( int i: viSlots )
			{
				// Called once for each slot with the slot number as its only argument. Every path
				// has to leave the Lua stack as it found it before Release: the call consumes the
				// function and its argument, and a nil or an error message is popped by hand.
				lua_State *L = LUA->Get();
				m_LuaFunction.PushSelf( L );
				if( lua_isnil( L, -1 ) )
				{
					lua_pop( L, 1 );
					LOG->Warn( "Nil luafunction set!" );
				}
				else
				{
					lua_pushnumber( L, i );
					if( lua_pcall( L, 1, 0, 0 ) != 0 )
					{
						LOG->Warn( "Lua function failed: %s", lua_tostring( L, -1 ) );
						lua_pop( L, 1 );
					}
				}
				LUA->Release( L );
			}
	}
	// Hooks are tested before use here and below, so a command can be applied where no screen
	// system has set them.
	if( !m_sScreen.empty() && Flow().SetNewScreen )
		Flow().SetNewScreen( m_sScreen );
	if( m_pSong )
	{
		GAMESTATE->m_pCurSong.Set( m_pSong );
		GAMESTATE->m_pPreferredSong = m_pSong;
	}
	if( m_pSteps )
		for( int i: viSlots )
			if( IsSidePlayer( i ) )
				GAMESTATE->m_pCurSteps[i].Set( m_pSteps );
	if( m_pCourse )
	{
		GAMESTATE->m_pCurCourse.Set( m_pCourse );
		GAMESTATE->m_pPreferredCourse = m_pCourse;
	}
	if( m_pTrail )
		for( int i: viSlots )
			if( IsSidePlayer( i ) )
				GAMESTATE->m_pCurTrail[i].Set( m_pTrail );
	if( m_CourseDifficulty != COURSE_DIFFICULTY_INVALID )
		for( int i: viSlots )
			if( IsSidePlayer( i ) )
				GAMESTATE->ChangePreferredCourseDifficulty( (PlayerNumber) i, m_CourseDifficulty );
	for( const auto &env: m_SetEnv )
		GAMESTATE->m_mapEnv[env.first] = env.second;
	if( !m_sSongGroup.empty() )
		GAMESTATE->m_sPreferredSongGroup = m_sSongGroup;
	if( m_SortOrder != SORT_INVALID )
		GAMESTATE->m_PreferredSortOrder = m_SortOrder;
	if( m_iUnlockCode != -1 && UNLOCKMAN )
		UNLOCKMAN->UnlockCode( m_iUnlockCode );
	if( !m_sSound.empty() && THEME && Flow().PlayOnce )
	{
		// The first space divides class from element: "Common start" looks up "start" in class
		// "Common". Without a space the class is empty and the whole text is the element.
		CStdString sClass, sElement = m_sSound;
		const size_t iSpace = m_sSound.find( ' ' );
		if( iSpace != CStdString::npos )
		{
			sClass = m_sSound.substr( 0, iSpace );
			sElement = m_sSound.substr( iSpace + 1 );
		}
		const CStdString sPath = THEME->GetPath( EC_SOUNDS, sClass, sElement, true );
		if( !sPath.empty() )
			Flow().PlayOnce( sPath );
	}
	if( m_iWeightPounds != -1 || m_iGoalCalories != -1 || m_GoalType != GOAL_INVALID )
		for( int i: viSlots )
		{
			// Slots past the two sides and players without a profile are passed over, and the
			// remaining slots still get their values.
			Profile *pProfile = IsSidePlayer( i ) && PROFILEMAN ? PROFILEMAN->GetProfile( (PlayerNumber) i ) : nullptr;
			if( pProfile == nullptr )
				continue;
			if( m_iWeightPounds != -1 )
				pProfile->m_iWeightPounds = m_iWeightPounds;
			if( m_iGoalCalories != -1 )
				pProfile->m_iGoalCalories = m_iGoalCalories;
			if( m_GoalType != GOAL_INVALID )
				pProfile->m_GoalType = m_GoalType;
		}
	if( m_bStopMusic && Flow().StopMusic )
		Flow().StopMusic();
	for( const CStdString &s: m_vsScreensToPrepare )
		if( Flow().PrepareScreen )
			Flow().PrepareScreen( s );
	if( m_bDeletePreparedScreens && Flow().DeletePreparedScreens )
		Flow().DeletePreparedScreens();

	ApplyOperatorActions();

	// Acts only when this command moves the game into Oni from another mode, so a life type chosen
	// while already in Oni is kept. Coming after the modifiers, it sees the life type they set,
	// and only the bar is turned into a battery.
	if( m_pm == PLAY_MODE_ONI && OldPlayMode != PLAY_MODE_ONI && GAMESTATE->m_SongOptions.m_LifeType == SongOptions::LIFE_BAR )
		GAMESTATE->m_SongOptions.m_LifeType = SongOptions::LIFE_BATTERY;
}
