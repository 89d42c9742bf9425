// ThreadSanitizer: InputFilterThreads
#include "core/global.h"
#include "input/InputFilter.h"
#include "config/PrefsManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>

namespace
{
// The filter's time. It stands still unless a test assigns to it, which makes debounce and hold
// times exact.
RageTimer g_Now( 1000, 0 );
RageTimer FakeClock() { return g_Now; }

class InputFilterTest: public ::testing::Test
{
protected:
	void SetUp() override
	{
		g_Now = RageTimer( 1000, 0 );
		// Clock and preferences are in place before the filter is built, and TearDown() takes them
		// away after it is gone.
		InputFilter::SetClock( FakeClock );
		m_pPrefs.reset( new PrefsManager );
		PREFSMAN = m_pPrefs.get();
		m_pFilter.reset( new InputFilter );
	}
	void TearDown() override
	{
		m_pFilter.reset();
		PREFSMAN = nullptr;
		InputFilter::SetClock( nullptr );
	}
	// The stamp is given separately from the clock, so a test can report a change as of another
	// moment than "now".
	void Press( DeviceButton b, bool bDown, const RageTimer &ts )
	{
		m_pFilter->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, b, bDown ? 1.0f : 0.0f, ts ), bDown );
	}
	// Taking the events empties the filter's queue, so each call returns what has come since the
	// last one.
	std::vector<InputEvent> Take()
	{
		std::vector<InputEvent> v;
		m_pFilter->GetInputEvents( v );
		return v;
	}

	LogCapture m_Log;
	std::unique_ptr<PrefsManager> m_pPrefs;
	std::unique_ptr<InputFilter> m_pFilter;
};
}

TEST_F( InputFilterTest, WithoutDebounceEveryChangeIsQueuedAtOnce )
{
	Press( 'a', true, g_Now );
	Press( 'a', true, g_Now ); // no change: nothing
	Press( 'a', false, g_Now + 0.01f );
	std::vector<InputEvent> v = Take();
	ASSERT_EQ( v.size(), 2u );
	EXPECT_EQ( v[0].m_Type, IET_FIRST_PRESS );
	EXPECT_EQ( v[1].m_Type, IET_RELEASE );
	EXPECT_EQ( v[1].m_DeviceInput.ToString(), "Key_a" );
	EXPECT_TRUE( Take().empty() );
	EXPECT_EQ( InputEventTypeToString( IET_FAST_REPEAT ), "IET_FAST_REPEAT" );
	EXPECT_EQ( InputEventTypeToString( InputEventType( 9 ) ), "What?" );
}

TEST_F( InputFilterTest, DebounceHoldsAReleaseBackAndSwallowsABounce )
{
	PREFSMAN->m_fInputDebounceTime.Set( 0.05f );
	const RageTimer t = g_Now;
	Press( 'a', true, t );
	ASSERT_EQ( Take().size(), 1u );

	// The release comes 0.02 s after the reported press, inside the 0.05 s debounce. It is held
	// back, and the button still counts as pressed.
	g_Now = t + 0.02f;
	Press( 'a', false, g_Now );
	g_Now = t + 0.04f;
	m_pFilter->Update( 0.02f );
	EXPECT_TRUE( Take().empty() );
	EXPECT_TRUE( m_pFilter->IsBeingPressed( DeviceInput( DEVICE_KEYBOARD, 'a' ) ) );

	// The wait runs from the last reported change, not from the release: 0.051 s after the press
	// is enough, though the release is just 0.031 s old.
	g_Now = t + 0.051f;
	m_pFilter->Update( 0.011f );
	std::vector<InputEvent> v = Take();
	ASSERT_EQ( v.size(), 1u );
	EXPECT_EQ( v[0].m_Type, IET_RELEASE );
	EXPECT_EQ( v[0].m_DeviceInput.level, 0 );
	// The late event carries the time of the real release, not the time at which it was let
	// through.
	EXPECT_EQ( v[0].m_DeviceInput.ts - t, 0.02f );

	// A bounce back to the reported state within the debounce: no event.
	g_Now = t + 0.2f;
	Press( 'b', true, g_Now );
	Take();
	g_Now = t + 0.21f;
	Press( 'b', false, g_Now );
	g_Now = t + 0.22f;
	Press( 'b', true, g_Now );
	// Ten steps of 0.02 s go well past the debounce, so a release that was merely delayed would
	// have shown up by now.
	for( int i = 0; i < 10; ++i )
	{
		g_Now = g_Now + 0.02f;
		m_pFilter->Update( 0.02f );
	}
	for( const InputEvent &e: Take() )
		EXPECT_NE( e.m_Type, IET_RELEASE );
}

