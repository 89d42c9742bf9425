/*
 * Checks how played stages are gathered into final results and grades, how a finished stage is
 * added to the machine's and the player's profiles, and what Lua sees of it. MakeStage builds the
 * stages, which the tests either append to the list of played stages or make the current stage and
 * commit. The fixture keeps the songs alive and joins just P1 on a single style.
 */
#include "core/global.h"
#include "ScoringTestSupport.h"
#include "../themes/LuaTestSupport.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "themes/LuaBinding.h"
#include <gtest/gtest.h>

namespace
{
// Stages played by P1 on a one-side style; each made of one song.
struct StatsManagerTest: ScoringFixture, ::testing::Test
{
	const Style *m_pStyle = GameManager::GameAndStringToStyle( GameManager::StringToGame( "dance" ), "single" );
	// Stage stats point into these songs, so each is held by its own pointer: its address stays
	// put when the vector grows.
	std::vector<std::unique_ptr<ScoredSong>> m_vSongs;

	StatsManagerTest()
	{
		m_pGS->m_pCurStyle.Set( m_pStyle );
		m_pGS->m_bSideIsJoined[PLAYER_1] = true;
		m_pGS->m_MasterPlayerNumber = PLAYER_1;
	}
	// A stage of one song at the meter; iMarker tells the stages apart.
	StageStats MakeStage( int iStageType, bool bPassed, int iMeter = 5, int iMarker = 0 )
	{
		m_vSongs.emplace_back( new ScoredSong( "M", iMeter ) );
		StageStats ss;
		ss.playMode = PLAY_MODE_REGULAR;
		ss.pStyle = m_pStyle;
		ss.StageType = iStageType;
		ss.vpPlayedSongs.push_back( &m_vSongs.back()->m_Song );
		ss.vpPossibleSongs.push_back( &m_vSongs.back()->m_Song );
		// Both players get the same numbers, though P1 alone is joined; a total that counted P2 as
		// well would come out doubled.
		for( PlayerStageStats &pss: ss.m_player )
		{
			pss.vpPlayedSteps.push_back( &m_vSongs.back()->m_Steps );
			pss.vpPossibleSteps.push_back( &m_vSongs.back()->m_Steps );
			pss.bFailed = !bPassed;
			pss.iActualDancePoints = iMarker;
			// Out of 100 the marker is also the percentage: 100 grades as tier 1.
			pss.iPossibleDancePoints = 100;
		}
		return ss;
	}
};
}

TEST_F( StatsManagerTest, FinalResultsKeepExtraAndLastThreeNormalPassedStages )
{
	for( int i = 1; i <= 4; ++i )
		m_Stats.m_vPlayedStageStats.push_back( MakeStage( 1, true, 5, i ) );
	m_Stats.m_vPlayedStageStats.push_back( MakeStage( 1, false, 5, 1000 ) ); // nobody passed
	m_Stats.m_vPlayedStageStats.push_back( MakeStage( 2, true, 5, 50 ) );
	StageStats final;
	m_Stats.GetFinalEvalStageStats( final );
	// Four songs remain, and the markers are chosen so that no other set of stages adds up to 59.
	EXPECT_EQ( final.vpPlayedSongs.size(), 4u );
	// Extra (50) and normal stages 4, 3, 2; not stage 1 nor the failed one.
	EXPECT_EQ( final.m_player[PLAYER_1].iActualDancePoints, 50 + 4 + 3 + 2 );
}

TEST_F( StatsManagerTest, BestFinalGradeSkipsPlayersWhoFailedAStage )
{
	m_Stats.m_vPlayedStageStats.push_back( MakeStage( 1, true, 5, 100 ) );
	EXPECT_EQ( m_Stats.GetBestFinalGrade(), GRADE_TIER01 );
	// One failed stage outweighs the perfect one before it.
	m_Stats.m_vPlayedStageStats.push_back( MakeStage( 1, false ) );
	EXPECT_EQ( m_Stats.GetBestFinalGrade(), GRADE_FAILED );
}

