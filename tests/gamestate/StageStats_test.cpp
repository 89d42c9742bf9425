/*
 * Checks the per-player results of a stage: the grade worked out from dance points, the full combo
 * queries, the life and combo histories over time, and the Lua view of all this. The tests fill
 * the counters by hand or feed the recording methods in time order, then read the derived values
 * back. Grades depend on the thresholds that the scoring fixture writes into its metrics, and the
 * histories also depend on the current course in the game state.
 */
#include "core/global.h"
#include "ScoringTestSupport.h"
#include "gamestate/StageStats.h"
#include "songs/Course.h"
#include "themes/LuaBinding.h"
#include <gtest/gtest.h>

namespace
{
struct Grades: ScoringFixture, ::testing::Test {};
struct LifeAndCombos: ScoringFixture, ::testing::Test {};
struct StageStatsLua: ScoringFixture, ::testing::Test {};

// The last two fields are the grades expected with GradeTier02IsAllPerfects at 0 and at 1.
struct GradeCase
{
	const char *szName;
	int iMarvelous, iPerfect, iGreat, iHitMine;
	int iActual, iPossible;
	bool bFailedEarlier;
	Grade off, on;
};
}

TEST_F( Grades, TiersAndAllPerfects )
{
	// With the switch off, points alone decide: 9 / 12 = 0.75 reaches the 0.65 of tier 4, and 28 /
	// 30 = 0.933 just reaches the 0.93 of tier 2. With it on, the tap counts settle the top two
	// tiers: Marvelous and Perfect alone give tier 2 even at 0.75, while a hit mine or a Great
	// holds the player at tier 3 even at 30 / 30.
	const GradeCase aCases[] = {
		{ "1 M", 1, 0, 0, 0, 3, 3, false, GRADE_TIER01, GRADE_TIER01 },
		{ "1 M + 3 P", 1, 3, 0, 0, 9, 12, false, GRADE_TIER04, GRADE_TIER02 },
		{ "10 M + mine", 10, 0, 0, 1, 28, 30, false, GRADE_TIER02, GRADE_TIER03 },
		{ "9 M + 1 G weighted 3", 9, 0, 1, 0, 30, 30, false, GRADE_TIER01, GRADE_TIER03 },
		{ "nothing", 0, 0, 0, 0, 0, 0, false, GRADE_TIER06, GRADE_TIER06 },
		{ "mine alone", 0, 0, 0, 1, -2, 3, false, GRADE_FAILED, GRADE_FAILED },
		{ "failed earlier", 1, 0, 0, 0, 3, 3, true, GRADE_FAILED, GRADE_FAILED },
	};
	for( bool bAllPerfects: { false, true } )
	{
		// The fixture's metrics already hold this key as 0, so the appended group has to override
		// the earlier one.
		AddMetrics( ssprintf( "[PlayerStageStats]\nGradeTier02IsAllPerfects=%d\n", bAllPerfects ) );
		for( const GradeCase &c: aCases )
		{
			SCOPED_TRACE( std::string( c.szName ) + ( bAllPerfects ? " on" : " off" ) );
			PlayerStageStats pss;
			pss.iTapNoteScores[TNS_MARVELOUS] = c.iMarvelous;
			pss.iTapNoteScores[TNS_PERFECT] = c.iPerfect;
			pss.iTapNoteScores[TNS_GREAT] = c.iGreat;
			pss.iTapNoteScores[TNS_HIT_MINE] = c.iHitMine;
			pss.iActualDancePoints = c.iActual;
			pss.iPossibleDancePoints = c.iPossible;
			pss.bFailedEarlier = c.bFailedEarlier;
			EXPECT_EQ( pss.GetGrade(), bAllPerfects ? c.on : c.off );
		}
	}
	EXPECT_GT( m_Log.Count( "GetGrade: Grade: Tier01, 1" ), 0 );
	EXPECT_EQ( GetGradeFromPercent( 0.5f ), GRADE_TIER05 );
	// The lowest passing tier starts at 0, so anything negative fails; the "mine alone" row gets
	// there with -2 / 3.
	EXPECT_EQ( GetGradeFromPercent( -0.1f ), GRADE_FAILED );

	// The dance points of the "weighted 3" row come from the scorer itself.
	m_Prefs.m_iPercentScoreWeightGreat.Set( 3 );
	EXPECT_EQ( ScoreKeeperMAX2::TapNoteScoreToDancePoints( TNS_GREAT ), 3 );
}

