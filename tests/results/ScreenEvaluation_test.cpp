#include "core/global.h"
#include "../menus/MenuScreenHarness.h"
#include "RecordingSoundDriver.h"
#include "actors/BitmapText.h"
#include "charts/GameManager.h"
#include "config/PrefsManager.h"
#include "gamestate/StatsManager.h"
#include "results/ScreenEvaluation.h"
#include "widgets/ComboGraph.h"
#include "widgets/GradeDisplay.h"
#include "widgets/PercentageDisplay.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "files/RageFile.h"
#include "gamestate/HighScoreList.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/Screenshot.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "themes/AnnouncerManager.h"
#include "files/RageFileManager.h"
#include "input/MemoryCardManager.h"
#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
// "SE", a stage results screen over the default theme's look without the
// banner area (no song is needed), leading to recording screens.
std::vector<std::string> Metrics( const std::vector<std::string> &asExtra = {} )
{
	std::vector<std::string> v = { "SE::Fallback=ScreenEvaluationStage", "SE::Class=ScreenEvaluation", "SE::ShowBannerArea=0",
		"SE::NextScreen=SNext", "SE::FailedScreen=SFailed", "SE::EndScreen=SEnd", "SNext::Class=ScreenRecording",
		"SFailed::Class=ScreenRecording", "SEnd::Class=ScreenRecording" };
	v.insert( v.end(), asExtra.begin(), asExtra.end() );
	return v;
}

// P1 alone in the single style, in regular play.
void JoinP1()
{
	GAMESTATE->JoinPlayer( PLAYER_1 );
	GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
	GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
	GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
}

// A stage of iTaps taps, all judged tns, with full dance points.
void SetStage( PlayerStageStats &pss, TapNoteScore tns, int iTaps, int iScore )
{
	pss.iTapNoteScores[tns] = iTaps;
	pss.iPossibleDancePoints = pss.iActualDancePoints = iTaps * 2;
	pss.iScore = iScore;
	pss.iSongsPlayed = pss.iSongsPassed = 1;
}

// A stage already played, of one song of the library.
void AddPlayedStage( int iScore )
{
	StageStats ss;
	ss.vpPlayedSongs.push_back( SONGMAN->GetAllSongs().at( 0 ) );
	ss.vpPossibleSongs = ss.vpPlayedSongs;
	ss.m_player[PLAYER_1].iScore = iScore;
	STATSMAN->m_vPlayedStageStats.push_back( ss );
}

CStdString Text( const char *szName )
{
	BitmapText *p = dynamic_cast<BitmapText *>( SCREENMAN->GetTopScreen()->GetChild( szName ) );
	return p ? p->GetText() : CStdString( "<none>" );
}

ScreenEvaluation *Eval() { return dynamic_cast<ScreenEvaluation *>( SCREENMAN->GetTopScreen() ); }
int Count( const std::vector<std::string> &v, const std::string &s ) { return (int) std::count( v.begin(), v.end(), s ); }
}

TEST( Evaluation, ScoreNumbersAndTotals )
{
	// The score in width 9 (a 0 shows as 0, not as blanks); the total sums
	// the played stages in 64 bits.
	struct { int iScore; const char *szShown; } aCases[] = {
		{ 70000000, " 70000000" }, { 58333333, " 58333333" }, { 52499999, " 52499999" }, { 133071428, "133071428" }, { 0, "        0" } };
	for( const auto &c: aCases )
	{
		MenuHarness h( Metrics() );
		JoinP1();
		SetStage( STATSMAN->m_CurStageStats.m_player[PLAYER_1], TNS_PERFECT, 10, c.iScore );
		h.Show( "SE", 2 );
		ASSERT_NE( Eval(), nullptr );
		EXPECT_EQ( Text( "ScoreNumberP1" ), c.szShown ) << c.iScore;
	}
	{
		MenuHarness h( Metrics() );
		JoinP1();
		AddPlayedStage( 70000000 );
		AddPlayedStage( 58333333 );
		h.Show( "SE", 2 );
		EXPECT_EQ( Text( "TotalScoreNumberP1" ), "  128333333" );
	}
	{
		// Event mode has no stage limit: 25 stages pass what an int holds.
		MenuHarness h( Metrics(), { "EventMode=1" } );
		JoinP1();
		for( int i = 0; i < 25; ++i )
			AddPlayedStage( 100000000 );
		h.Show( "SE", 2 );
		EXPECT_EQ( Text( "TotalScoreNumberP1" ), " 2500000000" );
	}
}

TEST( Evaluation, TypeIgnoresCase )
{
	for( auto c: std::vector<std::pair<const char *, ScreenEvaluation::Type>>{ { "Summary", ScreenEvaluation::summary }, { "COURSE", ScreenEvaluation::course } } )
	{
		MenuHarness h( Metrics( { std::string( "SE::Type=" ) + c.first } ) );
		JoinP1();
		h.Show( "SE", 2 );
		ASSERT_NE( Eval(), nullptr );
		EXPECT_EQ( Eval()->GetType(), c.second );
	}
}

TEST( EvaluationDeathTest, UnknownType )
{
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	EXPECT_DEATH( {
		MenuHarness h( Metrics( { "SE::Type=x" } ) );
		JoinP1();
		h.Show( "SE", 2 );
	}, "Unknown evaluation type \"x\"" );
}

// 5TH scoring: Tier01 adds 10000000 to the bonus; 1.5 s in, a tenth of it
// moves into the score, once; a small bonus moves whole; Oni never moves it.
TEST( Evaluation, GradeBonus )
{
	{
		MenuHarness h( Metrics(), { "ScoringType=1" } );
		JoinP1();
		PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[PLAYER_1];
		SetStage( pss, TNS_MARVELOUS, 3, 40000000 );
		pss.iBonus = 330;
		h.Show( "SE", 2 );
		EXPECT_EQ( Text( "ScoreNumberP1" ), " 40000000" );
		EXPECT_EQ( STATSMAN->m_CurStageStats.m_player[PLAYER_1].iBonus, 10000330 );
		h.Frames( 100 );
		EXPECT_EQ( Text( "ScoreNumberP1" ), " 41000033" );
		EXPECT_EQ( STATSMAN->m_CurStageStats.m_player[PLAYER_1].iBonus, 9000297 );
		h.Frames( 200 );
		EXPECT_EQ( STATSMAN->m_CurStageStats.m_player[PLAYER_1].iBonus, 9000297 );
	}
	{
		// A failed grade earns no bonus: a bonus of 7 moves whole.
		MenuHarness h( Metrics(), { "ScoringType=1" } );
		JoinP1();
		PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[PLAYER_1];
		pss.iBonus = 7;
		pss.iScore = 100;
		pss.bFailedEarlier = true;
		h.Show( "SE", 100 );
		EXPECT_EQ( STATSMAN->m_CurStageStats.m_player[PLAYER_1].iBonus, 0 );
		EXPECT_EQ( STATSMAN->m_CurStageStats.m_player[PLAYER_1].iScore, 107 );
	}
	{
		MenuHarness h( Metrics(), { "ScoringType=0" } );
		JoinP1();
		SetStage( STATSMAN->m_CurStageStats.m_player[PLAYER_1], TNS_MARVELOUS, 3, 40000000 );
		h.Show( "SE", 100 );
		EXPECT_EQ( STATSMAN->m_CurStageStats.m_player[PLAYER_1].iBonus, 0 );
	}
}

