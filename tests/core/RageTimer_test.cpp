/*
 * Checks the timer against real sleeps, fixed stamps and the system's monotonic clock. Comparisons
 * that depend on the scheduler get loose bounds, while arithmetic on fixed stamps is compared
 * exactly. The caching test refreshes the stored time itself before relying on it, so the tests
 * need no particular order.
 */
#include "core/global.h"
#include "core/RageTimer.h"
#include <gtest/gtest.h>
#include <thread>
#include <time.h>

TEST( RageTimer, DeltaTimeMeasuresThenResets )
{
	RageTimer t;
	std::this_thread::sleep_for( std::chrono::milliseconds( 100 ) );
	const float fFirst = t.GetDeltaTime();
	EXPECT_GE( fFirst, 0.09f );
	EXPECT_LE( fFirst, 0.2f );
	// The first call moved the stamp to now, so this one measures only the gap between the two
	// calls.
	EXPECT_LT( t.GetDeltaTime(), 0.01f );
}

TEST( RageTimer, ArithmeticAndOrdering )
{
	RageTimer t;
	EXPECT_FALSE( t.IsZero() );
	EXPECT_LT( (t + 1.0f).SecondsAgo(), 0 );
	EXPECT_NEAR( (t + 1.5f) - t, 1.5f, 1e-5f );
	EXPECT_NEAR( t - (t + -0.25f), 0.25f, 1e-5f );
	EXPECT_TRUE( t < t + 0.001f );

	// Carrying across the microsecond field.
	const RageTimer u = RageTimer( 3, 999999 ) + 0.000002f;
	EXPECT_EQ( u.m_iSecs, 4 );
	EXPECT_EQ( u.m_iUS, 1 );

	// Before the program started, microseconds stay in range and the stamp
	// never turns into "not set".
	const RageTimer v = RageTimer( 0, 5 ) + -1.25f;
	// 5 us minus 1250000 us is -1249995 us, held as -2 s plus 750005 us.
	EXPECT_EQ( v.m_iSecs, -2 );
	EXPECT_EQ( v.m_iUS, 750005 );
	EXPECT_FALSE( (RageTimer( 0, 5 ) + -0.000005f).IsZero() );
	EXPECT_TRUE( RageZeroTimer.IsZero() );
}

TEST( RageTimer, HalfMovesBackHalfTheTimeToNow )
{
	RageTimer t = RageTimer() + -2.0f;
	EXPECT_NEAR( t.Half().Ago(), 3.0f, 0.05f );
}

TEST( RageTimer, SecondsSinceStartCachesUntilRefreshed )
{
	const float fRefreshed = RageTimer::GetSecondsSinceStart( true );
	std::this_thread::sleep_for( std::chrono::milliseconds( 20 ) );
	// The sleep must not show: without a refresh the stored value comes back, hence exact
	// equality.
	EXPECT_EQ( RageTimer::GetSecondsSinceStart( false ), fRefreshed );
	EXPECT_GT( RageTimer::GetSecondsSinceStart( true ), fRefreshed );
}

TEST( RageTimer, MonotonicTimesConvertBothWaysToTheMicrosecond )
{
	timespec ts;
	clock_gettime( CLOCK_MONOTONIC, &ts );
	const RageTimer t = RageTimer::FromMonotonic( ts.tv_sec, ts.tv_nsec / 1000 );
	EXPECT_EQ( t.GetMonotonicMicroseconds(), int64_t( ts.tv_sec ) * 1000000 + ts.tv_nsec / 1000 );
	EXPECT_NEAR( t.Ago(), 0.0f, 0.05f );
	const RageTimer later = RageTimer::FromMonotonic( ts.tv_sec + 2, ts.tv_nsec / 1000 + 5 );
	EXPECT_NEAR( later - t, 2.000005f, 1e-6f );
}