TEST_F( Grades, FullCombos )
{
	// With no notes judged there is no full combo, and both ratios give 0 instead of dividing by
	// zero.
	PlayerStageStats none;
	EXPECT_FALSE( none.FullComboOfScore( TNS_GREAT ) );
	EXPECT_EQ( none.GetPercentageOfTaps( TNS_GREAT ), 0 );
	EXPECT_EQ( none.GetPercentDancePoints(), 0 );

	PlayerStageStats mpg;
	mpg.iTapNoteScores[TNS_MARVELOUS] = 2;
	mpg.iTapNoteScores[TNS_PERFECT] = 1;
	mpg.iTapNoteScores[TNS_GREAT] = 1;
	// A full combo of a score allows better judgments but none worse: the one Great spoils it for
	// Perfect. A dropped hold spoils it too.
	EXPECT_TRUE( mpg.FullComboOfScore( TNS_GREAT ) );
	EXPECT_FALSE( mpg.FullComboOfScore( TNS_PERFECT ) );
	EXPECT_FLOAT_EQ( mpg.GetPercentageOfTaps( TNS_MARVELOUS ), 0.5f );
	mpg.iHoldNoteScores[HNS_NG] = 1;
	EXPECT_FALSE( mpg.FullComboOfScore( TNS_GREAT ) );

	PlayerStageStats greats;
	greats.iTapNoteScores[TNS_GREAT] = 9;
	greats.iTapNoteScores[TNS_MARVELOUS] = 1;
	EXPECT_TRUE( greats.SingleDigitsOfScore( TNS_GREAT ) );
	greats.iTapNoteScores[TNS_GREAT] = 10;
	EXPECT_FALSE( greats.SingleDigitsOfScore( TNS_GREAT ) );

	PlayerStageStats one;
	one.iTapNoteScores[TNS_MARVELOUS] = 20;
	one.iTapNoteScores[TNS_PERFECT] = 1;
	EXPECT_TRUE( one.OneOfScore( TNS_PERFECT ) );
	// Exactly one note must have the score, so 20 Marvelous do not count.
	EXPECT_FALSE( one.OneOfScore( TNS_MARVELOUS ) );
}

TEST_F( LifeAndCombos, LifeRecord )
{
	PlayerStageStats pss;
	EXPECT_EQ( pss.GetLifeRecordLerpAt( 1 ), 0 );
	EXPECT_EQ( pss.GetCurrentLife(), 0 );
	// Three equal values in a row need just their two ends, so the record at 2 s goes and those at
	// 1 s and 3 s remain.
	for( float f: { 1.0f, 2.0f, 3.0f } )
		pss.SetLifeRecordAt( 0.5f, f, TNS_MARVELOUS );
	ASSERT_EQ( pss.lifeRecord.size(), 2u );
	EXPECT_EQ( pss.lifeRecord.begin()->first, 1 );
	EXPECT_EQ( pss.lifeRecord.rbegin()->first, 3 );

	PlayerStageStats lerp;
	lerp.SetLifeRecordAt( 0.2f, 1, TNS_MARVELOUS );
	lerp.SetLifeRecordAt( 0.6f, 3, TNS_MARVELOUS );
	// Halfway between 0.2 at 1 s and 0.6 at 3 s lies 0.4; times outside the record take the
	// nearest end.
	EXPECT_NEAR( lerp.GetLifeRecordLerpAt( 2 ), 0.4f, 1e-6 );
	EXPECT_FLOAT_EQ( lerp.GetLifeRecordLerpAt( 0 ), 0.2f );
	EXPECT_FLOAT_EQ( lerp.GetLifeRecordLerpAt( 5 ), 0.6f );
	EXPECT_FLOAT_EQ( lerp.GetCurrentLife(), 0.6f );
	float afLife[4];
	// Four samples over 4 s fall at 0, 1, 2 and 3 s, so index 2 is the midpoint again.
	lerp.GetLifeRecord( afLife, 4, 4 );
	EXPECT_FLOAT_EQ( afLife[0], 0.2f );
	EXPECT_NEAR( afLife[2], 0.4f, 1e-6 );

	// Combo breaks: the level only rises.
	PlayerStageStats breaks;
	breaks.SetLifeRecordAt( 1, 1.5f, TNS_PERFECT );
	breaks.SetLifeRecordAt( 1, 2, TNS_GREAT );
	// This second Perfect comes after the level has reached 2, so it must not move the recorded
	// 1.5 s.
	breaks.SetLifeRecordAt( 1, 2.5f, TNS_PERFECT );
	EXPECT_EQ( breaks.iComboBreakLevel, 2 );
	EXPECT_EQ( breaks.fMarvelousComboBrokeSecond, 1.5f );
	EXPECT_EQ( breaks.fPerfectComboBrokeSecond, 2 );
	EXPECT_FALSE( breaks.bFullComboBroken );
	EXPECT_EQ( breaks.fFullComboBrokeSecond, -1 );

	// Survival courses keep no history; negative seconds are dropped.
	Course survival;
	survival.m_vEntries.resize( 1 );
	// Gain seconds in an entry are what make the course a survival course.
	survival.m_vEntries[0].m_fGainSeconds = 10;
	ASSERT_EQ( survival.GetCourseType(), COURSE_TYPE_SURVIVAL );
	m_pGS->m_pCurCourse.Set( &survival );
	PlayerStageStats none;
	none.SetLifeRecordAt( 1, 1, TNS_MISS );
	none.iCurCombo = 3;
	none.UpdateComboList( 1, false );
	EXPECT_TRUE( none.lifeRecord.empty() );
	EXPECT_TRUE( none.ComboList.empty() );
	// The game state must let go of the local course before it goes out of scope, and the negative
	// second has to be tried without a survival course, which would drop the record anyway.
	m_pGS->m_pCurCourse.Set( nullptr );
	none.SetLifeRecordAt( 1, -1, TNS_MISS );
	EXPECT_TRUE( none.lifeRecord.empty() );
}

