/*
 * Runs the sixteen-slot gameplay screen frame by frame and checks how presses reach its slots, how
 * a stage ends and what that leaves in STATSMAN and GAMESTATE. A test calls BeginMulti to open the
 * screen under a new screen manager, moves time on with Frames or Seconds, and hands input
 * straight to the screen's Input method. Results are read from the screen while it is on top, and
 * from the globals and the log once it has gone. Slots count from zero, so joystick 3 plays slot
 * 2.
 */
#include "core/global.h"
#include "../support/GameplayScreen.h"
#include "charts/Style.h"
#include "gameplay/ScoreDisplay.h"
#include "gameplay/ScreenGameplayMultiplayer.h"
#include "input/InputMapper.h"
#include "songs/Course.h"
#include "songs/Trail.h"
#include <gtest/gtest.h>

using namespace PlayerReplay;

namespace
{
// The sixteen-pad screen over the gameplay fixture: joystick 1 and 3 have
// their Left mapped, the stage leaves to the fixture's screens.
struct MultiplayerTest: GameplayScreen::Fixture
{
	PlayerReplayer::InputEnvironment m_Input;
	GameInput m_giLeft1, m_giLeft3;

	MultiplayerTest()
	{
		SetMetrics( "[ScreenGameplayMultiplayer]\nNextScreen=ScreenAfter\nPrevScreen=ScreenBefore\n" );
		m_giLeft1 = GAMESTATE->GetCurrentStyle()->StyleInputToGameInput( StyleInput( PLAYER_1, 0 ) );
		m_giLeft3 = GameInput( GAME_CONTROLLER_2, m_giLeft1.button );
		INPUTMAPPER->SetInputMap( DeviceInput( DEVICE_JOY1, JOY_LEFT ), m_giLeft1, 0 );
		INPUTMAPPER->SetInputMap( DeviceInput( DEVICE_JOY3, JOY_LEFT ), m_giLeft3, 0 );
		// Index 1, because index 0 of this game input already holds joystick 1.
		INPUTMAPPER->SetInputMap( DeviceInput( DEVICE_KEYBOARD, KB_LEFT ), m_giLeft1, 1 );
	}
	// Members of this struct are destroyed before those of its base, so the screens go first,
	// while m_Input still exists.
	~MultiplayerTest() override { m_pScreenMan.reset(); }

