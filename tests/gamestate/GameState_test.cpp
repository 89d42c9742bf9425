/*
 * Checks GameState's rules for stages, coins, enabled players, attacks, note skins and music
 * position without a theme. The fixture publishes preferences, stats and profiles through the
 * global pointers, then builds the game state that reads them. Tests skip Reset and set the fields
 * a rule depends on directly, so a value set early in a test still holds in its later steps.
 * Update moves attacks and options on according to the music time the test has set.
 */
#include "core/global.h"
#include "TestSupport.h"
#include "FakeWindow.h"
#include "ScopedDisplay.h"
#include "charts/Style.h"
#include "charts/TimingData.h"
#include "config/PrefsManager.h"
#include "gamestate/GameState.h"
#include "gamestate/GameStateServices.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "songs/Song.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
struct GameFixture: public ::testing::Test
{
	LogCapture m_Log;
	PrefsManager m_Prefs;
	StatsManager m_Stats;
	ProfileManager m_Profiles;
	// Held by pointer so that it can be built after the globals are set, dropped before they are
	// cleared, and rebuilt inside a test.
	std::unique_ptr<GameState> m_pGS;
	Song m_Song;
	Style m_OneSide, m_TwoSides;
	GameFixture()
	{
		// The globals come first, because the GameState built below may reach for them.
		PREFSMAN = &m_Prefs;
		STATSMAN = &m_Stats;
		PROFILEMAN = &m_Profiles;
		m_pGS.reset( new GameState );
		m_OneSide.m_StyleType = STYLE_TYPE_ONE_PLAYER_ONE_SIDE;
		m_OneSide.m_iColsPerPlayer = 4;
		m_TwoSides.m_StyleType = STYLE_TYPE_TWO_PLAYERS_TWO_SIDES;
		m_TwoSides.m_iColsPerPlayer = 4;
	}
	~GameFixture()
	{
		// This runs in the destructor's body, before any member is destroyed. The globals are
		// still set, and a current song or style may still point at the fixture's own.
		m_pGS.reset();
		PREFSMAN = nullptr;
		STATSMAN = nullptr;
		PROFILEMAN = nullptr;
	}
	GameState &gs() { return *m_pGS; }
};
}

TEST_F( GameFixture, GameStateCore )
{
	m_Prefs.m_iSongsPerPlay.Set( 3 );
	gs().m_PlayMode = PLAY_MODE_REGULAR;
	m_Song.m_fStepsLengthSeconds = m_Prefs.m_fLongVerSongSeconds.Get() + 1;
	gs().m_pCurSong.Set( &m_Song );
	// With 3 songs per play, index 1 leaves two stages. The long song takes both, so it is already
	// the final stage.
	gs().m_iCurrentStageIndex = 1;
	EXPECT_EQ( gs().GetNumStagesForCurrentSong(), 2 );
	EXPECT_TRUE( gs().IsFinalStage() );
	// Only one stage is left at index 2, so the long song is cut down to 1 instead of running past
	// the end.
	gs().m_iCurrentStageIndex = 2;
	EXPECT_EQ( gs().GetNumStagesForCurrentSong(), 1 );
	gs().m_pCurSong.Set( nullptr );

	m_Prefs.m_iSongsPerPlay.Set( 1 );
	gs().m_iCurrentStageIndex = 0;
	EXPECT_EQ( gs().GetCurrentStage(), STAGE_FINAL );

	// Event mode: no final or extra stage; profiles saved every three stages.
	m_Prefs.m_bEventMode.Set( true );
	EXPECT_EQ( gs().GetCurrentStage(), STAGE_EVENT );
	EXPECT_EQ( gs().GetNumStagesLeft(), 999 );
	EXPECT_FALSE( gs().IsFinalStage() || gs().IsExtraStage() || gs().IsExtraStage2() );
	// The index goes from 0 to 10 and passes 3, 6 and 9, which makes three saves. No song is set
	// at this point, and each round still counts as one stage.
	for( int i = 0; i < 10; ++i )
	{
		gs().BeginStage();
		gs().FinishStage();
	}
	EXPECT_EQ( gs().m_iCurrentStageIndex, 10 );
	EXPECT_EQ( m_Log.Count( "saving profiles" ), 3 );

	m_Prefs.m_CoinMode.Set( PrefsManager::COIN_MODE_PAY );
	// Pay mode is on, but event mode comes first and joining costs nothing.
	EXPECT_EQ( gs().GetCoinsNeededToJoin(), 0 );
	m_Prefs.m_bEventMode.Set( false );
	m_Prefs.m_iCoinsPerCredit.Set( 0 );
	// A credit price of 0 still asks for one coin.
	EXPECT_EQ( gs().GetCoinsNeededToJoin(), 1 );
	// Under joint premium one payment covers both sides. Once the first player is in, the second
	// side needs no more coins.
	m_Prefs.m_Premium.Set( PrefsManager::PREMIUM_JOINT );
	gs().JoinPlayer( PLAYER_1 );
	EXPECT_EQ( gs().GetCoinsNeededToJoin(), 0 );
	EXPECT_EQ( gs().m_MasterPlayerNumber, PLAYER_1 );

	gs().m_PlayMode = PLAY_MODE_BATTLE;
	gs().m_pCurStyle.Set( &m_OneSide );
	// The second player never joined. Battle mode enables that side all the same and gives it to
	// the computer.
	EXPECT_TRUE( gs().IsPlayerEnabled( PLAYER_2 ) );
	EXPECT_FALSE( gs().IsHumanPlayer( PLAYER_2 ) );
	EXPECT_TRUE( gs().IsCpuPlayer( PLAYER_2 ) );
	// This is 0.00005 away from an even split, close enough to count as a draw for both sides.
	gs().m_fTugLifePercentP1 = 0.50005f;
	EXPECT_EQ( gs().GetStageResult( PLAYER_1 ), RESULT_DRAW );
	EXPECT_EQ( gs().GetStageResult( PLAYER_2 ), RESULT_DRAW );

	gs().m_PlayMode = PLAY_MODE_REGULAR;
	// In a one-player style only the master player is enabled. The search from -1 therefore skips
	// the first player, finds the second, and then ends with PLAYER_INVALID.
	gs().m_MasterPlayerNumber = PLAYER_2;
	EXPECT_EQ( GetNextEnabledPlayer( -1 ), PLAYER_2 );
	EXPECT_EQ( GetNextEnabledPlayer( PLAYER_2 ), PLAYER_INVALID );
	EXPECT_EQ( m_OneSide.ControllerToPlayerNumber( GAME_CONTROLLER_1 ), PLAYER_1 );
}

