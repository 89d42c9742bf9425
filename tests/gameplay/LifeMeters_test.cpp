/*
 * Checks the bar, battery, time and tug life meters against exact numbers. A test sets
 * preferences, song options or a course through the globals, loads a fresh meter, feeds it
 * judgments and compares the life it reports after them. Preferences and options go in before
 * Load, since a meter's start depends on them. Side effects are checked too: the exhausted flag in
 * the stage stats, the count of started sounds and the tug value shared through GAMESTATE.
 */
#include "LifeMeterTestSupport.h"
#include "charts/Steps.h"
#include "gameplay/CombinedLifeMeterTug.h"
#include "gameplay/LifeMeterBar.h"
#include "gameplay/LifeMeterBattery.h"
#include "gameplay/LifeMeterTime.h"
#include "songs/Course.h"
#include <cmath>

namespace
{
struct LifeMeters: LifeMeterFixture {};

// A judgment: a tap score, or a hold result when hns is set.
struct Judge { TapNoteScore tns; HoldNoteScore hns = HNS_NONE; };
// A hold result goes in with TNS_NONE as the score of its head, so these tests cover the hold
// alone. The tap score is used only when hns is HNS_NONE.
void Apply( LifeMeter &m, const Judge &j )
{
	if( j.hns != HNS_NONE )
		m.ChangeLife( j.hns, TNS_NONE );
	else
		m.ChangeLife( j.tns );
}
const Judge W1{ TNS_MARVELOUS }, W2{ TNS_PERFECT }, W3{ TNS_GREAT }, W4{ TNS_GOOD }, W5{ TNS_BOO }, MISS{ TNS_MISS },
	MINE{ TNS_HIT_MINE }, NG{ TNS_NONE, HNS_NG }, OK{ TNS_NONE, HNS_OK };
}

TEST_F( LifeMeters, BarFollowsTheDrainRules )
{
	struct Case
	{
		const char *szName;
		int iDrain;
		float fStart; // < 0: the meter's own start
		std::vector<Judge> aJudge;
		std::vector<float> aLife;
		bool bMerciful = true;
		int iProgressive = 0;
		bool bFailed = false;
	};
	// The expected values follow from a few steps. At difficulty 3 a Marvelous adds 0.008 * 3 =
	// 0.024. A Miss takes 0.08 / 3, which merciful drain scales from half at life 0 to whole at
	// life 1: at 0.5 that is 0.026667 * 0.75 = 0.02, at 0.48 it is 0.019733. From a full normal
	// bar the loss is at least 0.1 / 3. After one Miss four good steps add nothing and the fifth
	// does; after two it is the tenth. With progressive 2 the misses cost 0.08, 0.10 and 0.12,
	// each over 3.
	const std::vector<Case> aCases = {
		{ "Marvelous", SongOptions::DRAIN_NORMAL, -1, { W1 }, { 0.524f } },
		{ "HitMine", SongOptions::DRAIN_NORMAL, -1, { MINE }, { 0.46f } },
		{ "Miss", SongOptions::DRAIN_NORMAL, -1, { MISS }, { 0.48f } },
		{ "NG then OK", SongOptions::DRAIN_NORMAL, -1, { NG, OK }, { 0.48f, 0.48f } },
		{ "hot Miss", SongOptions::DRAIN_NORMAL, 1, { MISS }, { 0.966667f } },
		{ "hot Boo", SongOptions::DRAIN_NORMAL, 1, { W5 }, { 0.966667f } },
		{ "hot HitMine", SongOptions::DRAIN_NORMAL, 1, { MINE }, { 0.946667f } },
		{ "regain window", SongOptions::DRAIN_NORMAL, -1, { MISS, W2, W2, W2, W2, W2 }, { 0.48f, 0.48f, 0.48f, 0.48f, 0.48f, 0.504f } },
		{ "second Miss widens the window", SongOptions::DRAIN_NORMAL, -1,
			{ MISS, MISS, W1, W1, W1, W1, W1, W1, W1, W1, W1, W1 },
			{ 0.48f, 0.460267f, 0.460267f, 0.460267f, 0.460267f, 0.460267f, 0.460267f, 0.460267f, 0.460267f, 0.460267f, 0.460267f, 0.484267f } },
		{ "progressive", SongOptions::DRAIN_NORMAL, -1, { MISS, MISS, MISS }, { 0.473333f, 0.44f, 0.40f }, false, 2 },
		{ "sudden death", SongOptions::DRAIN_SUDDEN_DEATH, -1, { W3, W4, MISS }, { 1, 0, 0 } },
		{ "no recover", SongOptions::DRAIN_NO_RECOVER, -1, { W1, MISS, W1 }, { 1, 0.973333f, 0.973333f } },
		{ "failed", SongOptions::DRAIN_NORMAL, -1, { W1, MISS }, { 0.5f, 0.5f }, true, 0, true },
	};
	for( const Case &c: aCases )
	{
		SCOPED_TRACE( c.szName );
		// Each case starts from clean stats, because the exhausted flag checked at the end of the
		// loop lives there. bFailed goes in after the reset, or the reset would wipe it.
		STATSMAN->m_CurStageStats = StageStats();
		Stats().bFailed = c.bFailed;
		PREFSMAN->m_bMercifulDrain.Set( c.bMerciful );
		PREFSMAN->m_iProgressiveLifebar.Set( c.iProgressive );
		GAMESTATE->m_SongOptions.m_DrainType = c.iDrain;
		LifeMeterBar m;
		m.Load( PLAYER_1 );
		if( c.fStart >= 0 )
			m.SetLife( c.fStart );
		for( size_t i = 0; i < c.aJudge.size(); ++i )
		{
			Apply( m, c.aJudge[i] );
			EXPECT_NEAR( m.GetLife(), c.aLife[i], 1e-6 ) << "after judgment " << i;
		}
		EXPECT_EQ( Stats().bLifeExhausted, m.GetLife() <= 0 );
	}
}

