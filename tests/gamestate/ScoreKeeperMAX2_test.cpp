/*
 * Pins down how ScoreKeeperMAX2 turns judgements into points, combos, dance points and bonuses in
 * a PlayerStageStats. Charts are written as strings, one letter for each step and its judgement,
 * with steps 48 rows apart. A keeper needs Load with the songs and then OnNextSong with the chart
 * before steps are judged; PlayStage plays a whole stage at once, while tests that look at values
 * along the way make those calls themselves.
 */
#include "core/global.h"
#include "ScoringTestSupport.h"
#include "core/RandomGenerator.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/ScoreKeeperServices.h"
#include <gtest/gtest.h>

namespace
{
struct ScoreMAX2: ScoringFixture, ::testing::Test
{
	PlayerStageStats m_Stats1;
	ScoreKeeperMAX2 m_Keeper{ &ps(), &m_Stats1 };
};

struct Case
{
	const char *szName;
	std::vector<std::string> asSongs;
	int iMeter, iStages;
	bool bFifth, bMarvelousTiming, bFailedEarlier;
	std::vector<int> aiPay;
	int iFinalBonus; // the point bonus paid at the last step; -1 when unpaid
	int iScore, iCurMaxScore;
};
}

TEST_F( ScoreMAX2, WorkedCases )
{
	// A song is worth 10000000 times meter times stages, shared among the steps in the ratio 1, 2,
	// 3 and so on, each share cut to a whole number. "MMM" at meter 7 splits 70000000 into
	// 11666666, 23333333 and 35000000, which sum to 69999999; the missing 1 is the point bonus at
	// the last step. P pays nine tenths, or the full value with marvelous timing off. G pays half,
	// and as the last step it loses the bonus, as in "MMG".
	const Case aCases[] = {
		{ "MMM", { "MMM" }, 7, 1, false, true, false, { 11666666, 23333333, 35000000 + 1 }, 1, 70000000, 70000000 },
		{ "MMMM", { "MMMM" }, 7, 1, false, true, false, { 7000000, 14000000, 21000000, 28000000 }, 0, 70000000, 70000000 },
		{ "MGM", { "MGM" }, 7, 1, false, true, false, { 11666666, 11666666, 35000000 + 1 }, 1, 58333333, 70000000 },
		{ "MMG", { "MMG" }, 7, 1, false, true, false, { 11666666, 23333333, 17500000 }, -1, 52499999, 69999999 },
		{ "PPP", { "PPP" }, 7, 1, false, true, false, { 10500000, 21000000, 31500000 + 1 }, 1, 63000001, 70000000 },
		{ "PPP timing off", { "PPP" }, 7, 1, false, false, false, { 11666666, 23333333, 35000000 + 1 }, 1, 70000000, 70000000 },
		{ "two stages", { "MMPGgMM" }, 9, 2, false, true, false,
			{ 6428571, 12857142, 17357142, 12857142, 0, 38571428, 45000000 + 3 }, 3, 133071428, 180000000 },
		{ "5TH", { "MMM" }, 7, 1, true, true, false, { 6666665, 13333330, 20000005 }, 1, 40000000, 40000000 },
		{ "failed earlier", { "PGP" }, 7, 1, false, true, true, { 10, 5, 10 }, -1, 25, 70000000 },
		// Rolls count among the steps: the value is paid, not more.
		{ "roll", { "MMMR" }, 7, 1, false, true, false, { 4666666, 9333333, 14000000, 18666666 + 23333333 + 2 }, 2, 70000000, 70000000 },
		{ "meter 12", { "MMM" }, 12, 1, false, true, false, { 16666666, 33333333, 50000000 + 1 }, 1, 100000000, 100000000 },
	};
	// In 5TH the worth is 5000000 times ( meter times stages + 1 ), here 40000000, and payments
	// are multiples of 5: 6666666, 13333333 and 20000001 lose 1, 3 and 1, and those 5 points come
	// back on the last step. The R of "roll" counts as two steps, so five steps share 70000000 in
	// fifteenths and the last letter pays 4/15 and 5/15 together.
	for( const Case &c: aCases )
	{
		SCOPED_TRACE( c.szName );
		m_Prefs.m_ScoringType.Set( c.bFifth ? PrefsManager::SCORING_5TH : PrefsManager::SCORING_MAX2 );
		m_Prefs.m_MarvelousTiming.Set( c.bMarvelousTiming ? PrefsManager::MARVELOUS_EVERYWHERE : PrefsManager::MARVELOUS_NEVER );
		PlayerStageStats pss;
		pss.bFailedEarlier = c.bFailedEarlier;
		ScoreKeeperMAX2 sk( &ps(), &pss );
		ScoredSong song( c.asSongs[0], c.iMeter, c.iStages );
		const std::vector<int> aiPay = PlayStage( sk, pss, { &song } );
		EXPECT_EQ( aiPay, c.aiPay );
		EXPECT_EQ( pss.iScore, c.iScore );
		EXPECT_EQ( pss.iCurMaxScore, c.iCurMaxScore );
		if( c.iFinalBonus >= 0 )
			EXPECT_EQ( sk.GetPointBonus(), c.iFinalBonus );
	}

	// The seven rows: combo and dance points; 5TH bonus points.
	PlayerStageStats pss;
	ScoreKeeperMAX2 sk( &ps(), &pss );
	ScoredSong song( "MMPGgMM", 9, 2 );
	std::vector<Song *> vSongs{ &song.m_Song };
	std::vector<Steps *> vSteps{ &song.m_Steps };
	m_Prefs.m_MarvelousTiming.Set( PrefsManager::MARVELOUS_EVERYWHERE );
	m_Prefs.m_ScoringType.Set( PrefsManager::SCORING_MAX2 );
	sk.Load( vSongs, vSteps, std::vector<AttackArray>( 1 ) );
	EXPECT_EQ( pss.iPossibleDancePoints, 21 );
	const NoteData nd = song.GetNoteData();
	sk.OnNextSong( 0, &song.m_Steps, &nd );
	std::vector<int> aiCombo;
	for( int i = 0; i < 7; ++i )
	{
		JudgeStep( sk, pss, song.m_sLetters[i], i * 48 );
		aiCombo.push_back( pss.iCurCombo );
	}
	EXPECT_EQ( aiCombo, std::vector<int>( { 1, 2, 3, 4, 4, 5, 6 } ) );
	// The possible 21 is seven steps at 3 points. The four M earn 12 of these 15; P, G and g bring
	// the other 3.
	EXPECT_EQ( pss.iActualDancePoints, 15 );
	EXPECT_EQ( pss.iCurPossibleDancePoints, 21 );

	m_Prefs.m_ScoringType.Set( PrefsManager::SCORING_5TH );
	PlayerStageStats fifth;
	ScoreKeeperMAX2 sk5( &ps(), &fifth );
	ScoredSong three( "MMM", 7 );
	PlayStage( sk5, fifth, { &three } );
	// 330 is 55 times ( 1 + 2 + 3 ), the combo after each step. The 1067 below agrees with 55
	// times ( 1 + 2 + 3 + 5 + 6 ) for M and P, plus 33 times 4 for the G.
	EXPECT_EQ( fifth.iBonus, 330 );
	PlayerStageStats fifth2;
	ScoreKeeperMAX2 sk52( &ps(), &fifth2 );
	ScoredSong seven( "MMPGgMM", 9, 2 );
	PlayStage( sk52, fifth2, { &seven } );
	EXPECT_EQ( fifth2.iBonus, 1067 );
	// The steps earn 1 + 2 + 2.7 + 2 + 0 + 6 + 7 = 20.7 of 28 shares; 95000000 * 20.7 / 28 is
	// about 70232143, kept to a multiple of 5.
	EXPECT_EQ( fifth2.iScore, 70232140 );
	EXPECT_EQ( fifth2.iCurMaxScore, 95000000 );

	// A meter of 0 scores as 1.
	m_Prefs.m_ScoringType.Set( PrefsManager::SCORING_MAX2 );
	PlayerStageStats low;
	ScoreKeeperMAX2 skLow( &ps(), &low );
	ScoredSong zero( "MMM", 0 );
	PlayStage( skLow, low, { &zero } );
	EXPECT_EQ( low.iScore, 10000000 );
}

