#ifndef WALL_CLOCK_H
#define WALL_CLOCK_H

// The calendar time the machine's ledgers are stamped with: the system's
// time by default. Tests and tools put a clock of their own in its place
// (null restores the system's); the swap is safe from any thread.

#include "core/global.h"
#include <ctime>

namespace WallClock
{
	typedef int64_t (*NowFn)();
	void SetNowFn( NowFn fn );
	// Seconds since the epoch.
	int64_t Now();
	// Now in broken-down local time.
	tm LocalNow();
}

#endif