TEST_F( LifeMeters, BarSetLifeClampsAndIgnoresNaN )
{
	LifeMeterBar m;
	m.Load( PLAYER_1 );
	m.SetLife( 1.5f );
	EXPECT_EQ( m.GetLife(), 1 );
	EXPECT_TRUE( m.IsHot() );
	// NaN leaves the life where it was. It is tried at 1 so that a fall to 0 would show.
	m.SetLife( NAN );
	EXPECT_EQ( m.GetLife(), 1 );
	m.SetLife( -0.2f );
	EXPECT_EQ( m.GetLife(), 0 );
	EXPECT_TRUE( m.IsFailing() );
	EXPECT_FALSE( Stats().bLifeExhausted ); // only ChangeLife sets it
	EXPECT_EQ( LifeMeter::HealthStateFrom( m.IsFailing(), m.IsHot(), m.IsInDanger() ), HEALTH_DEAD );
}

TEST_F( LifeMeters, NonstopLifebarNarrowsTheDifficulty )
{
	PREFSMAN->m_fLifeDifficultyScale.Set( 3.1f );
	struct Case { int c, t, p; float fDifficulty; };
	// The larger results are 3.1 less 0.2 a step: 13 steps leave 0.5, while { 2, 4, 10 } takes 2 *
	// 10 / 3 = 6 whole steps and leaves 1.9. Lower down the subtraction no longer holds: 15 steps
	// would leave 0.1, but 0.3 is expected, and past that the values shrink without reaching zero.
	for( const Case &c: std::vector<Case>{ { 1, 2, 13, 0.5f }, { 1, 2, 14, 0.3f }, { 1, 2, 15, 0.3f }, { 1, 2, 16, 0.25f },
		{ 1, 2, 22, 0.08f }, { 1, 2, 23, 0.04f }, { 2, 4, 10, 1.9f }, { 0, 1, 5, 2.1f } } )
	{
		LifeMeterBar m;
		m.Load( PLAYER_1 );
		m.UpdateNonstopLifebar( c.c, c.t, c.p );
		EXPECT_NEAR( m.GetLifeDifficulty(), c.fDifficulty, 1e-5 ) << c.c << "," << c.t << "," << c.p;
	}

	LifeMeterBar m;
	m.Load( PLAYER_1 );
	m.UpdateNonstopLifebar( 1, 2, 14 );
	// At difficulty 0.3 a gain is multiplied and a loss divided by it: 0.008 * 0.3 = 0.0024 up,
	// then 0.08 / 0.3 * 0.7512 = 0.20032 down, the last factor being the merciful scale at life
	// 0.5024.
	m.ChangeLife( TNS_MARVELOUS );
	EXPECT_NEAR( m.GetLife(), 0.5024f, 1e-6 );
	m.ChangeLife( TNS_MISS );
	EXPECT_NEAR( m.GetLife(), 0.30208f, 1e-6 );

	PREFSMAN->m_iProgressiveLifebar.Set( 3 );
	LifeMeterBar extra;
	extra.Load( PLAYER_1 );
	// Stages count from 0, so this index is one past the last regular stage. There the same call
	// gives difficulty 1 and no progressive level, although the preference asks for level 3.
	GAMESTATE->m_iCurrentStageIndex = PREFSMAN->m_iSongsPerPlay;
	extra.UpdateNonstopLifebar( 1, 2, 14 );
	EXPECT_EQ( extra.GetLifeDifficulty(), 1.0f );
	EXPECT_EQ( extra.GetProgressiveLevel(), 0 );
}