TEST_F( ScoreMAX2, UnknownScoringTypeScoresAsMAX2 )
{
	// The loop builds two keepers with this type, yet one warning is expected: it is not repeated
	// for each keeper.
	m_Prefs.m_ScoringType.Set( (PrefsManager::ScoringType) 7 );
	for( int i = 0; i < 2; ++i )
	{
		PlayerStageStats pss;
		ScoreKeeperMAX2 sk( &ps(), &pss );
		ScoredSong song( "MMM", 7 );
		PlayStage( sk, pss, { &song } );
		EXPECT_EQ( pss.iScore, 70000000 );
	}
	EXPECT_EQ( m_Log.Count( "ScoringType 7 is unknown" ), 1 );
}

TEST_F( ScoreMAX2, Courses )
{
	m_pGS->m_PlayMode = PLAY_MODE_NONSTOP;
	for( int iSongs: { 4, 12 } )
	{
		SCOPED_TRACE( iSongs );
		std::vector<std::unique_ptr<ScoredSong>> apOwned;
		std::vector<ScoredSong *> apSongs;
		for( int i = 0; i < iSongs; ++i )
		{
			apOwned.emplace_back( new ScoredSong( "MMM", 5 ) );
			apSongs.push_back( apOwned.back().get() );
		}
		PlayerStageStats pss;
		ScoreKeeperMAX2 sk( &ps(), &pss );
		const std::vector<int> aiPay = PlayStage( sk, pss, apSongs );
		std::vector<int> aiSongPay;
		for( int i = 0; i < iSongs; ++i )
			aiSongPay.push_back( aiPay[i*3] + aiPay[i*3+1] + aiPay[i*3+2] );
		if( iSongs == 4 )
		{
			// A course is worth 100000000 whatever its meters, and four songs take 10, 20, 30 and
			// 40 percent. Twelve songs take equal shares, 100000000 / 12 cut to 8333333; the 4
			// points by which twelve such shares fall short go to the last song.
			EXPECT_EQ( aiSongPay, std::vector<int>( { 10000000, 20000000, 30000000, 40000000 } ) );
			EXPECT_EQ( pss.iMaxScore, 100000000 );
		}
		else
		{
			EXPECT_EQ( aiSongPay.front(), 8333333 );
			EXPECT_EQ( aiSongPay.back(), 8333333 + 4 );
		}
		EXPECT_EQ( pss.iScore, 100000000 );
		EXPECT_EQ( pss.iCurMaxScore, 100000000 );
	}

	// The song values run across the stage: 10, 30, 60 and 100 million.
	PlayerStageStats pss;
	ScoreKeeperMAX2 sk( &ps(), &pss );
	ScoredSong a( "M", 5 ), b( "M", 5 ), c( "M", 5 ), d( "M", 5 );
	std::vector<Song *> vSongs{ &a.m_Song, &b.m_Song, &c.m_Song, &d.m_Song };
	std::vector<Steps *> vSteps{ &a.m_Steps, &b.m_Steps, &c.m_Steps, &d.m_Steps };
	sk.Load( vSongs, vSteps, std::vector<AttackArray>( 4 ) );
	std::vector<int> aiMax;
	for( int i = 0; i < 4; ++i )
	{
		const NoteData nd = a.GetNoteData();
		sk.OnNextSong( i, vSteps[i], &nd );
		aiMax.push_back( pss.iMaxScore );
	}
	EXPECT_EQ( aiMax, std::vector<int>( { 10000000, 30000000, 60000000, 100000000 } ) );
}

