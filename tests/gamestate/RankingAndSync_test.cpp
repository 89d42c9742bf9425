#include "core/global.h"
#include "TestSupport.h"
#include "config/PrefsManager.h"
#include "gamestate/GameState.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "songs/Song.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
struct RankingAndSync: public ::testing::Test
{
	LogCapture m_Log;
	PrefsManager m_Prefs;
	StatsManager m_Stats;
	ProfileManager m_Profiles;
	std::unique_ptr<GameState> m_pGS;
	RankingAndSync()
	{
		PREFSMAN = &m_Prefs;
		STATSMAN = &m_Stats;
		PROFILEMAN = &m_Profiles;
		m_pGS.reset( new GameState );
	}
	~RankingAndSync()
	{
		m_pGS.reset();
		PREFSMAN = nullptr;
		STATSMAN = nullptr;
		PROFILEMAN = nullptr;
	}
	GameState &gs() { return *m_pGS; }
};
}

TEST_F( RankingAndSync, GoalsAndAttract )
{
	Profile &p = *PROFILEMAN->GetMachineProfile();
	Profile *pPlayer = PROFILEMAN->GetProfile( PLAYER_1 );
	ASSERT_NE( pPlayer, nullptr );
	pPlayer->m_GoalType = GOAL_CALORIES;
	pPlayer->m_iGoalCalories = 0;
	m_Stats.m_CurStageStats.m_player[PLAYER_1].fCaloriesBurned = 50;
	EXPECT_EQ( gs().GetGoalPercentComplete( PLAYER_1 ), 0 );
	EXPECT_FALSE( gs().IsGoalComplete( PLAYER_1 ) );
	pPlayer->m_iGoalCalories = 100;
	m_Stats.m_AccumPlayedStageStats.m_player[PLAYER_1].fCaloriesBurned = 50;
	EXPECT_TRUE( gs().IsGoalComplete( PLAYER_1 ) );
	(void) p;

	m_Prefs.m_iAttractSoundFrequency.Set( 3 );
	const bool expected[] = { true, true, false, false, true };
	for( int i = -1; i <= 3; ++i )
	{
		gs().m_iNumTimesThroughAttract = i;
		EXPECT_EQ( gs().IsTimeToPlayAttractSounds(), expected[i + 1] ) << i;
	}
	m_Prefs.m_iAttractSoundFrequency.Set( 0 );
	gs().m_iNumTimesThroughAttract = 3;
	EXPECT_FALSE( gs().IsTimeToPlayAttractSounds() );
}

TEST_F( RankingAndSync, SyncChangesAndNames )
{
	Song song;
	gs().m_pCurSong.Set( &song );
	gs().ResetSyncBaseline();
	EXPECT_FALSE( gs().IsSyncDataChanged() );
	m_Prefs.m_fGlobalOffsetSeconds.Set( m_Prefs.m_fGlobalOffsetSeconds.Get() + 0.02f );
	EXPECT_TRUE( gs().IsSyncDataChanged() );
	gs().m_PlayMode = PLAY_MODE_ONI;
	EXPECT_FALSE( gs().IsSyncDataChanged() );
	gs().m_PlayMode = PLAY_MODE_REGULAR;
	song.m_Timing.m_fBeat0OffsetInSeconds += 1;
	gs().RevertSyncChanges();
	EXPECT_FALSE( gs().IsSyncDataChanged() );
	EXPECT_EQ( song.m_Timing.m_fBeat0OffsetInSeconds, 0 );
	gs().m_pCurSong.Set( nullptr );

	// Nameless entries and another player's marker are never merged.
	HighScoreList &hsl = PROFILEMAN->GetMachineProfile()->m_CategoryHighScores[0][0];
	const char *szNames[] = { "#P1#", "", "", "#P2#" };
	for( const char *sz: szNames )
	{
		HighScore hs;
		hs.m_sName = sz;
		hsl.vHighScores.push_back( hs );
	}
	gs().StoreRankingName( PLAYER_1, "  AB " );
	ASSERT_EQ( hsl.vHighScores.size(), 4u );
	EXPECT_EQ( hsl.vHighScores[0].m_sName, "AB" );
	EXPECT_EQ( hsl.vHighScores[3].m_sName, "#P2#" );
	EXPECT_EQ( gs().m_vpsNamesThatWereFilled.size(), 1u );
}
