#ifndef GAME_FLOW_TEST_SUPPORT_H
#define GAME_FLOW_TEST_SUPPORT_H

// A song library of the test's own (see SongManagerTest) with Lua, the
// profiles, the stage statistics and a game state, and the log captured.

#include "core/global.h"
#include "../songs/SongManagerTest.h"
#include "gamestate/GameState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "themes/LuaManager.h"
#include <memory>

class GameFlowLibrary: public SongManagerTest
{
protected:
	void SetUp() override
	{
		SongManagerTest::SetUp();
		m_pLua.reset( new LuaManager );
		m_pProfiles.reset( new ProfileManager );
		PROFILEMAN = m_pProfiles.get();
		m_pStats.reset( new StatsManager );
		STATSMAN = m_pStats.get();
		m_pGS.reset( new GameState );
		m_pLog.reset( new LogCapture );
	}
	void TearDown() override
	{
		m_pLog.reset();
		m_pGS.reset();
		STATSMAN = nullptr;
		m_pStats.reset();
		PROFILEMAN = nullptr;
		m_pProfiles.reset();
		m_pLua.reset();
		SongManagerTest::TearDown();
	}
	int LogCount( const std::string &s ) const { return m_pLog->Count( s ); }

	std::unique_ptr<LogCapture> m_pLog;
	std::unique_ptr<LuaManager> m_pLua;
	std::unique_ptr<ProfileManager> m_pProfiles;
	std::unique_ptr<StatsManager> m_pStats;
	std::unique_ptr<GameState> m_pGS;
};

#endif