TEST_F( ScoreMAX2, RandomChartsKeepTheirBounds )
{
	RandomGenerator rnd( 4242 );
	const char szLetters[] = "MPGgbxONRr";
	for( int iRun = 0; iRun < 60; ++iRun )
	{
		// The two conditions meet at runs 9, 21 and so on, so 5TH and courses are tried apart,
		// together and not at all.
		const bool bFifth = iRun % 3 == 0, bCourse = iRun % 4 == 1;
		m_Prefs.m_ScoringType.Set( bFifth ? PrefsManager::SCORING_5TH : PrefsManager::SCORING_MAX2 );
		m_pGS->m_PlayMode = bCourse ? PLAY_MODE_ONI : PLAY_MODE_REGULAR;
		const int iNumSongs = bCourse ? 1 + rnd( 5 ) : 1;
		std::vector<std::unique_ptr<ScoredSong>> apOwned, apPerfect;
		std::vector<ScoredSong *> apSongs, apAllMarvelous;
		for( int s = 0; s < iNumSongs; ++s )
		{
			std::string sJudged, sMarvelous;
			const int iLen = 1 + rnd( 40 );
			for( int i = 0; i < iLen; ++i )
			{
				const char c = szLetters[rnd( 10 )];
				sJudged += c;
				// The twin keeps the kind of step at each place: O and N become O, R and r become
				// R, the rest M. It is the same chart judged at its best.
				sMarvelous += ( c == 'O' || c == 'N' ) ? 'O' : ( c == 'R' || c == 'r' ) ? 'R' : 'M';
			}
			const int iMeter = rnd( 13 ), iStages = 1 + rnd( 3 );
			apOwned.emplace_back( new ScoredSong( sJudged, iMeter, iStages ) );
			apPerfect.emplace_back( new ScoredSong( sMarvelous, iMeter, iStages ) );
			apSongs.push_back( apOwned.back().get() );
			apAllMarvelous.push_back( apPerfect.back().get() );
		}
		PlayerStageStats judged, perfect;
		ScoreKeeperMAX2 sk( &ps(), &judged ), skPerfect( &ps(), &perfect );
		std::vector<Song *> vSongs;
		std::vector<Steps *> vSteps;
		for( ScoredSong *p: apSongs )
		{
			vSongs.push_back( &p->m_Song );
			vSteps.push_back( &p->m_Steps );
		}
		sk.Load( vSongs, vSteps, std::vector<AttackArray>( vSongs.size() ) );
		for( size_t s = 0; s < apSongs.size(); ++s )
		{
			const NoteData nd = apSongs[s]->GetNoteData();
			sk.OnNextSong( (int) s, vSteps[s], &nd );
			for( size_t i = 0; i < apSongs[s]->m_sLetters.size(); ++i )
			{
				JudgeStep( sk, judged, apSongs[s]->m_sLetters[i], (int) i * 48 );
				ASSERT_GE( judged.iScore, 0 );
				// 5TH scores move in fives, so they may stand up to 4 above a maximum that is not
				// a multiple of 5.
				ASSERT_LE( judged.iScore, judged.iCurMaxScore + ( bFifth ? 4 : 0 ) );
				if( bFifth )
					ASSERT_EQ( judged.iScore % 5, 0 );
			}
		}
		PlayStage( skPerfect, perfect, apAllMarvelous );
		// A course's song values are truncated shares, so its iMaxScore may
		// fall short; its score is the whole course's worth.
		EXPECT_EQ( perfect.iScore, bCourse ? 100000000 : perfect.iMaxScore ) << iRun;
		EXPECT_EQ( perfect.iScore, perfect.iCurMaxScore ) << iRun;
	}
}

