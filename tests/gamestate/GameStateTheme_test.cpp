/*
 * Drives the engine's GameState through a themed fixture and checks what Reset, joining,
 * command-line modes, fail types and stage counting leave behind. ScoringFixture supplies the game
 * state, preferences, stats, profiles and log, and the derived fixture adds a style, a song and
 * control over the process-wide command line. Reset reads that command line, so a test sets its
 * arguments first and calls Reset afterwards. Stage tests then follow the gameplay order: join,
 * choose style and song, BeginStage, FinishStage, EndGame. Results are read from public fields,
 * captured log text and Lua expressions.
 */
#include "core/global.h"
#include "ScoringTestSupport.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/CommandLine.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerOptions.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "songs/Song.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
// The scoring fixture's game state and theme, with themed option names,
// reset the way the engine starts a game.
struct ThemedGameState: ScoringFixture, ::testing::Test
{
	// These members are destroyed before the base fixture's members. A test that points the game
	// state at the style or the song therefore sets that pointer back to null at its end.
	Style m_OneSide;
	Song m_Song;

	ThemedGameState(): ScoringFixture( "[OptionNames]\nBoost=Speedup\n" )
	{
		m_OneSide.m_StyleType = STYLE_TYPE_ONE_PLAYER_ONE_SIDE;
		m_OneSide.m_iColsPerPlayer = 4;
	}
	// The command line outlives the fixture. Leaving just the program name keeps one test's
	// "--mode" or "--player" out of the next test's Reset.
	~ThemedGameState() { SetArgs( {} ); }
	static void SetArgs( std::vector<const char *> v )
	{
		// Element 0 of an argument list is the program name, so the options have to start at
		// element 1.
		v.insert( v.begin(), "trevalion" );
		SetCommandlineArguments( (int) v.size(), v.data() );
	}
	GameState &gs() { return *m_pGS; }
};

struct Listener: IMessageSubscriber
{
	std::vector<CStdString> m_vsHeard;
	void HandleMessage( const CStdString &sMessage ) override { m_vsHeard.push_back( sMessage ); }
};
}

TEST_F( ThemedGameState, LuaAfterReset )
{
	gs().Reset();
	// Eval returns text, which is why the numbers are compared as strings. The player constants
	// count from 0.
	EXPECT_EQ( Eval( "return PLAYER_1" ), "0" );
	EXPECT_EQ( Eval( "return PLAYER_2" ), "1" );
	EXPECT_EQ( Eval( "return NUM_PLAYERS" ), "2" );
	const std::string s = Eval( "os.execute('true')" );
	// The refusal comes back in Eval's result, so searching the returned text is enough; nothing
	// is thrown into the test.
	EXPECT_NE( s.find( "os.execute is FORBIDDEN" ), std::string::npos ) << s;
	for( const char *szName: { "io.popen", "os.getenv", "os.remove", "os.rename", "os.setlocale" } )
		EXPECT_NE( Eval( std::string( szName ) + "('x')" ).find( std::string( szName ) + " is FORBIDDEN" ), std::string::npos );
	// The theme's own scripts still run.
	EXPECT_EQ( Eval( "return 1 + 2" ), "3" );
}

TEST_F( ThemedGameState, ModsToStringThemed )
{
	PlayerOptions a;
	// A mod at full strength prints without a percentage, while 0.5 prints as "50%". The two
	// values cover both forms.
	a.m_fAccels[PlayerOptions::Boost] = 1;
	a.m_fEffects[PlayerOptions::Drunk] = 0.5f;
	std::vector<CStdString> v;
	a.GetThemedMods( v );
	ASSERT_EQ( v.size(), 2u );
	// The fixture's [OptionNames] has an entry for Boost and none for Drunk, so one name is
	// translated and the other falls back to its own.
	EXPECT_EQ( v[0], "Speedup" );
	EXPECT_EQ( v[1], "50% Drunk" );
	// The text form stays untranslated.
	EXPECT_EQ( a.GetString(), "Boost, 50% Drunk" );
}