TEST_F( InputFilterTest, APastStateComesFromTheStampsOfTheReportedChanges )
{
	const RageTimer t0 = g_Now;
	const DeviceInput a( DEVICE_KEYBOARD, 'a' );
	// Seconds held as of a moment in the past; a negative value means the button was up then.
	const auto At = [&]( float fSeconds ) { return m_pFilter->GetSecsHeldAt( a, t0 + fSeconds ); };
	EXPECT_LT( At( 0 ), 0 );
	Press( 'a', true, t0 );
	Press( 'a', false, t0 + 0.2f );
	Press( 'a', true, t0 + 0.5f );
	// The stamp of a change already belongs to the new state: at 0 the button is down for 0 s, at
	// 0.2 it is up. At 0.6 the time counts from the second press, at 0.5.
	const struct { float fAt, fHeld; } cases[] = { { -0.1f, -1 }, { 0, 0 }, { 0.1f, 0.1f }, { 0.2f, -1 }, { 0.3f, -1 }, { 0.6f, 0.1f } };
	for( const auto &c: cases )
		EXPECT_NEAR( At( c.fAt ), c.fHeld, 1e-5 ) << c.fAt;

	// Only the last few changes are kept: before them the button was held
	// for an unknown time, or up.
	for( float f: { 0.7f, 0.8f, 0.9f, 1.0f } )
		Press( 'a', f != 0.7f && f != 0.9f, t0 + f );
	// The press at 0.5 is no longer kept. The release at 0.7 shows that the button was down before
	// it, but not since when, so the answer is 0 and not 0.1.
	EXPECT_EQ( At( 0.6f ), 0 );
	EXPECT_NEAR( At( 0.85f ), 0.05f, 1e-5 );
	EXPECT_LT( At( 0.75f ), 0 );
	EXPECT_NEAR( At( 2 ), 1, 1e-5 );
}

TEST_F( InputFilterTest, InvalidInputsAreDroppedWithAWarning )
{
	m_pFilter->ButtonPressed( DeviceInput( InputDevice( 22 ), 22, 1, g_Now ), true );
	m_pFilter->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, 513, 1, g_Now ), true );
	m_pFilter->ButtonPressed( DeviceInput( DEVICE_JOY1, -1, 1, g_Now ), true );
	EXPECT_TRUE( m_Log.Has( "Invalid device 22,22" ) );
	// The second number is the count of buttons on that device: 513 is the first one past the end
	// of the keyboard.
	EXPECT_TRUE( m_Log.Has( "Invalid button 513,513" ) );
	EXPECT_TRUE( m_Log.Has( "Invalid button -1,56" ) );
	// A missing time stamp is warned about, but the press is kept. It is the one event found
	// below; the three invalid ones left none.
	m_pFilter->ButtonPressed( DeviceInput( DEVICE_JOY1, 0, 1 ), true );
	EXPECT_TRUE( m_Log.Has( "zero timestamp is invalid" ) );
	EXPECT_EQ( Take().size(), 1u );
}

namespace
{
// The frames, counted from 1, in which a repeat of each kind was seen.
struct Repeats { std::vector<int> slow, fast; };
Repeats HoldFor( InputFilter &filter, float fSeconds, int iFps )
{
	Repeats r;
	// Adding one half rounds to the nearest frame, so a product that falls just short of a whole
	// number does not lose one.
	const int iFrames = int( fSeconds * iFps + 0.5f );
	for( int f = 1; f <= iFrames; ++f )
	{
		// The fake clock does not move here: repeats depend on the time steps handed to Update().
		filter.Update( 1.0f / iFps );
		std::vector<InputEvent> v;
		filter.GetInputEvents( v );
		for( const InputEvent &e: v )
		{
			if( e.m_Type == IET_SLOW_REPEAT )
				r.slow.push_back( f );
			if( e.m_Type == IET_FAST_REPEAT )
				r.fast.push_back( f );
		}
	}
	return r;
}
}

TEST_F( InputFilterTest, HeldButtonsRepeatSlowThenFast )
{
	Press( 'a', true, g_Now );
	Take();
	const Repeats r = HoldFor( *m_pFilter, 2.0f, 60 );
	// In the frames whose (float) hold time crosses 0.375, 0.5, ... 1.5 s.
	ASSERT_EQ( r.slow.size(), 10u );
	for( size_t k = 0; k < r.slow.size(); ++k )
		EXPECT_NEAR( r.slow[k] / 60.0, 0.375 + 0.125 * k, 1 / 60.0 + 1e-6 ) << k;
	ASSERT_FALSE( r.fast.empty() );
	EXPECT_EQ( r.fast.front(), 98 ); // 1.625 s
	// At 1.625, 1.75 and 1.875 s. The run ends at 2.0 s, before the next one counts as reached.
	EXPECT_EQ( r.fast.size(), 3u );

	// ResetKeyRepeat starts over: the next repeat is 0.375 s away.
	m_pFilter->ResetKeyRepeat( DeviceInput( DEVICE_KEYBOARD, 'a' ) );
	EXPECT_EQ( m_pFilter->GetSecsHeld( DeviceInput( DEVICE_KEYBOARD, 'a' ) ), 0 );
	// 0.375 s is 22.5 frames, so the repeat falls in frame 23. The next, at 0.5 s, lies beyond
	// these 24 frames.
	EXPECT_EQ( HoldFor( *m_pFilter, 0.4f, 60 ).slow, std::vector<int>{ 23 } );
}

