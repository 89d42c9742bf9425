/*
 * Checks goals, attract sounds, sync offsets, ranking feats and name entry as the game state works
 * them out from profiles, stage statistics and preferences. The tests write those inputs directly,
 * ask the game state, and compare its answer or what it left in the lists, the song file or the
 * log. Three fixtures serve them: one with bare managers, one with a loaded song library and one
 * with metrics and a blacklist file.
 */
#include "core/global.h"
#include "TestSupport.h"
#include "ScoringTestSupport.h"
#include "GameFlowTestSupport.h"
#include "charts/Steps.h"
#include "files/RageFileManager.h"
#include "themes/LuaManager.h"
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
		// The game state is made once the globals point at the managers, and the destructor drops
		// it before clearing them, so it does not live beside a null manager.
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
	// A goal of 0 cannot be met: with 50 calories burned the percentage is still 0, not the result
	// of a division by zero.
	pPlayer->m_iGoalCalories = 0;
	m_Stats.m_CurStageStats.m_player[PLAYER_1].fCaloriesBurned = 50;
	EXPECT_EQ( gs().GetGoalPercentComplete( PLAYER_1 ), 0 );
	EXPECT_FALSE( gs().IsGoalComplete( PLAYER_1 ) );
	pPlayer->m_iGoalCalories = 100;
	// The current stage still holds 50, so with the 50 accumulated here the total is 100 of 100.
	m_Stats.m_AccumPlayedStageStats.m_player[PLAYER_1].fCaloriesBurned = 50;
	EXPECT_TRUE( gs().IsGoalComplete( PLAYER_1 ) );
	(void) p;

	// On the results the played stages hold the current one: it counts once.
	m_Stats.m_vPlayedStageStats.clear();
	m_Stats.ResetCurStageStats();
	m_Stats.m_CurStageStats.m_player[PLAYER_1].fCaloriesBurned = 30;
	m_Stats.m_CurStageStats.fGameplaySeconds = 60;
	Song song;
	m_Stats.m_CurStageStats.vpPlayedSongs.push_back( &song );
	// The list gets a copy, so the stage must be filled in by now. 30 of 100 calories gives 0.3,
	// where counting the stage twice would give 0.6.
	m_Stats.m_vPlayedStageStats.push_back( m_Stats.m_CurStageStats );
	m_Stats.CalcAccumStageStats();
	EXPECT_FLOAT_EQ( gs().GetGoalPercentComplete( PLAYER_1 ), 0.3f );
	pPlayer->m_GoalType = GOAL_TIME;
	pPlayer->m_iGoalSeconds = 120;
	EXPECT_FLOAT_EQ( gs().GetGoalPercentComplete( PLAYER_1 ), 0.5f );
	pPlayer->m_GoalType = GOAL_CALORIES;

	m_Prefs.m_iAttractSoundFrequency.Set( 3 );
	// Index i + 1 shifts the loop's -1 to 0. With a frequency of 3 the sounds play at -1, 0 and 3
	// and stay silent at 1 and 2.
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

TEST_F( RankingAndSync, SyncChanges )
{
	Song song;
	gs().m_pCurSong.Set( &song );
	// The baseline is what IsSyncDataChanged compares with and RevertSyncChanges returns to, so it
	// is taken before any offset moves.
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
	// The song is a local and the game state outlives the test body, so the pointer is cleared
	// before the song dies.
	gs().m_pCurSong.Set( nullptr );
}

namespace
{
// A library of one song "G/S" with a Hard chart, with the game state's
// managers.
class RankingLibrary: public GameFlowLibrary
{
protected:
	void SetUp() override
	{
		GameFlowLibrary::SetUp();
		AddSong( "G", "S", "#OFFSET:0.5;\n#BPMS:0=120;\n" );
		Load();
		m_pSong = SONGMAN->FindSong( "G/S" );
		ASSERT_TRUE( m_pSong );
		m_pHard = m_pSong->GetStepsByDifficulty( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD );
		ASSERT_TRUE( m_pHard );
	}
	// Adds a finished stage to the played list without any gameplay. Only player 1 gets steps, and
	// the high score lists stay untouched, so tests place the name markers themselves.
	void PlayStage()
	{
		StageStats ss;
		ss.playMode = PLAY_MODE_REGULAR;
		ss.vpPlayedSongs.push_back( m_pSong );
		ss.m_player[PLAYER_1].vpPlayedSteps.push_back( m_pHard );
		m_pStats->m_vPlayedStageStats.push_back( ss );
	}
	std::vector<CStdString> Feats( PlayerNumber pn )
	{
		std::vector<RankingFeat> v;
		m_pGS->GetRankingFeats( pn, v );
		std::vector<CStdString> vs;
		for( const RankingFeat &f: v )
			vs.push_back( f.Feat );
		return vs;
	}
	Song *m_pSong = nullptr;
	Steps *m_pHard = nullptr;
};
}