TEST_F( LifeMeters, BarWithoutDifficultyPlaysAtOne )
{
	// A scale of 0 is played as 1, so two Marvelous steps add 2 * 0.008.
	PREFSMAN->m_fLifeDifficultyScale.Set( 0 );
	LifeMeterBar m;
	m.Load( PLAYER_1 );
	m.ChangeLife( TNS_MARVELOUS );
	m.ChangeLife( TNS_MARVELOUS );
	EXPECT_NEAR( m.GetLife(), 0.516f, 1e-6 );
}

TEST_F( LifeMeters, BarGlowAndPassingLayer )
{
	LifeMeterBar m;
	m.Load( PLAYER_1 );
	m.SetLife( 0.2f );
	m.Update( 1 / 16.f );
	EXPECT_TRUE( m.IsInDanger() );
	EXPECT_EQ( m.GetDangerGlow().GetDiffuse().a, 1 );
	// The life is still 0.2 here: the glow goes out because of the player's health state, not
	// because the bar recovered.
	GAMESTATE->m_pPlayerState[PLAYER_1]->m_HealthState = HEALTH_DEAD;
	m.Update( 1 / 16.f );
	EXPECT_EQ( m.GetDangerGlow().GetDiffuse().a, 0 );

	GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions.m_fPassmark = 0.5f;
	m.SetLife( 0.6f );
	// The layer fades in at 2 a second: two updates of 1/8 s bring it to 0.5 and the next two to
	// 1.
	for( int i = 0; i < 2; ++i )
		m.Update( 1 / 8.f );
	EXPECT_FLOAT_EQ( m.GetPassingAlpha(), 0.5f );
	for( int i = 0; i < 2; ++i )
		m.Update( 1 / 8.f );
	EXPECT_FLOAT_EQ( m.GetPassingAlpha(), 1 );

	// A passmark of 0 means there is none, so even a full bar does not count as past it.
	GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions.m_fPassmark = 0;
	LifeMeterBar never;
	never.Load( PLAYER_1 );
	never.SetLife( 1 );
	never.Update( 1 );
	EXPECT_FALSE( never.IsPastPassmark() );
	EXPECT_EQ( never.GetPassingAlpha(), 0 );
	EXPECT_EQ( never.GetHotAlpha(), 1 );
}

TEST_F( LifeMeters, BatteryCountsLives )
{
	GAMESTATE->m_SongOptions.m_iBatteryLives = 4;
	LifeMeterBattery m;
	m.Load( PLAYER_1 );
	EXPECT_TRUE( m.ShowsBattery() );
	for( int i = 0; i < 3; ++i )
		m.ChangeLife( TNS_MISS );
	EXPECT_EQ( m.GetLivesLeft(), 1 );
	EXPECT_EQ( m.GetLife(), 0.25f );
	// Long enough for the blink to end. The frame shown is then the number of lives less one.
	m.Update( 1.3f );
	EXPECT_EQ( m.GetBatteryFrame(), 0 );
	EXPECT_EQ( m_Sound->Count( "start" ), 3 );
	m.ChangeLife( TNS_MISS );
	EXPECT_TRUE( Stats().bLifeExhausted );
	EXPECT_TRUE( m.IsFailing() );
	// With no lives left a Miss neither takes the count below 0 nor starts another sound.
	m.ChangeLife( TNS_MISS );
	EXPECT_EQ( m.GetLivesLeft(), 0 );
	EXPECT_EQ( m_Sound->Count( "start" ), 4 );
	m.OnSongEnded();
	EXPECT_EQ( m.GetLivesLeft(), 0 ); // exhausted: no gain
}