TEST_F( LifeAndCombos, ComboList )
{
	PlayerStageStats pss;
	// A combo carried over from an earlier song: its start comes later.
	pss.iCurCombo = 5;
	pss.UpdateComboList( 0, true );
	ASSERT_EQ( pss.ComboList.size(), 1u );
	EXPECT_EQ( pss.ComboList[0].fStartSecond, PlayerStageStats::PENDING_START );
	EXPECT_EQ( pss.GetComboAtStartOfStage(), 5 );
	pss.iCurCombo = 6;
	pss.UpdateComboList( 2, false );
	EXPECT_EQ( pss.ComboList[0].fStartSecond, 2 );
	EXPECT_EQ( pss.ComboList[0].cnt, 6 );
	pss.iCurCombo = 1;
	// A count that falls from 6 to 1 means a new combo, so a second entry starts at 4 s.
	pss.UpdateComboList( 4, false );
	pss.iCurCombo = 2;
	pss.UpdateComboList( 5, false );
	ASSERT_EQ( pss.ComboList.size(), 2u );
	EXPECT_EQ( pss.ComboList[1].fSizeSeconds, 1 );
	EXPECT_EQ( pss.GetMaxCombo().cnt, 6 );

	// A combo from 0 s added to one ending at the last second joins it.
	PlayerStageStats first, second;
	first.iCurCombo = 9;
	first.UpdateComboList( 50, false );
	first.iCurCombo = 10;
	first.UpdateComboList( 60, false );
	second.iCurCombo = 3;
	second.UpdateComboList( 0, false );
	second.iCurCombo = 4;
	second.UpdateComboList( 7, false );
	// The second stage is shifted by the first one's 60 s: 50 to 60 s with 10 notes meets 60 to 67
	// s with 4, giving one combo of 14 over 17 s.
	first.AddStats( second );
	ASSERT_EQ( first.ComboList.size(), 1u );
	EXPECT_EQ( first.ComboList[0].cnt, 14 );
	EXPECT_FLOAT_EQ( first.ComboList[0].fSizeSeconds, 17 );
	EXPECT_EQ( first.fLastSecond, 67 );
	EXPECT_EQ( first.iCurCombo, 14 );
}

TEST_F( StageStatsLua, MethodsAndChecks )
{
	StageStats ss;
	ss.m_player[PLAYER_1].iTapNoteScores[TNS_GREAT] = 4;
	ss.m_player[PLAYER_1].iTapNoteScoresOfSet[1][TNS_GREAT] = 2;
	ss.fGameplaySeconds = 12;
	lua_State *L = LUA->Get();
	LuaBinding<StageStats>::PushSelf( L, &ss );
	lua_setglobal( L, "ss" );
	LUA->Release( L );
	EXPECT_EQ( Eval( "return ss:GetGameplaySeconds()" ), "12" );
	// In these calls 6 stands for TNS_GREAT.
	EXPECT_EQ( Eval( "return ss:GetPlayerStageStats(PLAYER_1 or 0):GetTapNoteScores(6)" ), "4" );
	// The player number counts from 1, so 2 reads index 1 of the set. Number 3 reads as nil and
	// writing to it changes nothing, whereas a score out of range raises an error.
	EXPECT_EQ( Eval( "return ss:GetPlayerStageStats(0):GetTapNoteScoresForPlayer(2, 6)" ), "2" );
	EXPECT_EQ( Eval( "return ss:GetPlayerStageStats(0):GetTapNoteScoresForPlayer(3, 6)" ), "nil" );
	EXPECT_EQ( Eval( "return ss:GetPlayerStageStats(0):GetTapNoteScores(99)" ).find( "error:" ), 0u );
	EXPECT_EQ( Eval( "return ss:GetPlayerStageStats(0):GetHoldNoteScores(3)" ).find( "error:" ), 0u );
	EXPECT_EQ( Eval( "ss:GetPlayerStageStats(0):SetTapNoteScoresForPlayer(3, 6, 9) return ss:GetPlayerStageStats(0):GetTapNoteScoresForPlayer(2, 6)" ), "2" );
	EXPECT_EQ( Eval( "local p = ss:GetPlayerStageStats(0) p:SetScore(77) return p:GetScore()" ), "77" );
	EXPECT_EQ( Eval( "return #ss:GetPlayedSongs()" ), "0" );
	// Grades count from 0 in Lua: 0.94 reaches the 0.93 of tier 2, which is 1.
	EXPECT_EQ( Eval( "return GetGradeFromPercent(0.94)" ), "1" );
	EXPECT_EQ( Eval( "return ss:GetPlayerStageStats(0) == ss:GetPlayerStageStats(0)" ), "true" );
}
