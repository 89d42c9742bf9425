#ifndef RAGE_TIMER_H
#define RAGE_TIMER_H

// A time stamp on the program's monotonic clock: whole seconds and
// microseconds since the program started. The zero timer means "not set".
// Stamps moved back past the start are negative (seconds below zero,
// microseconds always 0..999999).

#include "core/global.h"

class RageTimer
{
public:
	RageTimer() { Touch(); }
	RageTimer( int iSecs, int iUS ): m_iSecs( iSecs ), m_iUS( iUS ) {}

	void Touch();
	void SetToNow() { Touch(); }
	bool IsZero() const { return m_iSecs == 0 && m_iUS == 0; }
	void SetZero() { m_iSecs = m_iUS = 0; }

	// Seconds from the stamp to now; negative for a stamp in the future.
	float Ago() const;
	float SecondsAgo() const { return Ago(); }
	// Seconds since the stamp; the stamp then becomes now.
	float GetDeltaTime();
	// The stamp moved back by half the time from it to now.
	RageTimer Half() const;

	// Seconds since the program started. Without refresh, the clock as it was
	// last refreshed (callers read it many times per frame).
	static float GetSecondsSinceStart( bool bRefresh = true );

	// The stamp of a CLOCK_MONOTONIC time, the clock this timer runs on and
	// the kernel stamps device events with; and back.
	static RageTimer FromMonotonic( int64_t iSecs, int64_t iUS );
	int64_t GetMonotonicMicroseconds() const;

	// Whole microseconds since program start, as the clock reads now. A
	// test clock replaces "now" with its own (null restores the real clock);
	// everything that stamps or ages time follows it.
	typedef int64_t (*NowFn)();
	static void SetNowFn( NowFn fn );
	static int64_t GetMicrosecondsSinceStart();
	// Exact seconds from rhs to this, in double precision.
	double SecondsSince( const RageTimer &rhs ) const;

	// A new timer moved by fSeconds (negative moves it back).
	RageTimer operator+( float fSeconds ) const;
	// Seconds from rhs to this.
	float operator-( const RageTimer &rhs ) const { return Difference( *this, rhs ); }
	bool operator<( const RageTimer &rhs ) const;
	static float Difference( const RageTimer &lhs, const RageTimer &rhs );

	int m_iSecs = 0, m_iUS = 0;
};

extern const RageTimer RageZeroTimer;

#endif