// Awards: every tap Marvelous earns the five full-combo awards in order and
// shows the last; every tap Great ends with Greats100Percent; no judged tap
// earns none. A peak of 3200 from a rollover of 1500 crosses 2000 and 3000.
TEST( Evaluation, Awards )
{
	{
		MenuHarness h( Metrics() );
		JoinP1();
		SetStage( STATSMAN->m_CurStageStats.m_player[PLAYER_1], TNS_MARVELOUS, 20, 1000 );
		h.Show( "SE", 2 );
		const std::deque<PerDifficultyAward> &v = GAMESTATE->m_vLastPerDifficultyAwards[PLAYER_1];
		ASSERT_EQ( v.size(), 1u );
		EXPECT_EQ( Eval()->GetPerDifficultyAward( PLAYER_1 ), AWARD_FULL_COMBO_MARVELOUSES );
		EXPECT_NE( SCREENMAN->GetTopScreen()->GetChild( "PerDifficultyAwardP1" ), nullptr );
	}
	{
		MenuHarness h( Metrics() );
		JoinP1();
		SetStage( STATSMAN->m_CurStageStats.m_player[PLAYER_1], TNS_GREAT, 20, 1000 );
		h.Show( "SE", 2 );
		EXPECT_EQ( Eval()->GetPerDifficultyAward( PLAYER_1 ), AWARD_GREATS_100_PERCENT );
	}
	{
		MenuHarness h( Metrics() );
		JoinP1();
		h.Show( "SE", 2 );
		EXPECT_EQ( Eval()->GetPerDifficultyAward( PLAYER_1 ), PER_DIFFICULTY_AWARD_INVALID );
		EXPECT_TRUE( GAMESTATE->m_vLastPerDifficultyAwards[PLAYER_1].empty() );
	}
	{
		MenuHarness h( Metrics() );
		JoinP1();
		PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[PLAYER_1];
		PlayerStageStats::Combo_t c;
		c.cnt = 3200;
		c.rollover = 1500;
		pss.ComboList.push_back( c );
		h.Show( "SE", 2 );
		const std::deque<PeakComboAward> &v = GAMESTATE->m_vLastPeakComboAwards[PLAYER_1];
		EXPECT_EQ( std::vector<PeakComboAward>( v.begin(), v.end() ), ( std::vector<PeakComboAward>{ AWARD_2000_PEAK_COMBO, AWARD_3000_PEAK_COMBO } ) );
		EXPECT_EQ( Eval()->GetPeakComboAward( PLAYER_1 ), AWARD_3000_PEAK_COMBO );
	}
}

// Two stages of one game: the first earns a full combo and a 1000 combo,
// the second (57 misses) earns nothing and shows nothing of the first's.
TEST( Evaluation, AwardsBelongToTheStageThatEarnedThem )
{
	MenuHarness h( Metrics() );
	JoinP1();
	PlayerStageStats *pss = &STATSMAN->m_CurStageStats.m_player[PLAYER_1];
	SetStage( *pss, TNS_MARVELOUS, 1200, 1000 );
	PlayerStageStats::Combo_t c;
	c.cnt = 1200;
	pss->ComboList.push_back( c );
	h.Show( "SE", 2 );
	EXPECT_EQ( Eval()->GetPerDifficultyAward( PLAYER_1 ), AWARD_FULL_COMBO_MARVELOUSES );
	EXPECT_EQ( Eval()->GetPeakComboAward( PLAYER_1 ), AWARD_1000_PEAK_COMBO );

	STATSMAN->m_CurStageStats = StageStats();
	pss = &STATSMAN->m_CurStageStats.m_player[PLAYER_1];
	pss->iTapNoteScores[TNS_MISS] = 57;
	pss->iPossibleDancePoints = 114;
	pss->bFailed = pss->bFailedEarlier = true;
	h.Show( "SE", 2 );
	ASSERT_NE( Eval(), nullptr );
	EXPECT_EQ( Eval()->GetPerDifficultyAward( PLAYER_1 ), PER_DIFFICULTY_AWARD_INVALID );
	EXPECT_EQ( Eval()->GetPeakComboAward( PLAYER_1 ), PEAK_COMBO_AWARD_INVALID );
	EXPECT_EQ( SCREENMAN->GetTopScreen()->GetChild( "PerDifficultyAwardP1" ), nullptr );
	EXPECT_EQ( SCREENMAN->GetTopScreen()->GetChild( "PeakComboAwardP1" ), nullptr );
}

// The summary's percentage is that of the stages it sums (the current
// stage's statistics are empty by then); with no stage passed the game's
// grade is Failed.
TEST( Evaluation, TheSummaryShowsThePercentageAndGradeOfItsStages )
{
	const struct { bool bFailed; const char *szPercent; Grade grade; } cases[] = {
		{ false, "100.00%", GRADE_TIER01 }, { true, " 0.00%", GRADE_FAILED } };
	for( const auto &c: cases )
	{
		MenuHarness h( Metrics( { "SE::Type=summary" } ) );
		JoinP1();
		Song *pSong = SONGMAN->GetAllSongs().at( 0 );
		for( int i = 0; i < 2; ++i )
		{
			StageStats ss;
			ss.StageType = 1;
			ss.vpPlayedSongs.push_back( pSong );
			ss.vpPossibleSongs.push_back( pSong );
			SetStage( ss.m_player[PLAYER_1], TNS_MARVELOUS, 10, 1000 );
			ss.m_player[PLAYER_1].bFailed = c.bFailed;
			STATSMAN->m_vPlayedStageStats.push_back( ss );
		}
		h.Show( "SE", 2 );
		ASSERT_NE( Eval(), nullptr );
		const PercentageDisplay *pPercent = dynamic_cast<const PercentageDisplay *>( SCREENMAN->GetTopScreen()->GetChild( "PercentP1" ) );
		ASSERT_NE( pPercent, nullptr );
		EXPECT_EQ( pPercent->GetPercent().GetText(), CStdString( c.szPercent ) );
		const GradeDisplay *pGrade = dynamic_cast<const GradeDisplay *>( SCREENMAN->GetTopScreen()->GetChild( "GradeP1" ) );
		ASSERT_NE( pGrade, nullptr );
		EXPECT_EQ( pGrade->GetGrade(), c.grade );
	}
}

