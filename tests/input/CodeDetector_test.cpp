/*
 * Checks how button codes are recognised in the queue of recent presses, and how the option codes
 * change a player's settings. The fixture puts a queue with a hand-set clock behind INPUTQUEUE;
 * Press() adds presses at chosen times and CodeItem::EnteredCode() then looks back over them. A
 * match uses up its presses, at once or at the end of the outermost snapshot. The option tests
 * need no queue: they pass plain arrays and values to ApplyOptionCode().
 */
#include "core/global.h"
#include "InputTestSupport.h"
#include "TestSupport.h"
#include "input/CodeDetector.h"
#include "input/InputFilter.h"
#include "input/InputMapper.h"
#include "input/InputQueue.h"
#include <gtest/gtest.h>

namespace
{
struct CodeTest: public ::testing::Test
{
	LogCapture m_Log;
	ScopedFileManager m_FileMan;
	TestDir m_Dir;
	ScopedInputHooks m_Hooks;
	ScopedInputFilter m_Filter;
	InputQueue m_Queue;
	CodeTest()
	{
		InputMapper::KEYMAPS_PATH = m_Dir.VPath( "Keymaps.ini" );
		InputQueue::SetClock( TestClock );
		INPUTQUEUE = &m_Queue;
	}
	~CodeTest()
	{
		// m_Queue is destroyed after this body has run, so the global must let go of it here.
		INPUTQUEUE = nullptr;
		InputQueue::SetClock( nullptr );
		InputMapper::KEYMAPS_PATH = "Data/Keymaps.ini";
	}
	void Press( const char *szButton, float fAt )
	{
		// RememberInput() is given no time, so the clock has to be moved before the call.
		TestClockSeconds() = fAt;
		m_Queue.RememberInput( GameInput( GAME_CONTROLLER_1, m_Hooks.m_pGame->ButtonNameToIndex( szButton ) ) );
	}
};
}

TEST_F( CodeTest, SequenceMatchesOnlyTheLastPressesOnce )
{
	CodeItem code;
	ASSERT_TRUE( code.Load( "Up,Down" ) );
	// The Left in between breaks the sequence, though Up and Down are both within the time
	// allowed.
	Press( "Up", 10 ); Press( "Left", 10.1f ); Press( "Down", 10.2f );
	EXPECT_FALSE( code.EnteredCode( GAME_CONTROLLER_1 ) );
	Press( "Up", 20 ); Press( "Down", 20.5f );
	EXPECT_TRUE( code.EnteredCode( GAME_CONTROLLER_1 ) );
	EXPECT_FALSE( code.EnteredCode( GAME_CONTROLLER_1 ) );
	// The earlier Up was used up by the match, so this Down has nothing to follow.
	Press( "Down", 20.6f );
	EXPECT_FALSE( code.EnteredCode( GAME_CONTROLLER_1 ) );
	// Too slow: 0.6 s for two buttons.
	Press( "Up", 30 ); Press( "Down", 30.7f );
	EXPECT_FALSE( code.EnteredCode( GAME_CONTROLLER_1 ) );
}

// Within a snapshot every code sees the same presses: two codes ending on
// one press both match, and the presses are used up at its end.
TEST_F( CodeTest, CodesOfOneSnapshotSeeTheSamePresses )
{
	CodeItem a, b;
	ASSERT_TRUE( a.Load( "Up,Down" ) );
	ASSERT_TRUE( b.Load( "Left,Up,Down" ) );
	Press( "Left", 10 ); Press( "Up", 10.1f ); Press( "Down", 10.2f );
	m_Queue.BeginSnapshot();
	// Snapshots nest. The first EndSnapshot() closes just the inner one, so b still finds the
	// presses that a matched.
	m_Queue.BeginSnapshot();
	EXPECT_TRUE( a.EnteredCode( GAME_CONTROLLER_1 ) );
	m_Queue.EndSnapshot();
	EXPECT_TRUE( b.EnteredCode( GAME_CONTROLLER_1 ) );
	m_Queue.EndSnapshot();
	EXPECT_FALSE( a.EnteredCode( GAME_CONTROLLER_1 ) );
}