TEST_F( RankingLibrary, RankingFeats )
{
	GameState &gs = *m_pGS;
	gs.m_bSideIsJoined[PLAYER_1] = true;
	gs.m_PlayMode = PLAY_MODE_REGULAR;
	HighScoreList &hsl = PROFILEMAN->GetMachineProfile()->GetStepsHighScoreList( m_pSong, m_pHard );
	// "#P1#" and "#P2#" hold the place of a name not entered yet. The scores are equal, so the #2
	// expected below matches the marker's position in the list.
	for( const char *sz: { "ZZZ", "#P1#", "#P2#" } )
	{
		HighScore hs;
		hs.m_sName = sz;
		hs.m_iScore = 500;
		hs.m_Grade = GRADE_TIER03;
		hsl.vHighScores.push_back( hs );
	}
	EXPECT_TRUE( Feats( PLAYER_1 ).empty() );
	EXPECT_FALSE( gs.AnyPlayerHasRankingFeats() );

	// The same song and steps twice give their feats once.
	PlayStage();
	PlayStage();
	std::vector<RankingFeat> v;
	gs.GetRankingFeats( PLAYER_1, v );
	ASSERT_EQ( v.size(), 1u );
	EXPECT_EQ( v[0].Feat, "MR #2 in S Hard" );
	EXPECT_EQ( v[0].grade, GRADE_TIER03 );
	EXPECT_EQ( v[0].iScore, 500 );
	// The feat points at the name inside the stored list, so writing through it names the record
	// itself.
	EXPECT_EQ( v[0].pStringToFill, &hsl.vHighScores[1].m_sName );
	EXPECT_TRUE( gs.AnyPlayerHasRankingFeats() );
	EXPECT_TRUE( Feats( PLAYER_2 ).empty() ); // not enabled

	// Battle has none; an unset play mode or a course mode without its
	// course is no feat and a warning, not the end of the program.
	gs.m_PlayMode = PLAY_MODE_BATTLE;
	EXPECT_FALSE( gs.AnyPlayerHasRankingFeats() );
	gs.m_PlayMode = PLAY_MODE_INVALID;
	EXPECT_TRUE( Feats( PLAYER_1 ).empty() );
	EXPECT_GT( m_pLog->Count( "invalid current play mode" ), 0 );
	gs.m_PlayMode = PLAY_MODE_ONI;
	EXPECT_TRUE( Feats( PLAYER_1 ).empty() );
	EXPECT_GT( m_pLog->Count( "no course or trail" ), 0 );
}

// The entered name fills this game's feats only: a marker in a list this
// game did not play stays, as does the other player's; nameless entries are
// never merged as one name.
TEST_F( RankingLibrary, TheNameFillsOnlyThisGamesFeats )
{
	GameState &gs = *m_pGS;
	gs.m_bSideIsJoined[PLAYER_1] = true;
	gs.m_PlayMode = PLAY_MODE_REGULAR;
	HighScoreList &hsl = PROFILEMAN->GetMachineProfile()->GetStepsHighScoreList( m_pSong, m_pHard );
	HighScoreList &other = PROFILEMAN->GetMachineProfile()->m_CategoryHighScores[0][0];
	for( HighScoreList *pList: { &hsl, &other } )
		for( const char *sz: { "#P1#", "", "", "#P2#" } )
		{
			HighScore hs;
			hs.m_sName = sz;
			pList->vHighScores.push_back( hs );
		}
	PlayStage();
	// The spaces round the name are trimmed before it is stored: "  AB " becomes "AB".
	gs.StoreRankingName( PLAYER_1, "  AB " );
	ASSERT_EQ( hsl.vHighScores.size(), 4u );
	EXPECT_EQ( hsl.vHighScores[0].m_sName, "AB" );
	EXPECT_EQ( hsl.vHighScores[1].m_sName, "" );
	EXPECT_EQ( hsl.vHighScores[3].m_sName, "#P2#" );
	EXPECT_EQ( other.vHighScores[0].m_sName, "#P1#" );
	EXPECT_EQ( gs.m_vpsNamesThatWereFilled.size(), 1u );
}