TEST_F( GameFixture, PlayerStatesAndMusicPosition )
{
	PlayerState &ps = *gs().m_pPlayerState[0];
	EXPECT_TRUE( ps.m_BeatToNoteSkin.empty() );
	gs().ResetNoteSkins();
	ASSERT_EQ( ps.m_BeatToNoteSkin.size(), 1u );
	// The single entry starts at beat -1000, well ahead of beat 0.
	EXPECT_EQ( ps.m_BeatToNoteSkin.begin()->first, -1000 );

	PlayerState &asleep = *gs().m_pPlayerState[4];
	EXPECT_FALSE( asleep.m_bAwake );
	asleep.m_PlayerOptions.m_fEffects[PlayerOptions::Drunk] = 1;
	// At this speed one second would be ample for Drunk to reach its target of 1. That it stays at
	// 0 shows Update passing over a player state that isn't awake.
	asleep.m_PlayerOptions.m_SpeedfEffects[PlayerOptions::Drunk] = 1000;
	gs().Update( 1 );
	EXPECT_EQ( asleep.m_CurrentPlayerOptions.m_fEffects[PlayerOptions::Drunk], 0 );

	TimingData td;
	td.AddBPMSegment( BPMSegment( 0, 120 ) );
	m_Prefs.m_fVisualDelaySeconds.Set( 0.1f );
	m_Prefs.m_fLightsAheadSeconds.Set( 0.5f );
	// The visual delay is taken off, 2 - 0.1 = 1.9 seconds, and the lights run ahead, 2 + 0.5 =
	// 2.5 seconds.
	gs().UpdateSongPosition( 2, td );
	EXPECT_FLOAT_EQ( gs().m_fMusicSecondsVisible, 1.9f );
	EXPECT_FLOAT_EQ( gs().m_fLightSongBeat, td.GetBeatFromElapsedTime( 2.5f ) );
	gs().ResetMusicStatistics();
	// 120 beats a minute would be 2 a second, so the 10 is the reset value and not something left
	// from the update.
	EXPECT_EQ( gs().m_fCurBPS, 10 );
	EXPECT_EQ( gs().m_fMusicSeconds, 0 );
}