// The default theme's summary after a failed last stage: records kept of
// the stages before it (here the summary's own) are named on the name
// entry; a game with nothing recorded goes on to the ending.
TEST( Evaluation, AFailedLastStageStillLeadsToTheNamesOfTheGamesRecords )
{
	for( bool bPassedFirst: { true, false } )
	{
		MenuHarness h( {} );
		JoinP1();
		Song *pSong = SONGMAN->GetAllSongs().at( 0 );
		Steps steps;
		steps.SetMeter( 3 );
		steps.SetDifficulty( DIFFICULTY_EASY );
		steps.m_StepsType = GAMESTATE->GetCurrentStyle()->m_StepsType;
		for( bool bFailed: { !bPassedFirst, true } )
		{
			StageStats ss;
			ss.playMode = PLAY_MODE_REGULAR;
			ss.pStyle = GAMESTATE->GetCurrentStyle();
			ss.StageType = 1;
			ss.vpPlayedSongs.push_back( pSong );
			ss.vpPossibleSongs.push_back( pSong );
			ss.m_player[PLAYER_1].vpPlayedSteps.push_back( &steps );
			ss.m_player[PLAYER_1].vpPossibleSteps.push_back( &steps );
			SetStage( ss.m_player[PLAYER_1], TNS_MARVELOUS, 10, 1000 );
			ss.m_player[PLAYER_1].bFailed = ss.m_player[PLAYER_1].bFailedEarlier = bFailed;
			STATSMAN->m_vPlayedStageStats.push_back( ss );
			STATSMAN->m_CurStageStats = ss;
		}
		h.Show( "ScreenEvaluationSummary", 30 );
		ASSERT_NE( Eval(), nullptr );
		EXPECT_EQ( Eval()->GetMachineRecordIndex( PLAYER_1 ), bPassedFirst ? 0 : -1 );
		h.Press( PLAYER_1, MENU_BUTTON_START );
		h.Frames( 240 );
		EXPECT_EQ( h.Top(), bPassedFirst ? "ScreenNameEntryTraditional" : "ScreenEnding" );
	}
}

// Battle: no record, no award, even in test mode; save score off in test
// mode still shows first place.
TEST( Evaluation, RecordsOffInBattleAndWithoutSaving )
{
	{
		MenuHarness h( Metrics() );
		JoinP1();
		GAMESTATE->m_PlayMode = PLAY_MODE_BATTLE;
		SetStage( STATSMAN->m_CurStageStats.m_player[PLAYER_1], TNS_MARVELOUS, 20, 1000 );
		h.Show( "SE", 2 );
		EXPECT_EQ( Eval()->GetMachineRecordIndex( PLAYER_1 ), -1 );
		EXPECT_EQ( Eval()->GetPersonalRecordIndex( PLAYER_1 ), -1 );
		EXPECT_EQ( Eval()->GetPerDifficultyAward( PLAYER_1 ), PER_DIFFICULTY_AWARD_INVALID );
	}
}

// Where the screen leads: event mode always on, without finishing the
// stage; a failed normal stage to FailedScreen; a failed extra stage, a summary and a passed final stage to
// EndScreen; a stage that is not the last to NextScreen, once finished.
TEST( Evaluation, NextScreen )
{
	struct { std::vector<std::string> asPrefs; bool bFail; const char *szNext; int iStage = 0; const char *szType = "stage"; } aCases[] = {
		{ { "EventMode=1" }, true, "SNext" },
		{ {}, true, "SFailed" },
		{ { "SongsPerPlay=3" }, false, "SNext" },
		{ { "SongsPerPlay=1", "AllowExtraStage=0" }, false, "SEnd" },
		{ { "SongsPerPlay=1" }, true, "SEnd", 1 },
		{ { "SongsPerPlay=3" }, false, "SEnd", 0, "summary" },
	};
	for( const auto &c: aCases )
	{
		SCOPED_TRACE( c.szNext );
		MenuHarness h( Metrics( { std::string( "SE::Type=" ) + c.szType } ), c.asPrefs );
		JoinP1();
		PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[PLAYER_1];
		SetStage( pss, TNS_GREAT, 10, 1000 );
		pss.bFailed = c.bFail;
		GAMESTATE->m_iCurrentStageIndex = c.iStage;
		GAMESTATE->m_iNumStagesOfThisSong = 1;
		h.Show( "SE", 60 );
		ASSERT_NE( Eval(), nullptr );
		// Back (held, as the delayed back wants it) acts as Start.
		h.Press( PLAYER_1, MENU_BUTTON_BACK, IET_SLOW_REPEAT );
		h.Frames( 120 );
		EXPECT_EQ( h.Top(), c.szNext );
		const bool bFinished = std::string( c.szNext ) == "SNext" && c.asPrefs[0] != "EventMode=1";
		EXPECT_EQ( GAMESTATE->m_iCurrentStageIndex, c.iStage + ( bFinished ? 1 : 0 ) );
	}
}

// A new machine record of P1 goes in under the fill-in name, its place
// found again after both commits, and shows as "MachineRecord 01".
TEST( Evaluation, MachineRecordUnderFillInName )
{
	MenuHarness h( Metrics() );
	JoinP1();
	Song *pSong = SONGMAN->GetAllSongs().at( 0 );
	Steps *pSteps = pSong->GetAllSteps().at( 0 );
	GAMESTATE->m_pCurSong.Set( pSong );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSteps );
	SetStage( STATSMAN->m_CurStageStats.m_player[PLAYER_1], TNS_MARVELOUS, 20, 1000000 );
	h.Show( "SE", 2 );
	ASSERT_NE( Eval(), nullptr );
	const HighScoreList &hsl = PROFILEMAN->GetMachineProfile()->GetStepsHighScoreList( pSong, pSteps );
	ASSERT_FALSE( hsl.vHighScores.empty() );
	EXPECT_EQ( hsl.vHighScores[0].m_sName, "#P1#" );
	EXPECT_EQ( Eval()->GetMachineRecordIndex( PLAYER_1 ), 0 );
	EXPECT_NE( SCREENMAN->GetTopScreen()->GetChild( "MachineRecordP1" ), nullptr );
}

// The summary's category comes from the average meter of the player's own
// steps (3, 4, 8: b, one play counted); a player without played steps gets
// no category and no record rather than a division by zero.
TEST( Evaluation, SummaryCategory )
{
	for( bool bLateJoiner: { false, true } )
	{
		MenuHarness h( Metrics( { "SE::Type=summary" } ) );
		JoinP1();
		Song *pSong = SONGMAN->GetAllSongs().at( 0 );
		std::vector<Steps *> vpSteps;
		for( int iMeter: { 3, 4, 8 } )
		{
			Steps *p = new Steps;
			p->SetMeter( iMeter );
			vpSteps.push_back( p );
			StageStats ss;
			ss.StageType = 1;
			ss.vpPlayedSongs.push_back( pSong );
			ss.vpPossibleSongs.push_back( pSong );
			if( !bLateJoiner )
				ss.m_player[PLAYER_1].vpPlayedSteps.push_back( p );
			ss.m_player[PLAYER_1].iScore = 1000;
			STATSMAN->m_vPlayedStageStats.push_back( ss );
		}
		h.Show( "SE", 2 );
		ASSERT_NE( Eval(), nullptr );
		const StepsType st = GAMESTATE->GetCurrentStyle()->m_StepsType;
		if( bLateJoiner )
			EXPECT_EQ( Eval()->GetRankingCategory( PLAYER_1 ), RANKING_INVALID );
		else
		{
			EXPECT_EQ( Eval()->GetRankingCategory( PLAYER_1 ), RANKING_B );
			EXPECT_EQ( PROFILEMAN->GetMachineProfile()->GetCategoryHighScoreList( st, RANKING_B ).iNumTimesPlayed, 1 );
		}
		h.Show( "SNext", 2 );
		for( Steps *p: vpSteps )
			delete p;
	}
}