TEST_F( ThemedGameState, GameStateCoreJoiningAndCommandLine )
{
	Listener l;
	// The join happens inside Reset, so the listener must be subscribed before it or the message
	// is missed.
	MESSAGEMAN->Subscribe( &l, Message_SideJoinedP1 );
	SetArgs( { "--player=1" } );
	gs().Reset();
	// The listener lives on the stack. Unsubscribing ahead of the ASSERT below means an early
	// return can't leave the message manager with a pointer to a dead object.
	MESSAGEMAN->Unsubscribe( &l, Message_SideJoinedP1 );
	EXPECT_TRUE( gs().m_bSideIsJoined[PLAYER_1] );
	EXPECT_FALSE( gs().m_bSideIsJoined[PLAYER_2] );
	EXPECT_EQ( gs().m_MasterPlayerNumber, PLAYER_1 );
	ASSERT_EQ( l.m_vsHeard.size(), 1u );
	EXPECT_EQ( l.m_vsHeard[0], "SideJoinedP1" );

	// With two players, 3 and 0 fall on either side of the range, and "01x" starts as a valid
	// number but has a trailing letter. Each ends the process, so EXPECT_DEATH runs Reset in a
	// child and this game state stays as it was.
	for( const char *szArg: { "--player=3", "--player=0", "--player=01x" } )
	{
		SetArgs( { szArg } );
		EXPECT_DEATH( gs().Reset(), "Invalid argument \"" + std::string( szArg ) + "\"" );
	}
}

// A "--mode" that cannot be applied warns with its reason and the start goes on.
TEST_F( ThemedGameState, GameStateCoreModeThatCannotApplySaysWhy )
{
	// The second case names a valid game first, so the lookup gets as far as the style and the
	// reason is about the style, not the game.
	struct { const char *szMode, *szWhy; } const cases[] = {
		{ "game,nosuch", "Game \"nosuch\" not found" },
		{ "game,dance;style,nosuch", "Style \"nosuch\" not found" },
		{ "playmode,nosuch", "PlayMode \"nosuch\" is not valid." },
		{ "difficulty,nosuch", "Difficulty \"nosuch\" is not valid." },
	};
	for( const auto &c: cases )
	{
		// Each case gets a capture of its own, so a match can't come from the warning of an
		// earlier case.
		LogCapture log;
		// The named string keeps the characters behind c_str() alive through both SetArgs and
		// Reset; a temporary would be gone after its own statement.
		const std::string sArg = std::string( "--mode=" ) + c.szMode;
		SetArgs( { sArg.c_str() } );
		gs().Reset();
		EXPECT_TRUE( log.Has( "Can't apply mode \"" + std::string( c.szMode ) + "\": " + c.szWhy ) ) << c.szMode << "\n" << log.Text();
	}
	// With or without a current game, a style that is not there says so.
	LogCapture log;
	SetArgs( { "--mode=style,nosuch" } );
	gs().Reset();
	EXPECT_TRUE( log.Has( "Can't apply mode \"style,nosuch\": " ) ) << log.Text();
	// The prefix followed directly by a line break would be a warning with an empty reason. The
	// exact reason is left open here, but there has to be one.
	EXPECT_FALSE( log.Has( "Can't apply mode \"style,nosuch\": \n" ) ) << log.Text();
}

