/*
 * Time is read through one atomic function pointer, with time() used while the pointer is null.
 */
#include "core/global.h"
#include "core/WallClock.h"
#include <atomic>

namespace
{
std::atomic<WallClock::NowFn> g_pNowFn( nullptr );
}

void WallClock::SetNowFn( NowFn fn )
{
	g_pNowFn.store( fn );
}

int64_t WallClock::Now()
{
	// Loaded once, so a swap to null between the test and the call does no harm.
	const NowFn fn = g_pNowFn.load();
	return fn ? fn() : (int64_t) time( nullptr );
}

tm WallClock::LocalNow()
{
	const time_t t = (time_t) Now();
	tm out;
	localtime_r( &t, &out );
	return out;
}