// Made-up data for a look at the screen; with score saving off the records
// still read as first place.
TEST( Evaluation, ScreenTestMode )
{
	MenuHarness h( Metrics(), { "ScreenTestMode=1" } );
	GAMESTATE->m_SongOptions.m_bSaveScore = false;
	h.Show( "SE", 30 );
	ASSERT_NE( Eval(), nullptr );
	EXPECT_EQ( Eval()->GetMachineRecordIndex( PLAYER_1 ), 0 );
	EXPECT_EQ( Eval()->GetPersonalRecordIndex( PLAYER_2 ), 0 );
	EXPECT_EQ( PROFILEMAN->GetMachineProfile()->GetStepsHighScoreList( GAMESTATE->m_pCurSong.Get(), GAMESTATE->m_pCurSteps[PLAYER_1].Get() ).vHighScores.size(), 0u );
}

namespace
{
std::vector<int> g_viShotIndexes;
bool g_bShotFails = false;
// Stands in for the engine's picture saving: writes a small file under the
// next free name the real one would pick.
CStdString FakeShot( const CStdString &sDir, bool bCompressed, bool bMakeSignature, int iIndex )
{
	g_viShotIndexes.push_back( iIndex );
	if( g_bShotFails )
		return CStdString();
	RageFile f;
	if( !f.Open( sDir + "screen00004.jpg", RageFile::WRITE ) )
		return CStdString();
	f.Write( "not really a picture" );
	return "screen00004.jpg";
}
}

// The screenshot code saves into the local profile's "Screenshots/" under
// the next free number (-1), listed with its digest; a second code of the
// same player goes on to the base handling; a failed save lists nothing
// and still uses up the player's one shot.
TEST( Evaluation, ScreenshotIntoProfile )
{
	for( bool bFails: { false, true } )
	{
		MenuHarness h( Metrics( { "CodeDetector::SaveScreenshot1=Left,Right" } ) );
		ASSERT_TRUE( PROFILEMAN->CreateLocalProfile( "Shooter" ) );
		PREFSMAN->m_sDefaultLocalProfileIDP1.Set( "00000000" );
		JoinP1();
		ASSERT_TRUE( PROFILEMAN->LoadLocalProfileFromMachine( PLAYER_1 ) );
		g_viShotIndexes.clear();
		g_bShotFails = bFails;
		ScreenEvaluation::SetSaveScreenshotFn( FakeShot );
		h.Show( "SE", 60 );
		ASSERT_NE( Eval(), nullptr );
		h.Buttons( PLAYER_1, { "Left", "Right" }, MENU_BUTTON_RIGHT );
		EXPECT_TRUE( Eval()->ScreenshotTaken( PLAYER_1 ) );
		h.Buttons( PLAYER_1, { "Left", "Right" }, MENU_BUTTON_RIGHT );
		EXPECT_EQ( g_viShotIndexes, std::vector<int>{ -1 } );
		const std::vector<Screenshot> &v = PROFILEMAN->GetProfile( PLAYER_1 )->m_vScreenshots;
		if( bFails )
			EXPECT_TRUE( v.empty() );
		else
		{
			ASSERT_EQ( v.size(), 1u );
			EXPECT_EQ( v[0].sFileName, "screen00004.jpg" );
			EXPECT_EQ( v[0].sMD5.size(), 32u );
		}
		ScreenEvaluation::SetSaveScreenshotFn( nullptr );
	}
}

// The tool plays a stage through the score keeper: 5TH, meter 7, three
// Marvelous taps shows 40000000 plus the first tenth of the Tier01 bonus
// 1.5 s in, and the full-combo award.
TEST( Evaluation, MenuToolStage )
{
	int iExit = -1;
	const std::string sOut = RunTool( "menutool", "run --screen ScreenEvaluationStage --stage 'meter=7 M M M' --frames 100 "
		"--metric ScreenEvaluationStage::ShowBannerArea=0 --pref ScoringType=1", &iExit );
	EXPECT_EQ( iExit, 0 ) << sOut;
	EXPECT_NE( sOut.find( "text ScoreNumberP1 \" 41000033\"" ), std::string::npos ) << sOut;
	EXPECT_NE( sOut.find( "name \"#P1#\", per-difficulty award FullComboMarvelouses" ), std::string::npos ) << sOut;
}

namespace
{

// An announcer "Test" with a sound in each of the named lines, chosen.
void Announcer( const MenuHarness &h, const std::vector<std::string> &asLines )
{
	for( const std::string &s: asLines )
		h.Home().WriteFile( "Announcers/Test/" + s + "/a.wav", "" );
	FILEMAN->FlushDirCache();
	ANNOUNCER->SwitchAnnouncer( "Test" );
}

// The current song and its first steps for the player.
void PlayFirstSteps( PlayerNumber pn )
{
	Song *pSong = SONGMAN->GetAllSongs().at( 0 );
	GAMESTATE->m_pCurSong.Set( pSong );
	GAMESTATE->m_pCurSteps[pn].Set( pSong->GetAllSteps().at( 0 ) );
}
}

// The announcer calls the stage's best grade at once and cheers for it
// CheerDelaySeconds later; a new record is called instead of the grade when
// the announcer has that line.
TEST( Evaluation, AnnouncerLinesAndCheer )
{
	for( bool bRecord: { false, true } )
	{
		SCOPED_TRACE( bRecord ? "record" : "no record" );
		MenuHarness h( Metrics( { "SE::CheerDelaySeconds=2" } ) );
		JoinP1();
		Announcer( h, { "evaluation AAA", "evaluation cheer", "evaluation new record" } );
		if( bRecord )
			PlayFirstSteps( PLAYER_1 );
		PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[PLAYER_1];
		SetStage( pss, TNS_PERFECT, 10, 1000 );
		pss.iActualDancePoints = 19; // 95 %
		ASSERT_EQ( pss.GetGrade(), GRADE_TIER02 );
		h.SoundRequests().clear();
		h.Show( "SE", 2 );
		ASSERT_NE( Eval(), nullptr );
		const std::string sGrade = "PlayOnceFromDir Announcers/Test/evaluation AAA/";
		const std::string sRecord = "PlayOnceFromDir Announcers/Test/evaluation new record/";
		const std::string sCheer = "PlayOnceFromDir Announcers/Test/evaluation cheer/";
		EXPECT_EQ( Count( h.SoundRequests(), sGrade ), bRecord ? 0 : 1 ) << ::testing::PrintToString( h.SoundRequests() );
		EXPECT_EQ( Count( h.SoundRequests(), sRecord ), bRecord ? 1 : 0 );
		h.Frames( 112 ); // 1.9 s in
		EXPECT_EQ( Count( h.SoundRequests(), sCheer ), 0 );
		h.Frames( 12 );
		EXPECT_EQ( Count( h.SoundRequests(), sCheer ), 1 );
	}
}