	// Null without a screen manager or with another screen on top, which is how RunMultiToEnd
	// notices that the stage has left.
	ScreenGameplayMultiplayer *Multi() { return dynamic_cast<ScreenGameplayMultiplayer *>( SCREENMAN ? SCREENMAN->GetTopScreen() : nullptr ); }
	void BeginMulti()
	{
		// Steps set beforehand are kept, so the course test can put the same steps in its trail
		// and a second call adds none.
		if( GAMESTATE->m_pCurSteps[PLAYER_1].Get() == nullptr )
			AddSteps( PLAYER_1 );
		GAMESTATE->m_pCurSong.Set( &m_Song );
		m_pScreenMan.reset( new ScreenManager );
		SCREENMAN->SetNewScreen( "ScreenGameplayMultiplayer" );
	}
	// Music seconds = frames / 120 - 0: the music starts at the first note
	// minus nothing, here at song second 0.
	void Press( InputDevice d, DeviceButton b, InputEventType t, const GameInput &gi )
	{
		DeviceInput di( d, b, 1, RageTimer() );
		Multi()->Input( di, t, gi, MenuInput(), StyleInput() );
	}
	void RunMultiToEnd()
	{
		// At most 30 s of frames, so a stage that never leaves fails the caller's checks instead
		// of hanging.
		for( int i = 0; i < 30 * 120 && Multi(); ++i )
			Frames( 1 );
	}
	TapNoteScore Judged( int iSlot, int iCol, float fBeat )
	{
		// Needs the screen on top. Rows come from beats: the tap at 2.0 s is beat 4, the one at
		// 4.0 s beat 8.
		return Multi()->GetSlotPlayer( iSlot ).GetNoteData().GetTapNote( iCol, BeatToNoteRow( fBeat ) ).result.tns;
	}
};

TEST_F( MultiplayerTest, ASongGivesSixteenSlotsEachMadeOnce )
{
	BeginMulti();
	ASSERT_NE( Multi(), nullptr );
	ASSERT_EQ( Multi()->GetSongsQueue().size(), 1u );
	for( int i = 0; i < ScreenGameplayMultiplayer::NUM_SLOTS; ++i )
	{
		ASSERT_NE( Multi()->GetScoreDisplay( i ), nullptr );
		EXPECT_EQ( Multi()->GetScoreDisplay( i )->GetName(), ssprintf( "ScoreP%d", i + 1 ) );
		EXPECT_NE( Multi()->GetScoreKeeper( i ), nullptr );
		EXPECT_EQ( Multi()->GetInitCount( i ), 1 );
		EXPECT_EQ( Multi()->GetSlotState( i ).m_mp, i );
	}
	EXPECT_EQ( Multi()->GetInitCount( -1 ), 1 );
	// The theme places them: slot 6 from "ScoreP6X" / "ScoreP6Y".
	EXPECT_FLOAT_EQ( Multi()->GetScoreDisplay( 5 )->GetX(), THEME->GetMetricF( "ScreenGameplayMultiplayer", "ScoreP6X" ) );
	EXPECT_FLOAT_EQ( Multi()->GetScoreDisplay( 5 )->GetY(), THEME->GetMetricF( "ScreenGameplayMultiplayer", "ScoreP6Y" ) );
}

TEST_F( MultiplayerTest, AJoystickStepsForItsSlotOnlyAndAHeldButtonStepsOnce )
{
	BeginMulti();
	Seconds( 2.0f ); // the tap in column 0 at 2.0 s
	Press( DEVICE_JOY3, JOY_LEFT, IET_FIRST_PRESS, m_giLeft3 );
	Press( DEVICE_KEYBOARD, KB_LEFT, IET_FIRST_PRESS, m_giLeft1 );
	Press( DEVICE_JOY1, JOY_LEFT, IET_FIRST_PRESS, m_giLeft1 );
	Frames( 1 );
	EXPECT_NE( Judged( 2, 0, 4 ), TNS_NONE );
	EXPECT_GE( Judged( 2, 0, 4 ), TNS_GREAT );
	EXPECT_GE( Judged( 0, 0, 4 ), TNS_GREAT );
	// Joystick 3's press carries controller 2, yet slot 1 stays unjudged: the slot follows the
	// joystick, not the controller.
	for( int i: { 1, 3, 15 } )
		EXPECT_EQ( Judged( i, 0, 4 ), TNS_NONE ) << i;
	// Joystick 1 held on: its repeats at the next tap in column 0 (4.0 s)
	// step on nothing.
	Seconds( 2.0f );
	Press( DEVICE_JOY1, JOY_LEFT, IET_FAST_REPEAT, m_giLeft1 );
	Frames( 1 );
	EXPECT_EQ( Judged( 0, 0, 8 ), TNS_NONE );
	// A fresh press on the same tap is judged, so the repeat above was ignored and not merely too
	// late.
	Press( DEVICE_JOY3, JOY_LEFT, IET_FIRST_PRESS, m_giLeft3 );
	Frames( 1 );
	EXPECT_GE( Judged( 2, 0, 8 ), TNS_GREAT );
}

TEST_F( MultiplayerTest, F5EndsTheSongAndBackNeedsAFastRepeatWithDelayedBack )
{
	BeginMulti();
	Frames( 10 );
	Press( DEVICE_KEYBOARD, KB_F5, IET_FIRST_PRESS, GameInput() );
	RunMultiToEnd();
	EXPECT_EQ( TopName(), "ScreenAfter" );
	EXPECT_EQ( STATSMAN->m_vPlayedStageStats.size(), 1u );

	// The F5 run left one entry; without this the empty check at the end would fail.
	STATSMAN->m_vPlayedStageStats.clear();
	PREFSMAN->m_bDelayedBack.Set( true );
	BeginMulti();
	Frames( 10 );
	const DeviceInput di( DEVICE_JOY1, JOY_HAT_LEFT, 1, RageTimer() );
	Multi()->Input( di, IET_FIRST_PRESS, GameInput(), MenuInput( PLAYER_1, MENU_BUTTON_BACK ), StyleInput() );
	// One second after the first press the screen must still be there; only the repeat below
	// starts the exit.
	Frames( 120 );
	ASSERT_NE( Multi(), nullptr );
	Multi()->Input( di, IET_FAST_REPEAT, GameInput(), MenuInput( PLAYER_1, MENU_BUTTON_BACK ), StyleInput() );
	RunMultiToEnd();
	EXPECT_TRUE( m_pLog->Has( "Player 1 went back" ) );
	EXPECT_EQ( TopName(), "ScreenBefore" );
	EXPECT_TRUE( STATSMAN->m_vPlayedStageStats.empty() );
	EXPECT_EQ( GAMESTATE->m_iNumStagesOfThisSong, 0 );
}

TEST_F( MultiplayerTest, ACourseLoadsItsLaterSongsAtTheEndWithoutMakingPlayersAgain )
{
	Course course;
	Trail trail;
	GAMESTATE->m_PlayMode = PLAY_MODE_NONSTOP;
	Steps *pSteps = AddSteps( PLAYER_1 );
	for( int i = 0; i < 3; ++i )
	{
		TrailEntry e;
		e.m_pSong = &m_Song;
		e.m_pSteps = pSteps;
		trail.m_vEntries.push_back( e );
	}
	GAMESTATE->m_pCurCourse.Set( &course );
	GAMESTATE->m_pCurTrail[PLAYER_1].Set( &trail );
	BeginMulti();
	ASSERT_EQ( Multi()->GetSongsQueue().size(), 3u );
	Frames( 5 );
	Press( DEVICE_KEYBOARD, KB_F5, IET_FIRST_PRESS, GameInput() );
	Seconds( 0.4f );
	ASSERT_NE( Multi(), nullptr );
	for( int i = -1; i < ScreenGameplayMultiplayer::NUM_SLOTS; ++i )
		EXPECT_EQ( Multi()->GetInitCount( i ), 1 ) << i;
	RunMultiToEnd();
	EXPECT_TRUE( m_pLog->Has( "Running stats for 1" ) );
	EXPECT_TRUE( m_pLog->Has( "Running stats for 2" ) );
	// The course and trail are locals, so GAMESTATE must let go of them before the test returns.
	GAMESTATE->m_pCurCourse.Set( nullptr );
	GAMESTATE->m_pCurTrail[PLAYER_1].Set( nullptr );
}

TEST_F( MultiplayerTest, LeavingBeforeTheFirstUpdateDoesNotCountTheStage )
{
	BeginMulti();
	EXPECT_GT( GAMESTATE->m_iNumStagesOfThisSong, 0 );
	// No frame has run yet: opening the screen raised the count, and destroying it must take that
	// back.
	m_pScreenMan.reset();
	EXPECT_EQ( GAMESTATE->m_iNumStagesOfThisSong, 0 );
}
}
