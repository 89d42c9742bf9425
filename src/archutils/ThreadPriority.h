#ifndef THREAD_PRIORITY_H
#define THREAD_PRIORITY_H

// Raises the calling thread's scheduling priority: real-time round-robin
// just above normal threads, or real-time first-in-first-out at the top.
// Without the privilege the system refuses; the caller decides what to say.

#include "core/global.h"

enum ThreadPriority
{
	THREAD_PRIORITY_ABOVE_NORMAL,
	THREAD_PRIORITY_TIME_CRITICAL
};

// False with the system's error text when refused.
bool SetCurrentThreadPriority( ThreadPriority p, CStdString &sError );

#endif