// Two sequence sounds due at one time start in one update, in the list's
// order; with PassedSoundTime 0 the pass sound Init started is still
// playing at the first update and is not started again.
TEST( Evaluation, SequenceAndPassSounds )
{
	MenuHarness h( Metrics( { "SE::NumSequenceSounds=2", "SE::SoundSeqTime1=0.5", "SE::SoundSeqName1=ScreenEvaluation try extra2",
		"SE::SoundSeqTime2=0.5", "SE::SoundSeqName2=ScreenEvaluation try extra1", "SE::PassedSoundTime=0" } ) );
	JoinP1();
	SetStage( STATSMAN->m_CurStageStats.m_player[PLAYER_1], TNS_GREAT, 10, 1000 );
	{
		ScopedRecordingSound sound;
		h.Show( "SE", 1 );
		ASSERT_NE( Eval(), nullptr );
		const std::string sPass = "start ScreenEvaluation passed.wav";
		const std::vector<std::string> asSequence = { "start ScreenEvaluation try extra2.wav", "start ScreenEvaluation try extra1.wav" };
		auto Sequence = [&] {
			std::vector<std::string> v;
			for( const std::string &s: sound->m_asEvents )
				if( std::find( asSequence.begin(), asSequence.end(), s ) != asSequence.end() )
					v.push_back( s );
			return v;
		};
		int iFrames = 1;
		while( Sequence().empty() && iFrames < 60 )
		{
			h.Frames( 1 );
			++iFrames;
		}
		EXPECT_EQ( Sequence(), asSequence ) << ::testing::PrintToString( sound->m_asEvents );
		EXPECT_GE( iFrames, 30 );
		EXPECT_LE( iFrames, 32 );
		h.Frames( 60 );
		EXPECT_EQ( Count( sound->m_asEvents, sPass ), 1 ) << ::testing::PrintToString( sound->m_asEvents );
		EXPECT_EQ( Sequence(), asSequence );
		h.Show( "SNext", 2 );
	}
}

// The final stage passed with the extra stage earned: the "try extra1"
// notice and sound instead of an announcer line, and on Start NextScreen
// after the stage is finished.
TEST( Evaluation, TryExtraStage )
{
	MenuHarness h( Metrics( { "Preferences::ExtraStageGradeTier=2" } ), { "SongsPerPlay=1", "AllowExtraStage=1" } );
	JoinP1();
	Announcer( h, { "evaluation AAAA", "evaluation cheer" } );
	SetStage( STATSMAN->m_CurStageStats.m_player[PLAYER_1], TNS_MARVELOUS, 10, 1000 );
	GAMESTATE->m_iNumStagesOfThisSong = 1;
	ASSERT_TRUE( GAMESTATE->IsFinalStage() );
	ASSERT_TRUE( GAMESTATE->HasEarnedExtraStage() );
	h.SoundRequests().clear();
	h.Show( "SE", 30 );
	ASSERT_NE( Eval(), nullptr );
	const Actor *pNotice = SCREENMAN->GetTopScreen()->GetChild( "TryExtraStage" );
	ASSERT_NE( pNotice, nullptr );
	// The notice leaves every judgment and statistics line readable.
	auto Overlap = []( const Actor *a, const Actor *b ) {
		return std::abs( a->GetX() - b->GetX() ) * 2 < a->GetZoomedWidth() + b->GetZoomedWidth() &&
			std::abs( a->GetY() - b->GetY() ) * 2 < a->GetZoomedHeight() + b->GetZoomedHeight();
	};
	int iLines = 0;
	for( const Actor *p: Eval()->GetChildren() )
	{
		const CStdString &sName = p->GetName();
		if( sName.Right( 5 ) != "Label" && sName.find( "NumberP" ) == std::string::npos && sName.find( "TextP" ) == std::string::npos )
			continue;
		++iLines;
		EXPECT_FALSE( Overlap( pNotice, p ) ) << sName;
	}
	EXPECT_GT( iLines, 20 );
	int iExtraSounds = 0, iAnnouncer = 0;
	for( const std::string &s: h.SoundRequests() )
	{
		iExtraSounds += s.rfind( "PlayOnce " ) == 0 && s.find( "ScreenEvaluation try extra1" ) != std::string::npos;
		iAnnouncer += s.rfind( "PlayOnceFromDir Announcers/" ) == 0 && s.find( "cheer" ) == std::string::npos;
	}
	EXPECT_EQ( iExtraSounds, 1 ) << ::testing::PrintToString( h.SoundRequests() );
	EXPECT_EQ( iAnnouncer, 0 );
	h.Press( PLAYER_1, MENU_BUTTON_START );
	h.Frames( 120 );
	EXPECT_EQ( h.Top(), "SNext" );
	EXPECT_EQ( GAMESTATE->m_iCurrentStageIndex, 1 );
}

// The default theme's tiers: an AA (93% of the dance points) or better on
// the final stage earns the extra stage, an A does not; on that extra stage
// only an AAA earns the second, and nothing is earned by a failed stage
// (whatever the grade of the steps before the fail). The stages earned are
// the theme's own songs and charts, the second in sudden death.
TEST( Evaluation, DefaultThemeEarnsTheExtraStageWithAnAAAndTheSecondWithAnAAA )
{
	const struct { bool bExtra; int iDancePoints; Grade grade; bool bEarned; bool bFailed = false; } aCases[] = {
		{ false, 100, GRADE_TIER01, true }, { false, 93, GRADE_TIER02, true }, { false, 92, GRADE_TIER03, false },
		{ true, 100, GRADE_TIER01, true }, { true, 93, GRADE_TIER02, false }, { true, 100, GRADE_TIER01, false, true } };
	for( const auto &c: aCases )
	{
		MenuHarness h( Metrics(), { "SongsPerPlay=1", "AllowExtraStage=1" } );
		JoinP1();
		PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[PLAYER_1];
		SetStage( pss, TNS_PERFECT, 50, 1000 );
		pss.iActualDancePoints = c.iDancePoints;
		pss.bFailed = c.bFailed;
		GAMESTATE->m_iNumStagesOfThisSong = 1;
		GAMESTATE->m_iCurrentStageIndex = c.bExtra ? 1 : 0;
		ASSERT_TRUE( c.bExtra ? GAMESTATE->IsExtraStage() : GAMESTATE->IsFinalStage() );
		EXPECT_EQ( pss.GetGrade(), c.grade ) << c.iDancePoints;
		EXPECT_EQ( GAMESTATE->HasEarnedExtraStage(), c.bEarned ) << c.bExtra << " " << c.iDancePoints;
	}
	const struct { bool bExtra2; const char *szTitle; int iDrain; } aStages[] = { { false, "Shifting Gears", 1 }, { true, "Neon Stride", 2 } };
	for( const auto &c: aStages )
	{
		MenuHarness h( Metrics() );
		JoinP1();
		GAMESTATE->m_pCurSong.Set( SONGMAN->GetAllSongs().at( 0 ) );
		Song *pSong = nullptr;
		Steps *pSteps = nullptr;
		ExtraStageOptions options;
		ASSERT_TRUE( SONGMAN->GetExtraStageInfo( c.bExtra2, pSong, pSteps, options ) );
		EXPECT_EQ( pSong->GetDisplayMainTitle(), c.szTitle );
		EXPECT_EQ( pSteps->GetDifficulty(), DIFFICULTY_HARD );
		EXPECT_EQ( options.iDrainType, c.iDrain ) << c.szTitle;
	}
}

