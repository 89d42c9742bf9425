#include "core/global.h"
#include "../menus/MenuScreenHarness.h"
#include "actors/BitmapText.h"
#include "charts/GameManager.h"
#include "config/PrefsManager.h"
#include "gamestate/StatsManager.h"
#include "results/ScreenEvaluation.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "files/RageFile.h"
#include "gamestate/HighScoreList.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include <algorithm>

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
}

TEST( Evaluation, ScoreNumbersAndTotals )
{
	// The score in width 9 and precision 0 (a 0 is all blanks); the total
	// sums the played stages in 64 bits.
	struct { int iScore; const char *szShown; } aCases[] = {
		{ 70000000, " 70000000" }, { 58333333, " 58333333" }, { 52499999, " 52499999" }, { 133071428, "133071428" }, { 0, "         " } };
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

// Where the screen leads: event mode always on; a failed normal stage to
// FailedScreen; a stage that is not the last to NextScreen.
TEST( Evaluation, NextScreen )
{
	struct { std::vector<std::string> asPrefs; bool bFail; const char *szNext; } aCases[] = {
		{ { "EventMode=1" }, true, "SNext" },
		{ {}, true, "SFailed" },
		{ { "SongsPerPlay=3" }, false, "SNext" },
		{ { "SongsPerPlay=1", "AllowExtraStage=0" }, false, "SEnd" },
	};
	for( const auto &c: aCases )
	{
		MenuHarness h( Metrics(), c.asPrefs );
		JoinP1();
		PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[PLAYER_1];
		SetStage( pss, TNS_GREAT, 10, 1000 );
		pss.bFailed = c.bFail;
		h.Show( "SE", 60 );
		ASSERT_NE( Eval(), nullptr );
		// Back (held, as the delayed back wants it) acts as Start.
		h.Press( PLAYER_1, MENU_BUTTON_BACK, IET_SLOW_REPEAT );
		h.Frames( 120 );
		EXPECT_EQ( h.Top(), c.szNext ) << c.szNext;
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