TEST_F( LifeMeters, BatteryJudgmentsAndBlink )
{
	GAMESTATE->m_SongOptions.m_iBatteryLives = 4;
	LifeMeterBattery m;
	m.Load( PLAYER_1 );
	for( const Judge &j: { OK, W3, W2, W1 } )
		Apply( m, j );
	EXPECT_EQ( m.GetLivesLeft(), 4 );
	Apply( m, NG );
	EXPECT_EQ( m.GetLivesLeft(), 3 );
	// Shown count alternates 3 / 4 every 1/15 s while the blink lasts;
	// half a step first keeps the samples off the bin edges.
	m.Update( 1 / 30.f );
	std::vector<int> aFrames;
	for( int i = 0; i < 20; ++i )
	{
		m.Update( 1 / 15.f );
		aFrames.push_back( m.GetBatteryFrame() );
	}
	// Frames are the shown count less one, so 4 and 3 lives are frames 3 and 2. Sample 16 falls at
	// 1.1 s, still blinking; sample 20 at 1.37 s has settled on the three lives left.
	for( int i = 0; i < 16; ++i )
		EXPECT_EQ( aFrames[i], i % 2 == 0 ? 3 : 2 ) << i;
	EXPECT_EQ( aFrames[19], 2 );
}

TEST_F( LifeMeters, BatteryTextAndSongEnd )
{
	GAMESTATE->m_SongOptions.m_iBatteryLives = 6;
	{
		LifeMeterBattery m;
		m.Load( PLAYER_1 );
		// The text counts the lives beyond the one in play, and the frame stops at 3, the last of
		// the sheet's four.
		EXPECT_EQ( m.GetLivesText(), "x5" );
		EXPECT_EQ( m.GetBatteryFrame(), 3 );
	}
	GAMESTATE->m_SongOptions.m_iBatteryLives = 4;
	Steps steps;
	steps.SetMeter( 9 );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( &steps );
	struct Case { int iMeter, iLives, iAfter; };
	// A song of meter 9 gives two lives and one of meter 7 gives one, but not beyond the 4 the
	// battery began with: 3 lives become 4, not 5. Either way one sound starts.
	for( const Case &c: std::vector<Case>{ { 9, 2, 4 }, { 9, 3, 4 }, { 7, 2, 3 } } )
	{
		steps.SetMeter( c.iMeter );
		LifeMeterBattery m;
		m.Load( PLAYER_1 );
		EXPECT_EQ( m.GetLivesText(), "" );
		m.SetLife( c.iLives );
		const int iStarts = m_Sound->Count( "start" );
		m.OnSongEnded();
		EXPECT_EQ( m.GetLivesLeft(), c.iAfter ) << c.iMeter << " " << c.iLives;
		EXPECT_EQ( m_Sound->Count( "start" ), iStarts + 1 );
	}
	// steps is a local, so the global must let go of it before the test returns.
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( nullptr );

	LifeMeterBattery m;
	m.Load( PLAYER_1 );
	for( float f: { 2.5f, NAN, 1e20f } )
		m.SetLife( f );
	// The last value fed was 1e20, which is held at the largest int. Unlike the bar, the battery
	// takes NaN as 0.
	EXPECT_EQ( m.GetLivesLeft(), INT_MAX );
	m.SetLife( NAN );
	EXPECT_EQ( m.GetLivesLeft(), 0 );
	m.ForceFail();
	EXPECT_TRUE( m.IsFailing() );

	GAMESTATE->m_SongOptions.m_iBatteryLives = 0;
	LifeMeterBattery none;
	none.Load( PLAYER_1 );
	// Lives over total would be 0 / 0 here; the meter answers full instead.
	EXPECT_EQ( none.GetLife(), 1.0f );
	// A disabled player's meter shows only the frame.
	LifeMeterBattery p2;
	p2.Load( PLAYER_2 );
	EXPECT_FALSE( p2.ShowsBattery() );
}