TEST_F( ThemedGameState, GameStateCoreFailTypeOfBeginners )
{
	gs().Reset();
	gs().JoinPlayer( PLAYER_1 );
	gs().m_PlayMode = PLAY_MODE_REGULAR;
	// With both preferences off, whatever leniency the cases show comes from the difficulty and
	// the stage index alone.
	m_Prefs.m_bFailOffInBeginner.Set( false );
	m_Prefs.m_bFailOffForFirstStageEasy.Set( false );
	Steps steps;
	gs().m_pCurSteps[PLAYER_1].Set( &steps );
	// Beginner can't fail on stage index 0 and fails at the end of the song on index 1. Easy on
	// index 0 also waits for the end of the song, and Hard keeps the immediate fail.
	struct Case { Difficulty dc; int iStage; int iExpected; } const cases[] = {
		{ DIFFICULTY_BEGINNER, 0, SongOptions::FAIL_OFF },
		{ DIFFICULTY_BEGINNER, 1, SongOptions::FAIL_END_OF_SONG },
		{ DIFFICULTY_EASY, 0, SongOptions::FAIL_END_OF_SONG },
		{ DIFFICULTY_HARD, 0, SongOptions::FAIL_IMMEDIATE },
	};
	for( const Case &c: cases )
	{
		steps.SetDifficulty( c.dc );
		gs().m_iCurrentStageIndex = c.iStage;
		EXPECT_EQ( gs().GetPlayerFailType( PLAYER_1 ), c.iExpected ) << c.dc << " stage " << c.iStage;
	}
	// A fail type chosen by hand stands.
	gs().m_bChangedFailType = true;
	// Beginner on index 0 gave FAIL_OFF in the table above. With m_bChangedFailType set, the same
	// input returns the chosen FAIL_IMMEDIATE.
	steps.SetDifficulty( DIFFICULTY_BEGINNER );
	gs().m_iCurrentStageIndex = 0;
	EXPECT_EQ( gs().GetPlayerFailType( PLAYER_1 ), SongOptions::FAIL_IMMEDIATE );
	// The steps are local to this test, so the game state must let go of them before they go out
	// of scope.
	gs().m_pCurSteps[PLAYER_1].Set( nullptr );
}

// The gameplay screen's calls, in its order: a short song, a song that backs
// out before it counts, a long song, then the end of the game.
TEST_F( ThemedGameState, GameStateCoreGameplaySequence )
{
	gs().Reset();
	// Five songs leave room for the whole sequence: 1 stage for the short song, 0 for the one
	// backed out of, then 2 and 2 for the long one.
	m_Prefs.m_iSongsPerPlay.Set( 5 );
	gs().JoinPlayer( PLAYER_1 );
	gs().m_PlayMode = PLAY_MODE_REGULAR;
	gs().m_pCurStyle.Set( &m_OneSide );
	m_Song.m_fStepsLengthSeconds = 60;
	gs().m_pCurSong.Set( &m_Song );
	EXPECT_FALSE( gs().m_timeGameStarted.IsZero() );

	gs().BeginStage();
	EXPECT_EQ( gs().m_iNumStagesOfThisSong, 1 );
	EXPECT_EQ( gs().GetCurrentStage(), STAGE_1 );
	// The reference is kept across the stages below, which works because BeginStage resets the
	// player state in place.
	PlayerState &ps = *gs().m_pPlayerState[PLAYER_1];
	ps.m_HealthState = HEALTH_HOT;
	// Just one player has joined, so the "One" and "All" questions both depend on this single
	// health state.
	EXPECT_TRUE( gs().OneIsHot() );
	EXPECT_FALSE( gs().AllAreInDangerOrWorse() );
	ps.m_HealthState = HEALTH_DANGER;
	EXPECT_FALSE( gs().OneIsHot() );
	EXPECT_TRUE( gs().AllAreInDangerOrWorse() );
	// Danger is reported to the caller only if the preference shows it, so the expected value is
	// read from the preference.
	EXPECT_EQ( gs().IsPlayerInDanger( PLAYER_1 ), m_Prefs.m_bShowDanger.Get() );
	ps.m_HealthState = HEALTH_DEAD;
	EXPECT_TRUE( gs().AllAreDead() );
	EXPECT_TRUE( gs().IsPlayerDead( PLAYER_1 ) );
	// 29 is one short of the limit and 30 reaches it, which pins the comparison as "at least 30".
	m_Stats.m_CurStageStats.m_player[PLAYER_1].iCurMissCombo = 29;
	EXPECT_FALSE( gs().AllHumansHaveMissCombo30() );
	m_Stats.m_CurStageStats.m_player[PLAYER_1].iCurMissCombo = 30;
	EXPECT_TRUE( gs().AllHumansHaveMissCombo30() );
	m_Stats.m_vPlayedStageStats.push_back( m_Stats.m_CurStageStats );

	gs().FinishStage();
	EXPECT_EQ( gs().m_iCurrentStageIndex, 1 );
	EXPECT_EQ( gs().m_iNumStagesOfThisSong, 0 );
	// FinishStage adds the pending stage count to the index and zeroes it. A second call adds 0,
	// so the index stays at 1.
	gs().FinishStage();
	EXPECT_EQ( gs().m_iCurrentStageIndex, 1 );

	// The next stage starts afresh: alive, no miss combo.
	gs().BeginStage();
	EXPECT_EQ( ps.m_HealthState, HEALTH_ALIVE );
	EXPECT_FALSE( gs().AllHumansHaveMissCombo30() );
	// Backing out clears the pending count first, so the FinishStage that follows adds nothing.
	gs().ResetNumStagesOfThisSong();
	gs().FinishStage();
	EXPECT_EQ( gs().m_iCurrentStageIndex, 1 );

	// One second over the limit makes the song a long one, which costs two stages.
	m_Song.m_fStepsLengthSeconds = m_Prefs.m_fLongVerSongSeconds.Get() + 1;
	gs().BeginStage();
	EXPECT_EQ( gs().m_iNumStagesOfThisSong, 2 );
	// Beginning again before finishing counts the pending stages first.
	gs().BeginStage();
	// The second BeginStage finds 2 stages pending, logs that, and adds them: 1 + 2 = 3. It then
	// sets up 2 new ones for the same song.
	EXPECT_TRUE( m_Log.Has( "XXX: m_iNumStagesOfThisSong == 2?" ) );
	EXPECT_EQ( gs().m_iCurrentStageIndex, 3 );
	EXPECT_EQ( gs().m_iNumStagesOfThisSong, 2 );
	m_Stats.m_vPlayedStageStats.push_back( m_Stats.m_CurStageStats );

	// Ending the game also counts the pending stages, 3 + 2 = 5, and zeroes the start time.
	gs().EndGame();
	EXPECT_EQ( gs().m_iCurrentStageIndex, 5 );
	EXPECT_TRUE( gs().m_timeGameStarted.IsZero() );
	gs().m_pCurSong.Set( nullptr );
	gs().m_pCurStyle.Set( nullptr );
}

