#ifndef FUZZ_GAME_STATE_H
#define FUZZ_GAME_STATE_H

// The fuzz targets' Lua plus a game of dance with nobody joined: the
// preferences, profiles, stage statistics and game state, made once.
// Returns true on the call that made them.

#include "FuzzLua.h"
#include "charts/GameManager.h"
#include "config/PrefsManager.h"
#include "gamestate/GameState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"

inline bool StartFuzzGameState()
{
	StartFuzzLua();
	static bool s_bStarted = false;
	if( s_bStarted )
		return false;
	s_bStarted = true;
	PREFSMAN = new PrefsManager;
	PROFILEMAN = new ProfileManager;
	STATSMAN = new StatsManager;
	new GameState;
	GAMESTATE->m_pCurGame = GameManager::StringToGame( "dance" );
	return true;
}

#endif