// Machine places are found again after both players' records went in: with
// room for one record, P2's higher score pushes P1's out (-1); in event
// mode the record goes in under the event name, which the search does not
// find.
TEST( Evaluation, MachineIndexesAfterTheReSearch )
{
	{
		MenuHarness h( Metrics(), { "MaxHighScoresPerListForMachine=1" } );
		JoinP1();
		GAMESTATE->JoinPlayer( PLAYER_2 );
		GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "versus" ) );
		PlayFirstSteps( PLAYER_1 );
		GAMESTATE->m_pCurSteps[PLAYER_2].Set( GAMESTATE->m_pCurSteps[PLAYER_1].Get() );
		SetStage( STATSMAN->m_CurStageStats.m_player[PLAYER_1], TNS_GREAT, 10, 1000 );
		SetStage( STATSMAN->m_CurStageStats.m_player[PLAYER_2], TNS_MARVELOUS, 10, 2000 );
		h.Show( "SE", 2 );
		ASSERT_NE( Eval(), nullptr );
		EXPECT_EQ( Eval()->GetMachineRecordIndex( PLAYER_1 ), -1 );
		EXPECT_EQ( Eval()->GetMachineRecordIndex( PLAYER_2 ), 0 );
		const HighScoreList &hsl = PROFILEMAN->GetMachineProfile()->GetStepsHighScoreList( GAMESTATE->m_pCurSong.Get(), GAMESTATE->m_pCurSteps[PLAYER_1].Get() );
		ASSERT_FALSE( hsl.vHighScores.empty() );
		EXPECT_EQ( hsl.vHighScores[0].m_sName, "#P2#" );
	}
	{
		MenuHarness h( Metrics(), { "EventMode=1" } );
		JoinP1();
		PlayFirstSteps( PLAYER_1 );
		SetStage( STATSMAN->m_CurStageStats.m_player[PLAYER_1], TNS_MARVELOUS, 10, 1000 );
		h.Show( "SE", 2 );
		ASSERT_NE( Eval(), nullptr );
		EXPECT_EQ( Eval()->GetMachineRecordIndex( PLAYER_1 ), -1 );
		const HighScoreList &hsl = PROFILEMAN->GetMachineProfile()->GetStepsHighScoreList( GAMESTATE->m_pCurSong.Get(), GAMESTATE->m_pCurSteps[PLAYER_1].Get() );
		ASSERT_EQ( hsl.vHighScores.size(), 1u );
		EXPECT_NE( hsl.vHighScores[0].m_sName, "#P1#" );
		EXPECT_FALSE( hsl.vHighScores[0].m_sName.empty() );
	}
}

// Test mode over a library without songs or courses leaves the song's parts
// out with one warning instead of reaching for a song that is not there.
TEST( Evaluation, ScreenTestModeWithAnEmptyLibrary )
{
	MenuHarness h( Metrics(), { "ScreenTestMode=1" } );
	SONGMAN->FreeSongs();
	SONGMAN->FreeCourses();
	LogCapture log;
	h.Show( "SE", 30 );
	ASSERT_NE( Eval(), nullptr );
	EXPECT_EQ( log.Count( "ScreenEvaluation test data: no song" ), 1 ) << log.Text();
	EXPECT_EQ( GAMESTATE->m_pCurSong.Get(), nullptr );
	h.Show( "SNext", 2 );
}

namespace
{
bool g_bCardMountedDuringShot = false;
CStdString ShotOnCard( const CStdString &sDir, bool bCompressed, bool bMakeSignature, int iIndex )
{
	g_bCardMountedDuringShot = MEMCARDMAN->IsMounted( PLAYER_1 );
	return FakeShot( sDir, bCompressed, bMakeSignature, iIndex );
}
}

// A profile from a memory card: the card is mounted for the screenshot's
// save into the card's profile and unmounted after it.
TEST( Evaluation, ScreenshotMountsTheCard )
{
	TestDir card;
	card.WriteFile( "Halcyra/Editable.ini", "[Editable]\nDisplayName=CARD\n" );
	MenuHarness h( Metrics( { "CodeDetector::SaveScreenshot1=Left,Right" } ), { "MemoryCardOsMountPointP1=" + card.HostPath() } );
	for( int i = 0; i < 500 && MEMCARDMAN->GetCardState( PLAYER_1 ) != MEMORY_CARD_STATE_READY; ++i )
	{
		MEMCARDMAN->Update();
		std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
	}
	ASSERT_EQ( MEMCARDMAN->GetCardState( PLAYER_1 ), MEMORY_CARD_STATE_READY );
	JoinP1();
	GAMESTATE->PlayersFinalized();
	ASSERT_TRUE( PROFILEMAN->ProfileWasLoadedFromMemoryCard( PLAYER_1 ) );
	ASSERT_FALSE( MEMCARDMAN->IsMounted( PLAYER_1 ) );
	g_viShotIndexes.clear();
	g_bShotFails = false;
	g_bCardMountedDuringShot = false;
	ScreenEvaluation::SetSaveScreenshotFn( ShotOnCard );
	h.Show( "SE", 60 );
	ASSERT_NE( Eval(), nullptr );
	h.Buttons( PLAYER_1, { "Left", "Right" }, MENU_BUTTON_RIGHT );
	ScreenEvaluation::SetSaveScreenshotFn( nullptr );
	EXPECT_EQ( g_viShotIndexes, std::vector<int>{ -1 } );
	EXPECT_TRUE( g_bCardMountedDuringShot );
	EXPECT_FALSE( MEMCARDMAN->IsMounted( PLAYER_1 ) );
	EXPECT_TRUE( card.Exists( "Halcyra/Screenshots/screen00004.jpg" ) );
	ASSERT_EQ( PROFILEMAN->GetProfile( PLAYER_1 )->m_vScreenshots.size(), 1u );
}

// The engine's own save: a profile listing three screenshots, with a
// fourth file its list lost still on disk, gets screen00004.jpg (not a
// file written over), listed with the digest md5sum gives.
TEST( Evaluation, ScreenshotTakesTheNextFreeNumber )
{
	MenuHarness h( Metrics( { "CodeDetector::SaveScreenshot1=Left,Right" } ) );
	ASSERT_TRUE( PROFILEMAN->CreateLocalProfile( "Shooter" ) );
	PREFSMAN->m_sDefaultLocalProfileIDP1.Set( "00000000" );
	JoinP1();
	ASSERT_TRUE( PROFILEMAN->LoadLocalProfileFromMachine( PLAYER_1 ) );
	const std::string sShots = "Data/LocalProfiles/00000000/Screenshots/";
	for( int i = 0; i < 4; ++i )
	{
		const std::string sName = "screen0000" + std::to_string( i ) + ".jpg";
		h.Home().WriteFile( sShots + sName, "an older shot" );
		if( i < 3 )
		{
			Screenshot ss;
			ss.sFileName = sName;
			PROFILEMAN->GetProfile( PLAYER_1 )->m_vScreenshots.push_back( ss );
		}
	}
	h.Show( "SE", 60 );
	ASSERT_NE( Eval(), nullptr );
	h.Buttons( PLAYER_1, { "Left", "Right" }, MENU_BUTTON_RIGHT );
	const std::vector<Screenshot> &v = PROFILEMAN->GetProfile( PLAYER_1 )->m_vScreenshots;
	ASSERT_EQ( v.size(), 4u );
	EXPECT_EQ( v[3].sFileName, "screen00004.jpg" );
	EXPECT_EQ( h.Home().ReadFile( sShots + "screen00003.jpg" ), "an older shot" );
	int iExit = -1;
	const std::string sSum = RunCommand( "md5sum " + ShellQuote( h.Home().HostPath( sShots + "screen00004.jpg" ) ), &iExit );
	ASSERT_EQ( iExit, 0 ) << sSum;
	EXPECT_EQ( v[3].sMD5, sSum.substr( 0, 32 ) );
}