// With "ComboContinuesBetweenSongs" the first stage takes up the combo the
// player's profile kept from the last game, later stages the stage before;
// without it every stage starts at 0.
TEST_F( ThemedGameState, ComboCarriesOverFromTheProfile )
{
	gs().Reset();
	m_Profiles.GetProfile( PLAYER_1 )->m_iCurrentCombo = 37;
	m_Prefs.m_bComboContinuesBetweenSongs.Set( true );
	gs().ResetStageStatistics();
	EXPECT_EQ( m_Stats.m_CurStageStats.m_player[PLAYER_1].iCurCombo, 37 );
	// Only the first player's profile was given a combo, so the second player shows that the value
	// isn't shared.
	EXPECT_EQ( m_Stats.m_CurStageStats.m_player[PLAYER_2].iCurCombo, 0 );
	// This plays the part of the stage before. On index 1 the 50 must survive, and the profile's
	// 37 must not come back.
	m_Stats.m_CurStageStats.m_player[PLAYER_1].iCurCombo = 50;
	gs().m_iCurrentStageIndex = 1;
	gs().ResetStageStatistics();
	EXPECT_EQ( m_Stats.m_CurStageStats.m_player[PLAYER_1].iCurCombo, 50 );
	m_Prefs.m_bComboContinuesBetweenSongs.Set( false );
	// Index 0 is where the profile's combo would be taken up, so a result of 0 shows that the
	// preference decides.
	gs().m_iCurrentStageIndex = 0;
	gs().ResetStageStatistics();
	EXPECT_EQ( m_Stats.m_CurStageStats.m_player[PLAYER_1].iCurCombo, 0 );
}