namespace
{
// The hooks are free functions without access to a fixture, so the counts live here and the Combo
// constructor zeroes them for each test.
int g_iToastyMessages = 0, g_iToasties = 0;
void CountMessage( int sm ) { if( sm == 16 ) ++g_iToastyMessages; }
void CountToasty( PlayerNumber ) { ++g_iToasties; }

struct Combo: ScoreMAX2
{
	Combo()
	{
		g_iToastyMessages = g_iToasties = 0;
		ScoreKeeperServices::SetPostToTopScreenFn( CountMessage );
		ScoreKeeperServices::SetIncrementToastiesFn( CountToasty );
	}
	~Combo()
	{
		ScoreKeeperServices::SetPostToTopScreenFn( nullptr );
		ScoreKeeperServices::SetIncrementToastiesFn( nullptr );
	}
	void Start( ScoreKeeperMAX2 &sk, ScoredSong &song )
	{
		std::vector<Song *> vSongs{ &song.m_Song };
		std::vector<Steps *> vSteps{ &song.m_Steps };
		sk.Load( vSongs, vSteps, std::vector<AttackArray>( 1 ) );
		const NoteData nd = song.GetNoteData();
		sk.OnNextSong( 0, &song.m_Steps, &nd );
	}
};
}

TEST_F( Combo, JumpsMissesAndSets )
{
	ScoredSong song( std::string( 600, 'M' ), 5 );
	Start( m_Keeper, song );
	// Two taps in one row add 1 to the combo; with ComboIsPerRow at 0 the same row adds 2, as the
	// end of the test shows.
	m_Keeper.HandleTapRowScore( TNS_MARVELOUS, 2, 0 );
	EXPECT_EQ( m_Stats1.iCurCombo, 1 );
	m_Stats1.iCurMissCombo = 1;
	m_Keeper.HandleTapRowScore( TNS_MISS, 1, 48 );
	EXPECT_EQ( m_Stats1.iCurCombo, 0 );
	m_Stats1.iCurMissCombo = 0;

	// A 64th row is counted in set 2 as well; a 16th row is not.
	m_Keeper.HandleTapRowScore( TNS_GREAT, 1, 99 );
	m_Keeper.HandleTapRowScore( TNS_GREAT, 1, 108 );
	EXPECT_EQ( m_Stats1.iTapNoteScores[TNS_GREAT], 2 );
	EXPECT_EQ( m_Stats1.iTapNoteScoresOfSet[1][TNS_GREAT], 1 );
	// Unlike a tap, a hold is counted in one set alone: row 99 in set 2, row 96 in set 1.
	m_Keeper.HandleHoldScore( HNS_OK, TNS_MARVELOUS, 99 );
	m_Keeper.HandleHoldScore( HNS_OK, TNS_MARVELOUS, 96 );
	EXPECT_EQ( m_Stats1.iHoldNoteScoresOfSet[1][HNS_OK], 1 );
	EXPECT_EQ( m_Stats1.iHoldNoteScoresOfSet[0][HNS_OK], 1 );

	AddMetrics( "[Gameplay]\nComboIsPerRow=0\n" );
	PlayerStageStats pss;
	ScoreKeeperMAX2 sk( &ps(), &pss );
	Start( sk, song );
	sk.HandleTapRowScore( TNS_MARVELOUS, 2, 0 );
	EXPECT_EQ( pss.iCurCombo, 2 );
}