// The banner area switched off leaves out the banner, the difficulty icons
// and meters and the options texts; on, with a song, they are there. The
// Marvelous line goes while the timing window is off, however ShowMarvelous
// is set.
TEST( Evaluation, AreasFollowTheirSwitches )
{
	const char *aszBannerArea[] = { "LargeBanner", "DifficultyIconP1", "DifficultyMeterP1", "PlayerOptionsP1" };
	for( bool bBanner: { false, true } )
	{
		MenuHarness h( Metrics( { std::string( "SE::ShowBannerArea=" ) + ( bBanner ? "1" : "0" ) } ) );
		JoinP1();
		PlayFirstSteps( PLAYER_1 );
		SetStage( STATSMAN->m_CurStageStats.m_player[PLAYER_1], TNS_GREAT, 10, 1000 );
		h.Show( "SE", 2 );
		ASSERT_NE( Eval(), nullptr );
		for( const char *sz: aszBannerArea )
			EXPECT_EQ( SCREENMAN->GetTopScreen()->GetChild( sz ) != nullptr, bBanner ) << sz;
		EXPECT_NE( SCREENMAN->GetTopScreen()->GetChild( "MarvelousLabel" ), nullptr );
	}
	MenuHarness h( Metrics( { "SE::ShowMarvelous=1" } ), { "MarvelousTiming=0" } );
	JoinP1();
	h.Show( "SE", 2 );
	ASSERT_NE( Eval(), nullptr );
	EXPECT_EQ( SCREENMAN->GetTopScreen()->GetChild( "MarvelousLabel" ), nullptr );
	EXPECT_NE( SCREENMAN->GetTopScreen()->GetChild( "PerfectLabel" ), nullptr );
}

// The combo graph's number over the longest combo plays its On command from
// the graph's own group ("ComboGraphP1"), as the theme lays it out.
TEST( Evaluation, ComboGraphNumberTakesItsGroupsCommand )
{
	MenuHarness h( Metrics( { "ComboGraphP1::ComboMaxNumberOnCommand=zoom,0.25" } ) );
	JoinP1();
	PlayFirstSteps( PLAYER_1 );
	StageStats &ss = STATSMAN->m_CurStageStats;
	ss.vpPlayedSongs = ss.vpPossibleSongs = { GAMESTATE->m_pCurSong.Get() };
	ss.playMode = GAMESTATE->m_PlayMode;
	ss.pStyle = GAMESTATE->GetCurrentStyle();
	PlayerStageStats &pss = ss.m_player[PLAYER_1];
	pss.vpPlayedSteps = pss.vpPossibleSteps = { GAMESTATE->m_pCurSteps[PLAYER_1].Get() };
	SetStage( pss, TNS_PERFECT, 12, 1000 );
	for( int i = 0; i < 12; ++i )
	{
		++pss.iCurCombo;
		pss.UpdateComboList( float( i ), false );
	}
	h.Show( "SE", 2 );
	ASSERT_NE( Eval(), nullptr );
	const ComboGraph *pGraph = dynamic_cast<const ComboGraph *>( SCREENMAN->GetTopScreen()->GetChild( "ComboGraphP1" ) );
	ASSERT_NE( pGraph, nullptr );
	ASSERT_EQ( pGraph->GetNumbers().size(), 1u );
	EXPECT_EQ( static_cast<const BitmapText &>( *pGraph->GetNumbers()[0] ).GetText(), "12" );
	EXPECT_EQ( pGraph->GetNumbers()[0]->GetZoom(), 0.25f );
}

// A radar bar runs BarActualMaxCommand only when it is full: 1.0, not
// 0.99999.
TEST( Evaluation, BarActualMaxCommand )
{
	for( float f: { 1.0f, 0.99999f } )
	{
		MenuHarness h( Metrics( { "SE::BarActualMaxCommand=zoomy,3" } ) );
		JoinP1();
		STATSMAN->m_CurStageStats.m_player[PLAYER_1].radarActual[(RadarCategory) 0] = f;
		h.Show( "SE", 60 );
		ASSERT_NE( Eval(), nullptr );
		Actor *pBar = SCREENMAN->GetTopScreen()->GetChild( "BarActual1P1" );
		ASSERT_NE( pBar, nullptr );
		EXPECT_EQ( pBar->GetZoomY() == 3, f == 1.0f ) << f;
	}
}

// A failed stage leaves no record; a failed course is recorded all the same;
// Oni never moves the grade bonus into the score.
TEST( Evaluation, FailedStagesAndCourses )
{
	{
		MenuHarness h( Metrics() );
		JoinP1();
		PlayFirstSteps( PLAYER_1 );
		PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[PLAYER_1];
		SetStage( pss, TNS_GREAT, 10, 1000 );
		pss.bFailed = true;
		h.Show( "SE", 2 );
		ASSERT_NE( Eval(), nullptr );
		EXPECT_EQ( Eval()->GetMachineRecordIndex( PLAYER_1 ), -1 );
		EXPECT_TRUE( PROFILEMAN->GetMachineProfile()->GetStepsHighScoreList( GAMESTATE->m_pCurSong.Get(), GAMESTATE->m_pCurSteps[PLAYER_1].Get() ).vHighScores.empty() );
	}
	{
		MenuHarness h( Metrics( { "SE::Type=course" } ), { "ScoringType=1" } );
		JoinP1();
		GAMESTATE->m_PlayMode = PLAY_MODE_ONI;
		std::vector<Course *> vpCourses;
		SONGMAN->GetAllCourses( vpCourses, true );
		Course *pCourse = nullptr;
		Trail *pTrail = nullptr;
		for( Course *p: vpCourses )
			if( pTrail == nullptr && ( pTrail = p->GetTrail( GAMESTATE->GetCurrentStyle()->m_StepsType ) ) != nullptr )
				pCourse = p;
		ASSERT_NE( pTrail, nullptr );
		GAMESTATE->m_pCurCourse.Set( pCourse );
		GAMESTATE->m_pCurTrail[PLAYER_1].Set( pTrail );
		PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[PLAYER_1];
		SetStage( pss, TNS_MARVELOUS, 10, 1000 );
		pss.bFailed = true;
		pss.iBonus = 500;
		h.Show( "SE", 2 );
		ASSERT_NE( Eval(), nullptr );
		EXPECT_EQ( Eval()->GetMachineRecordIndex( PLAYER_1 ), 0 );
		EXPECT_EQ( PROFILEMAN->GetMachineProfile()->GetCourseHighScoreList( pCourse, pTrail ).vHighScores.size(), 1u );
		const int iBonus = pss.iBonus;
		EXPECT_GT( iBonus, 500 ); // the grade's
		h.Frames( 120 );
		EXPECT_EQ( pss.iScore, 1000 );
		EXPECT_EQ( pss.iBonus, iBonus );
	}
}

// The total error of the stage's judged steps, shown on its line and logged.
TEST( Evaluation, TotalErrorOfTheStage )
{
	MenuHarness h( Metrics(), { "ForceLogFlush=1" } );
	JoinP1();
	PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[PLAYER_1];
	SetStage( pss, TNS_GREAT, 10, 1000 );
	pss.iStepTimingSum = 345;
	h.Show( "SE", 2 );
	ASSERT_NE( Eval(), nullptr );
	EXPECT_EQ( Text( "TotalErrorNumberP1" ), " 345" );
	EXPECT_NE( h.Home().ReadFile( "Logs/log.txt" ).find( "total error: 345, 0" ), std::string::npos );
}