TEST_F( RankingLibrary, SyncChangesSaveToTheSongFile )
{
	GameState &gs = *m_pGS;
	gs.m_pCurSong.Set( m_pSong );
	gs.ResetSyncBaseline();
	m_pSong->m_Timing.m_fBeat0OffsetInSeconds = 0.75f;
	EXPECT_TRUE( gs.IsSyncDataChanged() );
	gs.SaveSyncChanges();
	EXPECT_FALSE( gs.IsSyncDataChanged() );
	CStdString sFile;
	ASSERT_TRUE( GetFileContents( m_pSong->GetSongFilePath(), sFile ) );
	EXPECT_NE( sFile.find( "#OFFSET:0.75;" ), std::string::npos ) << sFile;

	// A song folder that cannot be written keeps the change unsaved.
	const std::string sSongs = m_Dir.HostPath( "Songs" );
	// The same host folder is mounted again through the read-only driver, so the write fails.
	FILEMAN->Unmount( "dir", sSongs, "/Songs" );
	FILEMAN->Mount( "dirro", sSongs, "/Songs" );
	m_pSong->m_Timing.m_fBeat0OffsetInSeconds = 1.25f;
	gs.SaveSyncChanges();
	// A failed save must not move the baseline, or the change would look saved. The revert
	// therefore goes to 0.75, the last value written, and not to the 0.5 of the load.
	EXPECT_TRUE( gs.IsSyncDataChanged() );
	EXPECT_GT( m_pLog->Count( "Couldn't save the sync changes" ), 0 );
	gs.RevertSyncChanges();
	EXPECT_FALSE( gs.IsSyncDataChanged() );
	EXPECT_EQ( m_pSong->m_Timing.m_fBeat0OffsetInSeconds, 0.75f );
	FILEMAN->Unmount( "dirro", sSongs, "/Songs" );
	FILEMAN->Mount( "dir", sSongs, "/Songs" );
	gs.m_pCurSong.Set( nullptr );
}

namespace
{
struct NameBlacklist: ScoringFixture, ::testing::Test
{
	NameBlacklist(): ScoringFixture( "[GameState]\nUseNameBlacklist=1\n" ) {}
	// Returns the name as the game state kept it, which is empty when the blacklist refuses it.
	CStdString Enter( const CStdString &sName )
	{
		m_pGS->StoreRankingName( PLAYER_1, sName );
		return m_pGS->m_sLastEnteredName[PLAYER_1];
	}
};
}

TEST_F( NameBlacklist, LinesBlankNamesHoldingThem )
{
	EXPECT_EQ( Enter( "xaby" ), "xaby" ); // no file: nothing blanked
	Write( "Data/NamesBlacklist.dat", "\n  \nab\n" );
	// An item matches anywhere in the name and by exact case: "xaby" holds "ab", while "xAby" and
	// "ba" do not. The blank lines in the file match nothing, or the kept names would be lost too.
	struct { const char *szName, *szKept; } aCases[] = { { "xaby", "" }, { "xAby", "xAby" }, { " ab ", "" }, { "ba", "ba" } };
	for( const auto &c: aCases )
		EXPECT_EQ( Enter( c.szName ), c.szKept ) << c.szName;
	EXPECT_GT( m_Log.Count( "entered 'xaby' matches blacklisted item 'ab'" ), 0 );
	// An empty line blanks nothing.
	Write( "Data/NamesBlacklist.dat", "\n\n" );
	EXPECT_EQ( Enter( "xaby" ), "xaby" );
	AddMetrics( "[GameState]\nUseNameBlacklist=0\n" );
	Write( "Data/NamesBlacklist.dat", "ab\n" );
	EXPECT_EQ( Enter( "xaby" ), "xaby" );
}

TEST_F( NameBlacklist, ComputerNamesAreReplacedWhileTheListIsRead )
{
	AddMetrics( "[Preferences]\nNameToReplaceCPU=ANON\n" );
	// The item matches none of the names; it is there to give the list a line to read, as the
	// replacement happens during that reading.
	Write( "Data/NamesBlacklist.dat", "zz\n" );
	EXPECT_EQ( Enter( "CPU" ), "ANON" );
	EXPECT_EQ( Enter( "COMPUTER" ), "ANON" );
	EXPECT_EQ( Enter( "cpu" ), "cpu" );
	// A name the list blanks is not replaced, and an empty list reads no line.
	Write( "Data/NamesBlacklist.dat", "P\n" );
	EXPECT_EQ( Enter( "CPU" ), "" );
	Write( "Data/NamesBlacklist.dat", "" );
	EXPECT_EQ( Enter( "CPU" ), "CPU" );
}
