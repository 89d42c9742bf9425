/*
 * Keeps time stamps by turning each into one 64-bit count of microseconds since the start,
 * calculating there and turning the result back. "Now" comes from MicrosecondsSinceStart, which
 * asks the installed clock function or, without one, subtracts g_iStartUS from CLOCK_MONOTONIC.
 * FromMicroseconds is the way back to a stamp for the methods here, so its rules for zero and
 * negative times hold for their results.
 */
#include "core/global.h"
#include "core/RageTimer.h"

#include <atomic>
#include <cmath>
#include <time.h>

const RageTimer RageZeroTimer( 0, 0 );

namespace
{
int64_t NowMicroseconds()
{
	timespec ts;
	clock_gettime( CLOCK_MONOTONIC, &ts );
	return int64_t( ts.tv_sec ) * 1000000 + ts.tv_nsec / 1000;
}

// Taken during static initialisation, as close to program start as the
// engine can observe.
const int64_t g_iStartUS = NowMicroseconds();

std::atomic<RageTimer::NowFn> g_pNowFn { nullptr };

int64_t MicrosecondsSinceStart()
{
	// Loaded once into a local, so a SetNowFn( nullptr ) on another thread cannot come between the
	// test and the call.
	if( RageTimer::NowFn fn = g_pNowFn.load( std::memory_order_relaxed ) )
		return fn();
	return NowMicroseconds() - g_iStartUS;
}

std::atomic<int64_t> g_iLastRefreshUS { 0 };

int64_t ToMicroseconds( const RageTimer &t ) { return int64_t( t.m_iSecs ) * 1000000 + t.m_iUS; }

RageTimer FromMicroseconds( int64_t iUS )
{
	// Exactly the start would read as "not set"; a microsecond off is harmless.
	if( iUS == 0 )
		iUS = 1;
	// Division truncates toward zero, so a negative time needs a borrow: -1500000 gives -1 and
	// -500000, which becomes -2 seconds and 500000 microseconds.
	int64_t iSecs = iUS / 1000000, iRest = iUS % 1000000;
	if( iRest < 0 )
	{
		--iSecs;
		iRest += 1000000;
	}
	return RageTimer( int( iSecs ), int( iRest ) );
}
}

void RageTimer::Touch()
{
	*this = FromMicroseconds( MicrosecondsSinceStart() );
}

float RageTimer::Ago() const
{
	// Subtracted as integers first: a float has 24 significant bits and would lose microseconds on
	// large stamps.
	return float( MicrosecondsSinceStart() - ToMicroseconds( *this ) ) / 1000000.0f;
}

float RageTimer::GetDeltaTime()
{
	// One reading serves both the result and the new stamp, so successive deltas leave no gap.
	const int64_t iNow = MicrosecondsSinceStart();
	const float fRet = float( iNow - ToMicroseconds( *this ) ) / 1000000.0f;
	*this = FromMicroseconds( iNow );
	return fRet;
}

RageTimer RageTimer::Half() const
{
	const int64_t iThen = ToMicroseconds( *this );
	// A stamp of 10 s read at 14 s becomes 10 - 4 / 2 = 8 s.
	return FromMicroseconds( iThen - (MicrosecondsSinceStart() - iThen) / 2 );
}

float RageTimer::GetSecondsSinceStart( bool bRefresh )
{
	// Zero means never refreshed, so the first call reads the clock even without bRefresh.
	if( bRefresh || g_iLastRefreshUS.load( std::memory_order_relaxed ) == 0 )
		g_iLastRefreshUS.store( MicrosecondsSinceStart(), std::memory_order_relaxed );
	return float( g_iLastRefreshUS.load( std::memory_order_relaxed ) ) / 1000000.0f;
}

RageTimer RageTimer::FromMonotonic( int64_t iSecs, int64_t iUS )
{
	return FromMicroseconds( iSecs * 1000000 + iUS - g_iStartUS );
}

int64_t RageTimer::GetMonotonicMicroseconds() const
{
	return ToMicroseconds( *this ) + g_iStartUS;
}

RageTimer RageTimer::operator+( float fSeconds ) const
{
	// Rounded, not truncated: 0.29f is slightly below 0.29 and would otherwise add 289999
	// microseconds.
	return FromMicroseconds( ToMicroseconds( *this ) + int64_t( std::llround( double( fSeconds ) * 1000000.0 ) ) );
}

bool RageTimer::operator<( const RageTimer &rhs ) const
{
	return ToMicroseconds( *this ) < ToMicroseconds( rhs );
}

float RageTimer::Difference( const RageTimer &lhs, const RageTimer &rhs )
{
	return float( ToMicroseconds( lhs ) - ToMicroseconds( rhs ) ) / 1000000.0f;
}

void RageTimer::SetNowFn( NowFn fn ) { g_pNowFn.store( fn, std::memory_order_relaxed ); }

int64_t RageTimer::GetMicrosecondsSinceStart() { return MicrosecondsSinceStart(); }

double RageTimer::SecondsSince( const RageTimer &rhs ) const
{
	return double( ToMicroseconds( *this ) - ToMicroseconds( rhs ) ) / 1000000.0;
}