TEST_F( InputFilterTest, OptionScreenRatesMakeEveryRepeatFast )
{
	// The first repeat comes one interval after the delay: 0.25 + 1/12 is 1/3 s, or frame 20. The
	// fast delay equals the slow one, so no time is left for slow repeats.
	m_pFilter->SetRepeatRate( 0.25f, 12, 0.25f, 12 );
	Press( 'a', true, g_Now );
	Take();
	const Repeats r = HoldFor( *m_pFilter, 0.5f, 60 );
	EXPECT_TRUE( r.slow.empty() );
	// 1/3 s, then every 1/12 s.
	EXPECT_EQ( r.fast, ( std::vector<int>{ 20, 25, 30 } ) );
	m_pFilter->ResetRepeatRate();
	// The button is still held from before, so its hold time has to start over for the default
	// rates to be seen from their beginning.
	m_pFilter->ResetKeyRepeat( DeviceInput( DEVICE_KEYBOARD, 'a' ) );
	EXPECT_EQ( HoldFor( *m_pFilter, 0.4f, 60 ).slow, std::vector<int>{ 23 } );
}

TEST_F( InputFilterTest, ResetReleasesEveryHeldButtonAndCommentsAreKept )
{
	Press( 'a', true, g_Now );
	m_pFilter->ButtonPressed( DeviceInput( DEVICE_JOY3, JOY_1, -1, g_Now ), true );
	m_pFilter->SetButtonComment( DeviceInput( DEVICE_JOY3, JOY_1 ), "left, top" );
	Take();
	m_pFilter->Reset();
	// Reset() queues a release for each button that was down, the keyboard before the joystick.
	std::vector<InputEvent> v = Take();
	ASSERT_EQ( v.size(), 2u );
	EXPECT_EQ( v[0].m_Type, IET_RELEASE );
	EXPECT_EQ( v[1].m_DeviceInput.ToString(), "Joy3_1" );
	EXPECT_FALSE( m_pFilter->IsBeingPressed( DeviceInput( DEVICE_JOY3, JOY_1 ) ) );
	EXPECT_EQ( m_pFilter->GetButtonComment( DeviceInput( DEVICE_JOY3, JOY_1 ) ), "left, top" );
}

// Drivers press and release from their own threads while the main thread
// updates and takes events: nothing is lost, nothing is torn.
TEST( InputFilterThreads, DriversReportWhileTheMainThreadUpdates )
{
	LogCapture log;
	InputFilter filter;
	const int iThreads = 4, iPresses = 300;
	std::atomic<bool> bDone { false };
	std::vector<std::thread> threads;
	for( int t = 0; t < iThreads; ++t )
		threads.emplace_back( [&filter, t]
		{
			// Each thread has a joystick of its own and alternates press and release, so each call
			// is a change and must yield exactly one event. iPresses is a constant and needs no
			// capture.
			for( int i = 0; i < iPresses; ++i )
			{
				filter.ButtonPressed( DeviceInput( InputDevice( DEVICE_JOY1 + t ), JOY_1, -1, RageTimer() ), true );
				filter.ButtonPressed( DeviceInput( InputDevice( DEVICE_JOY1 + t ), JOY_1, -1, RageTimer() ), false );
			}
		} );
	int iPressCount[iThreads] = {}, iReleaseCount[iThreads] = {};
	auto Count = [&]
	{
		std::vector<InputEvent> v;
		filter.GetInputEvents( v );
		for( const InputEvent &e: v )
		{
			const int t = e.m_DeviceInput.device - DEVICE_JOY1;
			if( e.m_Type == IET_FIRST_PRESS ) ++iPressCount[t];
			if( e.m_Type == IET_RELEASE ) ++iReleaseCount[t];
		}
	};
	// Joining is left to a thread of its own, so the main thread can go on updating until the last
	// driver is done.
	std::thread watcher( [&] { for( auto &th: threads ) th.join(); bDone = true; } );
	while( !bDone )
	{
		filter.Update( 1 / 60.0f );
		filter.IsBeingPressed( DeviceInput( DEVICE_JOY1, JOY_1 ) );
		filter.GetSecsHeld( DeviceInput( DEVICE_JOY2, JOY_1 ) );
		filter.ResetKeyRepeat( DeviceInput( DEVICE_JOY3, JOY_1 ) );
		Count();
	}
	watcher.join();
	// Fetches what was queued after the loop's last look; without it the totals could fall short.
	Count();
	for( int t = 0; t < iThreads; ++t )
	{
		EXPECT_EQ( iPressCount[t], iPresses );
		EXPECT_EQ( iReleaseCount[t], iPresses );
	}
}
