// gametool command: a theme's choice text loaded, asked and applied on a
// fresh game of "dance" in pay mode, from a service menu.

#include "CoreTool.h"
#include "core/global.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "gamestate/GameCommand.h"
#include "gamestate/GameState.h"
#include "gamestate/GameStateServices.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "themes/LuaManager.h"
#include <cstdlib>

namespace
{
// Reads the options and a single TEXT, builds the managers as locals, loads TEXT into a
// GameCommand and prints its playability before applying it. The command is applied even when the
// answer is "no", so the state lines show its effect either way, and the exit code is 0 in both
// cases.
int CommandCmd( const std::vector<std::string> &args )
{
	const char *szUsage = "command [--coins N] [--coins-per-credit N] [--joined 0|1|2] TEXT";
	int iCoins = 0, iPerCredit = 1, iJoined = 1;
	std::string sText;
	for( size_t i = 0; i < args.size(); ++i )
	{
		const std::string &a = args[i];
		// Null for anything but the three options. Taking the value advances i, so the loop does
		// not see it again: "--coins 2 X" sets iCoins to 2 and leaves X as the text.
		int *pOut = a == "--coins" ? &iCoins : a == "--coins-per-credit" ? &iPerCredit : a == "--joined" ? &iJoined : nullptr;
		if( pOut && i + 1 < args.size() )
			*pOut = atoi( args[++i].c_str() );
		else if( sText.empty() )
			sText = a;
		else
			return CoreToolUsage( szUsage );
	}
	if( sText.empty() )
		return CoreToolUsage( szUsage );

	PrefsManager prefs;
	PREFSMAN = &prefs;
	prefs.m_CoinMode.Set( PrefsManager::COIN_MODE_PAY );
	prefs.m_iCoinsPerCredit.Set( iPerCredit );
	prefs.m_bDelayedCreditsReconcile.Set( false );
	{
		// The inner scope destroys the managers in reverse order, the GameState first and Lua
		// last, while PREFSMAN still points at live preferences.
		LuaManager lua;
		StatsManager stats;
		STATSMAN = &stats;
		ProfileManager profiles;
		PROFILEMAN = &profiles;
		GameState gs;
		gs.m_pCurGame = GameManager::StringToGame( "dance" );
		// Sides join from player 1 up: 0 joins nobody, 1 only player 1, 2 both. A larger number
		// stops at NUM_PLAYERS.
		for( int p = 0; p < NUM_PLAYERS && p < iJoined; ++p )
			gs.m_bSideIsJoined[p] = true;
		gs.m_pPlayerState[PLAYER_1]->m_bAwake = true;
		gs.m_iCoins = iCoins;
		GameStateServices::Flow().SystemMessage = []( const CStdString &s ) { printf( "message: %s\n", s.c_str() ); };
		GameStateServices::Flow().GetTopScreenType = [] { return GameStateServices::TOP_SCREEN_SYSTEM_MENU; };

		GameCommand gc;
		gc.Load( sText );
		CStdString sWhy;
		// Asked before ApplyToAllPlayers, so the answer is for the state set up above and not for
		// the one the command leaves behind.
		const bool bPlayable = gc.IsPlayable( &sWhy );
		printf( "playable: %s\n", bPlayable ? "yes" : "no" );
		if( !sWhy.empty() )
			printf( "reason: %s\n", sWhy.c_str() );
		if( !gc.m_sModifiers.empty() )
			printf( "modifiers: %s\n", gc.m_sModifiers.c_str() );
		gc.ApplyToAllPlayers();
		printf( "coins: %d\n", gs.m_iCoins );
		printf( "joined: %d %d\n", (int) gs.m_bSideIsJoined[PLAYER_1], (int) gs.m_bSideIsJoined[PLAYER_2] );
		if( gs.GetCurrentStyle() )
			printf( "style: %s\n", gs.GetCurrentStyle()->m_szName );
		printf( "play mode: %s\n", PlayModeToString( gs.m_PlayMode ).c_str() );
		for( const auto &env: gs.m_mapEnv )
			printf( "env %s = %s\n", env.first.c_str(), env.second.c_str() );
		// The hooks are global and outlive this function, so they go back to their defaults here.
		// The two manager pointers are cleared while their objects still exist.
		GameStateServices::Flow() = GameStateServices::FlowHooks();
		PROFILEMAN = nullptr;
		STATSMAN = nullptr;
	}
	PREFSMAN = nullptr;
	return 0;
}
CoreToolCommand g_Command( "command", "command [--coins N] [--coins-per-credit N] [--joined 0|1|2] TEXT   whether a choice is playable, then the state after applying it", CommandCmd );
}