TEST_F( StatsManagerTest, CommitCountsMetersAndCombos )
{
	Profile *pMachine = m_Profiles.GetMachineProfile();
	for( bool bContinues: { false, true } )
	{
		SCOPED_TRACE( bContinues );
		m_Prefs.m_bComboContinuesBetweenSongs.Set( bContinues );
		// Both profiles start afresh on each pass; otherwise the totals of the first pass would be
		// added to those of the second.
		pMachine->InitAll();
		pMachine->m_iCurrentCombo = 9;
		ASSERT_TRUE( Profile::CreateNewProfile( "Data/LocalProfiles/00000000/", "A" ) );
		ASSERT_EQ( m_Profiles.LoadProfile( PLAYER_1, "Data/LocalProfiles/00000000/", false ), Profile::success );
		Profile *pPlayer = m_Profiles.GetProfile( PLAYER_1 );
		// Meter 35 lies beyond the last slot and is counted in slot 30.
		for( int iMeter: { 0, 35 } )
		{
			m_Stats.m_CurStageStats = MakeStage( 1, true, iMeter, 7 );
			m_Stats.m_CurStageStats.fGameplaySeconds = 12.7f;
			m_Stats.m_CurStageStats.m_player[PLAYER_1].iCurCombo = 42;
			m_Stats.CommitStatsToProfiles();
		}
		// The machine's combo goes from 9 to 0 under either setting; the player's 42 survives only
		// when combos continue between songs.
		EXPECT_EQ( pMachine->m_iCurrentCombo, 0 );
		EXPECT_EQ( pMachine->m_iNumSongsPlayedByMeter[0], 1 );
		EXPECT_EQ( pMachine->m_iNumSongsPlayedByMeter[30], 1 );
		// Fractions are cut off per stage: 12.7 becomes 12, and two stages give 24, not the 25 of
		// a summed 25.4.
		EXPECT_EQ( pMachine->m_iTotalGameplaySeconds, 24 );
		EXPECT_EQ( pMachine->m_iNumTotalSongsPlayed, 2 );
		// Two stages of 7 points, from P1 alone.
		EXPECT_EQ( pMachine->m_iTotalDancePoints, 14 );
		EXPECT_EQ( pMachine->m_iNumStagesPassedByPlayMode[PLAY_MODE_REGULAR], 2 );
		EXPECT_EQ( pPlayer->m_iCurrentCombo, bContinues ? 42 : 0 );
		EXPECT_EQ( pPlayer->m_iTotalGameplaySeconds, 24 );
		EXPECT_EQ( pPlayer->m_iNumSongsPlayedByMeter[30], 1 );
	}
}

TEST_F( StatsManagerTest, LuaClassAndGlobals )
{
	m_pGS->m_bSideIsJoined[PLAYER_1] = false;
	m_pGS->m_pCurStyle.Set( nullptr );
	lua_State *L = LUA->Get();
	LuaBinding<StatsManager>::PublishSingleton( L );
	LUA->Release( L );
	EXPECT_EQ( Eval( "return STATSMAN:GetBestGrade()" ), "21" );
	EXPECT_EQ( Eval( "return STATSMAN:GetWorstGrade()" ), "0" );
	m_Stats.m_vPlayedStageStats.push_back( MakeStage( 1, true ) );
	m_Stats.m_vPlayedStageStats.push_back( MakeStage( 1, true, 5, 3 ) );
	// An index past the two stages returns no value at all, not nil, which is why the results are
	// counted with select.
	EXPECT_EQ( Eval( "return select('#', STATSMAN:GetPlayedStageStats(5))" ), "0" );
	// Beyond any int: nothing, not an overflowing cast.
	EXPECT_EQ( Eval( "return select('#', STATSMAN:GetPlayedStageStats(2^31))" ), "0" );
	EXPECT_EQ( Eval( "return select('#', STATSMAN:GetPlayedStageStats(-2^40))" ), "0" );
	// The index counts back from the latest stage: 0 would be the one marked 3 if it counted from
	// there, but 1 names it, the last one added.
	EXPECT_EQ( Eval( "return STATSMAN:GetPlayedStageStats(1):GetPlayerStageStats(0):GetActualDancePoints()" ), "3" );
	EXPECT_EQ( Eval( "return STATSMAN:GetStagesPlayed()" ), "2" );
	// The name counts from 1 and the value from 0.
	EXPECT_EQ( Eval( "return Grade('Tier03')" ), "2" );
	EXPECT_EQ( Eval( "return STATSMAN:GetFinalGrade(0)" ), "22" );
	EXPECT_EQ( Eval( "return STATSMAN:GetFinalGrade(7)" ).find( "error:" ), 0u );
	EXPECT_EQ( Eval( "return tostring(STATSMAN):find('^StatsManager %(') ~= nil" ), "true" );
	EXPECT_EQ( Eval( "return AllFailed()" ), "true" );
}