TEST_F( Combo, Toasty )
{
	ScoredSong song( std::string( 600, 'M' ), 5 );
	Start( m_Keeper, song );
	// A run of 250 rows judged perfect or better sets off the toasty, so 249 is one short.
	for( int i = 0; i < 249; ++i )
		m_Keeper.HandleTapRowScore( TNS_PERFECT, 1, i * 48 );
	EXPECT_EQ( g_iToastyMessages, 0 );
	m_Keeper.HandleTapRowScore( TNS_MARVELOUS, 2, 249 * 48 );
	EXPECT_EQ( g_iToastyMessages, 1 );
	EXPECT_EQ( g_iToasties, 1 );
	// The run goes on past 250 without a second message. The great below ends it, and 250 new rows
	// are needed for the next.
	for( int i = 0; i < 100; ++i )
		m_Keeper.HandleTapRowScore( TNS_MARVELOUS, 1, i * 48 );
	EXPECT_EQ( g_iToastyMessages, 1 );
	m_Keeper.HandleTapRowScore( TNS_GREAT, 1, 0 );
	for( int i = 0; i < 250; ++i )
		m_Keeper.HandleTapRowScore( TNS_MARVELOUS, 1, i * 48 );
	EXPECT_EQ( g_iToastyMessages, 2 );
	EXPECT_EQ( g_iToasties, 2 );

	// Under autoplay even 300 rows post nothing, so the count stays at 2.
	m_Prefs.m_iAutoPlay.Set( PC_AUTOPLAY );
	PlayerStageStats pss;
	ScoreKeeperMAX2 sk( &ps(), &pss );
	Start( sk, song );
	for( int i = 0; i < 300; ++i )
		sk.HandleTapRowScore( TNS_MARVELOUS, 1, i * 48 );
	EXPECT_EQ( g_iToastyMessages, 2 );
}

TEST_F( Combo, MercifulBeginnerMine )
{
	m_Prefs.m_bMercifulBeginner.Set( true );
	ScoredSong beginner( "MMM", 1, 1, DIFFICULTY_BEGINNER ), hard( "MMM", 1, 1, DIFFICULTY_HARD );
	Start( m_Keeper, beginner );
	// The mine is still counted, but on a beginner chart with this preference it costs no dance
	// points; the hard chart below loses 2.
	m_Keeper.HandleTapScore( TNS_HIT_MINE );
	EXPECT_EQ( m_Stats1.iActualDancePoints, 0 );
	EXPECT_EQ( m_Stats1.iTapNoteScores[TNS_HIT_MINE], 1 );
	Start( m_Keeper, hard );
	m_Keeper.HandleTapScore( TNS_HIT_MINE );
	EXPECT_EQ( m_Stats1.iActualDancePoints, -2 );
}