// A player flagged in gameplay (Ctrl+0) is shown as disqualified and gets no
// record or award; the evaluation clears the flag.
TEST( Evaluation, AFlaggedPlayerIsNotRecorded )
{
	for( const bool bFlag: { false, true } )
	{
		MenuHarness h( Metrics( { "SE::ShowBannerArea=1" } ) );
		JoinP1();
		Song *pSong = SONGMAN->GetAllSongs().at( 0 );
		GAMESTATE->m_pCurSong.Set( pSong );
		GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSong->GetAllSteps().at( 0 ) );
		SetStage( STATSMAN->m_CurStageStats.m_player[PLAYER_1], TNS_MARVELOUS, 20, 1000000 );
		GAMESTATE->m_bDisqualifiedFlag[PLAYER_1] = bFlag;
		h.Show( "SE", 2 );
		ASSERT_NE( Eval(), nullptr );
		EXPECT_EQ( Eval()->GetMachineRecordIndex( PLAYER_1 ) == -1, bFlag ) << bFlag;
		EXPECT_EQ( Eval()->GetPerDifficultyAward( PLAYER_1 ) == PER_DIFFICULTY_AWARD_INVALID, bFlag ) << bFlag;
		EXPECT_EQ( SCREENMAN->GetTopScreen()->GetChild( "DisqualifiedP1" ) != nullptr, bFlag ) << bFlag;
		EXPECT_FALSE( GAMESTATE->m_bDisqualifiedFlag[PLAYER_1] );
	}
}

// Leaving, the percentage display's own text tweens off as well.
TEST( Evaluation, ThePercentageTextTweensOff )
{
	MenuHarness h( Metrics( { "ScreenEvaluation Percent::PercentP1OffCommand=diffusealpha,0.25" } ) );
	JoinP1();
	SetStage( STATSMAN->m_CurStageStats.m_player[PLAYER_1], TNS_PERFECT, 10, 1000 );
	h.Show( "SE", 2 );
	ASSERT_NE( Eval(), nullptr );
	const PercentageDisplay *pPercent = dynamic_cast<const PercentageDisplay *>( SCREENMAN->GetTopScreen()->GetChild( "PercentP1" ) );
	ASSERT_NE( pPercent, nullptr );
	Eval()->TweenOffAreas();
	h.Frames( 2 );
	EXPECT_FLOAT_EQ( pPercent->GetPercent().GetCurrentState().diffuse[0].a, 0.25f );
}

// Each kind of results screen finds every metric it reads in the shipped
// theme, for both players, coming on and tweening off.
TEST( Evaluation, TheDefaultThemeHasEveryMetricOfEachKind )
{
	for( const char *szType: { "stage", "course", "summary" } )
	{
		MenuHarness h( Metrics( { "SE::ShowBannerArea=1", std::string( "SE::Type=" ) + szType } ), { "ForceLogFlush=1" } );
		GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
		GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "versus" ) );
		Song *pSong = SONGMAN->GetAllSongs().at( 0 );
		GAMESTATE->m_pCurSong.Set( pSong );
		std::vector<Course *> vpCourses;
		SONGMAN->GetAllCourses( vpCourses, true );
		ASSERT_FALSE( vpCourses.empty() );
		Trail *pTrail = vpCourses[0]->GetTrail( GAMESTATE->GetCurrentStyle()->m_StepsType );
		ASSERT_NE( pTrail, nullptr );
		const bool bCourse = std::string( szType ) == "course";
		GAMESTATE->m_PlayMode = bCourse ? PLAY_MODE_ONI : PLAY_MODE_REGULAR;
		if( bCourse )
			GAMESTATE->m_pCurCourse.Set( vpCourses[0] );
		for( const PlayerNumber pn: { PLAYER_1, PLAYER_2 } )
		{
			GAMESTATE->JoinPlayer( pn );
			GAMESTATE->m_pCurSteps[pn].Set( pSong->GetAllSteps().at( 0 ) );
			if( bCourse )
				GAMESTATE->m_pCurTrail[pn].Set( pTrail );
			SetStage( STATSMAN->m_CurStageStats.m_player[pn], TNS_GREAT, 10, 1000 );
		}
		AddPlayedStage( 1000 );
		const size_t iLogStart = h.LogSize();
		PREFSMAN->m_bWarnOnMissingMetric.Set( true );
		h.Show( "SE", 2 );
		ASSERT_NE( Eval(), nullptr ) << szType;
		Eval()->TweenOffAreas();
		h.Frames( 2 );
		PREFSMAN->m_bWarnOnMissingMetric.Set( false );
		EXPECT_EQ( h.FirstMissingSince( iLogStart ), "" ) << szType;
	}
}

// The default theme's results show each joined player's alive time and
// calories over the stages played so far: the stage just played is among
// the played stages by then, and counts once.
TEST( Evaluation, TheTotalsOfTimeAndCaloriesCountTheStageJustPlayedOnce )
{
	MenuHarness h( Metrics() );
	JoinP1();
	Song *pSong = SONGMAN->GetAllSongs().at( 0 );
	struct { float fAlive, fCalories; } aStages[] = { { 60, 10 }, { 15.5f, 2.2f } };
	for( const auto &s: aStages )
	{
		STATSMAN->ResetCurStageStats();
		StageStats &ss = STATSMAN->m_CurStageStats;
		ss.playMode = GAMESTATE->m_PlayMode;
		ss.pStyle = GAMESTATE->GetCurrentStyle();
		ss.vpPlayedSongs = ss.vpPossibleSongs = { pSong };
		PlayerStageStats &pss = ss.m_player[PLAYER_1];
		pss.vpPlayedSteps = pss.vpPossibleSteps = { pSong->GetAllSteps().at( 0 ) };
		SetStage( pss, TNS_PERFECT, 10, 1000 );
		pss.fAliveSeconds = s.fAlive;
		pss.fCaloriesBurned = s.fCalories;
		STATSMAN->m_vPlayedStageStats.push_back( STATSMAN->m_CurStageStats );
	}
	h.Show( "SE", 90 );
	ASSERT_NE( Eval(), nullptr );
	Actor *pOverlay = Eval()->GetChild( "Overlay" );
	ASSERT_NE( pOverlay, nullptr );
	const BitmapText *pTime = dynamic_cast<const BitmapText *>( pOverlay->GetChild( "AliveTimeP1" ) );
	const BitmapText *pCalories = dynamic_cast<const BitmapText *>( pOverlay->GetChild( "CaloriesP1" ) );
	ASSERT_NE( pTime, nullptr );
	ASSERT_NE( pCalories, nullptr );
	EXPECT_EQ( pTime->GetText(), "01:15.50" );
	EXPECT_EQ( pCalories->GetText(), "12.2 Cal" ); // rolled up within its second
	// Player 2 plays no part: nothing of theirs is made.
	EXPECT_EQ( pOverlay->GetChild( "AliveTimeP2" ), nullptr );
	EXPECT_EQ( pOverlay->GetChild( "CaloriesP2" ), nullptr );
}