TEST_F( LifeMeters, TimeMeterRunsOnTheCourseClock )
{
	Course course;
	course.m_vEntries.resize( 2 );
	course.m_vEntries[0].m_fGainSeconds = 60;
	course.m_vEntries[1].m_fGainSeconds = 30;
	GAMESTATE->m_pCurCourse.Set( &course );
	// With one song played, loading gives the first entry's 60 seconds; with two, the second
	// entry's 30. Life is the share of the course's 90 seconds: 60 / 90 = 0.6667, and 56 / 90 =
	// 0.6222 after a Miss takes 4. Only the second load starts a sound.
	Stats().iSongsPlayed = 1;
	LifeMeterTime m;
	m.Load( PLAYER_1 );
	m.OnLoadSong();
	EXPECT_NEAR( m.GetLife(), 0.6667f, 1e-4 );
	EXPECT_EQ( m_Sound->Count( "start" ), 0 );
	m.ChangeLife( TNS_MISS );
	EXPECT_FLOAT_EQ( m.GetLifeSeconds(), 56 );
	EXPECT_NEAR( m.GetLife(), 0.6222f, 1e-4 );
	m.ChangeLife( TNS_MARVELOUS );
	EXPECT_FLOAT_EQ( m.GetLifeSeconds(), 56.1f );
	m.ChangeLife( TNS_PERFECT );
	m.ChangeLife( HNS_OK, TNS_NONE );
	EXPECT_FLOAT_EQ( m.GetLifeSeconds(), 56.1f );
	// SetLife has no effect on this meter; its seconds come from loads and judgments.
	m.SetLife( 0 );
	EXPECT_FLOAT_EQ( m.GetLifeSeconds(), 56.1f );

	Stats().iSongsPlayed = 2;
	m.OnLoadSong();
	EXPECT_FLOAT_EQ( m.GetLifeSeconds(), 86.1f );
	EXPECT_EQ( m_Sound->Count( "start" ), 1 );

	// The clock alone runs the stock out: failing in that very update.
	STATSMAN->m_CurStageStats.fGameplaySeconds = 87;
	m.Update( 1 / 60.f );
	EXPECT_TRUE( m.IsFailing() );
	EXPECT_EQ( Stats().fLifeRemainingSeconds, 0 );
	GAMESTATE->m_pCurCourse.Set( nullptr );
}

TEST_F( LifeMeters, TimeMeterForceFailAndNoCourse )
{
	LifeMeterTime m;
	m.Load( PLAYER_1 );
	m.OnLoadSong();
	EXPECT_EQ( m.GetLifeSeconds(), 0 );
	m.Update( 1 ); // no song gave seconds yet: not failed
	EXPECT_FALSE( m.IsFailing() );
	m.ForceFail();
	EXPECT_TRUE( m.IsFailing() );
	EXPECT_EQ( m.GetLifeSeconds(), -100 );
}

TEST_F( LifeMeters, TugPushesTheSharedValue )
{
	GAMESTATE->m_PlayMode = PLAY_MODE_BATTLE;
	CombinedLifeMeterTug m;
	GAMESTATE->m_fTugLifePercentP1 = 0.5f;
	m.ChangeLife( PLAYER_1, TNS_MARVELOUS );
	m.Update( 0 );
	EXPECT_FLOAT_EQ( GAMESTATE->m_fTugLifePercentP1, 0.51f );
	EXPECT_NEAR( m.GetSeparator().GetX(), 4, 1e-4 );
	// P2's loss is P1's gain. P2 holds 0.49, and a loss shrinks with the loser's share, from whole
	// at 1 down to a fifth at 0: 0.02 * ( 0.2 + 0.8 * 0.49 ) = 0.01184.
	m.ChangeLife( PLAYER_2, TNS_MISS );
	EXPECT_NEAR( GAMESTATE->m_fTugLifePercentP1, 0.52184f, 1e-6 );

	// The shared value may leave the range 0 to 1; only the drawing is clamped. Unclamped, 1.16
	// would put the separator at 0.66 * 400 = 264 rather than at the meter's edge, 200.
	GAMESTATE->m_fTugLifePercentP1 = 1.2f;
	m.ChangeLife( PLAYER_1, TNS_HIT_MINE );
	m.Update( 0 );
	EXPECT_FLOAT_EQ( GAMESTATE->m_fTugLifePercentP1, 1.16f );
	EXPECT_FLOAT_EQ( m.GetStream( PLAYER_1 ).GetStream()->DestTweenState().crop[2], 0 );
	EXPECT_FLOAT_EQ( m.GetStream( PLAYER_2 ).GetStream()->DestTweenState().crop[2], 1 );
	EXPECT_FLOAT_EQ( m.GetSeparator().GetX(), 200 );

	GAMESTATE->m_fTugLifePercentP1 = -0.1f;
	m.ChangeLife( PLAYER_1, TNS_MISS );
	EXPECT_FLOAT_EQ( GAMESTATE->m_fTugLifePercentP1, -0.104f );
	for( PlayerNumber pn: { PLAYER_1, PLAYER_2 } )
		EXPECT_FALSE( m.IsFailing( pn ) || m.IsHot( pn ) || m.IsInDanger( pn ) );
}