// Moving the window raises the flag that gameplay and the editor clear.
TEST_F( GameFixture, WindowMovesRaiseTheFlag )
{
	// The display and window must exist before the game state is rebuilt, since its constructor
	// takes the hook from the window.
	ScopedRecordingDisplay display;
	ScopedFakeWindow window;
	m_pGS.reset( new GameState ); // takes the moved seam from the window
	EXPECT_FALSE( gs().m_bWindowMoved );
	m_Prefs.m_bAllowWindowPositionChange.Set( false );
	display->CenterWindow( 0, 0 );
	EXPECT_FALSE( gs().m_bWindowMoved );
	display->SetWindowAddX( 5 );
	EXPECT_TRUE( gs().m_bWindowMoved );
}

TEST_F( GameFixture, Attacks )
{
	gs().m_fMusicSeconds = 12.5f;
	// A start of -1 means "now". The active copy gets the current 12.5 seconds, while the pending
	// copy keeps the -1.
	gs().LaunchAttack( 0, Attack( ATTACK_LEVEL_2, -1, 5, "drunk", false, false ) );
	PlayerState &ps = *gs().m_pPlayerState[0];
	EXPECT_EQ( ps.m_ActiveAttacks[0].fStartSecond, 12.5f );
	EXPECT_EQ( ps.m_PendingAttacks[0].fStartSecond, -1 );
	// The attack runs from 12.5 to 17.5 seconds, so 13 falls inside it and 18 further down falls
	// after its end.
	gs().m_fMusicSeconds = 13;
	gs().Update( 0 );
	EXPECT_TRUE( ps.m_bAttackBeganThisUpdate );
	EXPECT_EQ( ps.m_PlayerOptions.m_fEffects[PlayerOptions::Drunk], 1 );
	gs().m_fMusicSeconds = 18;
	gs().Update( 0 );
	EXPECT_TRUE( ps.m_bAttackEndedThisUpdate );
	EXPECT_EQ( ps.m_PlayerOptions.m_fEffects[PlayerOptions::Drunk], 0 );

	gs().RemoveAllActiveAttacks();
	gs().LaunchAttack( 1, Attack( ATTACK_LEVEL_1, 0, 5, "tipsy", false, false ) );
	EXPECT_EQ( gs().m_pPlayerState[1]->m_fSecondsUntilAttacksPhasedOut, 2 );

	gs().m_pPlayerState[0]->m_StoredPlayerOptions.m_sNoteSkin = "stored";
	// The entry at beat 5 lies inside the range 4 to 8 and has to vanish, or the old skin would
	// return halfway. From beat 8 the stored skin takes over again.
	gs().m_pPlayerState[0]->m_BeatToNoteSkin[5] = "old";
	gs().SetNoteSkinForBeatRange( gs().m_pPlayerState[0], "metal", 4, 8 );
	EXPECT_EQ( ps.m_BeatToNoteSkin[4], "metal" );
	EXPECT_EQ( ps.m_BeatToNoteSkin[8], "stored" );
	// Uses count because operator[] would create the missing entry while looking for it.
	EXPECT_EQ( ps.m_BeatToNoteSkin.count( 5 ), 0u );

	gs().JoinPlayer( PLAYER_1 );
	gs().m_pPlayerState[0]->m_PlayerOptions.m_sNoteSkin = "Default";
	std::vector<CStdString> v;
	gs().GetAllUsedNoteSkins( v );
	EXPECT_TRUE( v.empty() );

	gs().m_PlayMode = PLAY_MODE_RAVE;
	// In rave mode both sides share one difficulty, so a change by the first player reaches the
	// second.
	gs().ChangePreferredDifficulty( PLAYER_1, DIFFICULTY_HARD );
	EXPECT_EQ( gs().m_PreferredDifficulty[PLAYER_2].Get(), DIFFICULTY_HARD );
	gs().ChangePreferredDifficulty( PLAYER_1, DIFFICULTY_CHALLENGE );
	// An int argument is a step, not a difficulty. Challenge is the last one, so a step up is
	// refused and the value stays.
	EXPECT_FALSE( gs().ChangePreferredDifficulty( PLAYER_1, +1 ) );
	EXPECT_EQ( gs().m_PreferredDifficulty[PLAYER_1].Get(), DIFFICULTY_CHALLENGE );

	// A game command that cannot run (no game, so no style) warns and applies nothing.
	gs().ApplyGameCommand( "style,single" );
	EXPECT_TRUE( m_Log.Has( "Can't apply mode \"style,single\"" ) );
	EXPECT_EQ( gs().GetCurrentStyle(), nullptr );
}