TEST_F( CodeTest, TapHoldAndBadDefinitions )
{
	CodeItem tap;
	ASSERT_TRUE( tap.Load( "Left+Right" ) );
	// Either button may come first. The two are 0.03 s apart, and unlike in a sequence the Up that
	// follows does not spoil the match; 0.1 s apart, further down, is too slow.
	for( int iOrder = 0; iOrder < 2; ++iOrder )
	{
		Press( iOrder ? "Right" : "Left", 40.f + iOrder );
		Press( iOrder ? "Left" : "Right", 40.03f + iOrder );
		Press( "Up", 40.04f + iOrder );
		EXPECT_TRUE( tap.EnteredCode( GAME_CONTROLLER_1 ) ) << iOrder;
	}
	Press( "Left", 50 ); Press( "Right", 50.1f );
	EXPECT_FALSE( tap.EnteredCode( GAME_CONTROLLER_1 ) );

	InputMapper mapper;
	// A hold code has to know whether MenuLeft is down now, which takes the mapper and the filter.
	// The default map ties the Delete key to it.
	INPUTMAPPER = &mapper;
	CodeItem hold;
	ASSERT_TRUE( hold.Load( "MenuLeft-Start" ) );
	Press( "Start", 60 );
	EXPECT_FALSE( hold.EnteredCode( GAME_CONTROLLER_1 ) );
	INPUTFILTER->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, KB_DEL, 1 ), true );
	INPUTFILTER->Update( 0 );
	Press( "Start", 61 );
	EXPECT_TRUE( hold.EnteredCode( GAME_CONTROLLER_1 ) );
	// The mapper is a local object, so the global is cleared before it goes out of scope.
	INPUTMAPPER = nullptr;

	CodeItem bad;
	EXPECT_FALSE( bad.Load( "Left,Foo" ) );
	EXPECT_TRUE( m_Log.Has( "The code 'Left,Foo' contains an unrecognized button 'Foo'." ) );
	// A code that failed to load stays disabled, even when its valid first button is pressed.
	Press( "Left", 70 );
	EXPECT_FALSE( bad.EnteredCode( GAME_CONTROLLER_1 ) );
}

TEST( CodeDetector, ScrollSpeedSteps )
{
	// The steps wrap at both ends. 1.25 is not one of them: next then starts at the first step,
	// 0.5, and previous at the last, 8.
	const struct { float fFrom; int iCode; float fTo; } cases[] = {
		{ 8, CodeDetector::CODE_NEXT_SCROLL_SPEED, 0.5f },
		{ 0.5f, CodeDetector::CODE_PREVIOUS_SCROLL_SPEED, 8 },
		{ 8, CodeDetector::CODE_PREVIOUS_SCROLL_SPEED, 5 },
		{ 1.25f, CodeDetector::CODE_NEXT_SCROLL_SPEED, 0.5f },
		{ 1.25f, CodeDetector::CODE_PREVIOUS_SCROLL_SPEED, 8 },
	};
	for( const auto &c: cases )
	{
		float fSpeed = c.fFrom;
		CodePlayerOptions po;
		po.pfScrollSpeed = &fSpeed;
		CodeDetector::ApplyOptionCode( c.iCode, po );
		EXPECT_EQ( fSpeed, c.fTo ) << c.fFrom << " " << c.iCode;
	}
}

TEST( CodeDetector, TurnsAndAppearances )
{
	bool turns[13] = {};
	float appearances[63] = {};
	CodePlayerOptions po;
	po.pbTurns = turns; po.iNumTurns = 13;
	po.pfAppearances = appearances; po.iNumAppearances = 63;
	CodeDetector::ApplyOptionCode( CodeDetector::CODE_MIRROR, po );
	EXPECT_TRUE( turns[1] );
	// The same code a second time switches the turn off again.
	CodeDetector::ApplyOptionCode( CodeDetector::CODE_MIRROR, po );
	for( bool b: turns ) EXPECT_FALSE( b );
	// Appearances exclude each other: Hidden sets entry 0 and clears entry 6.
	appearances[6] = 1;
	CodeDetector::ApplyOptionCode( CodeDetector::CODE_HIDDEN, po );
	EXPECT_EQ( appearances[0], 1 );
	EXPECT_EQ( appearances[6], 0 );
}

TEST( CodeDetector, OptionCodesNeedAStyle )
{
	ScopedInputHooks hooks;
	EXPECT_FALSE( CodeDetector::ApplyOptionCodes( GAME_CONTROLLER_1 ) );
}
