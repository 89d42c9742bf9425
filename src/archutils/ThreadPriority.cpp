/*
 * Moves the calling thread to a real-time policy and hands back the system's reason when that
 * fails.
 */
#include "core/global.h"
#include "archutils/ThreadPriority.h"

#include <cstring>
#include <pthread.h>
#include <sched.h>

bool SetCurrentThreadPriority( ThreadPriority p, CStdString &sError )
{
	sched_param param;
	int iPolicy;
	if( p == THREAD_PRIORITY_TIME_CRITICAL )
	{
		iPolicy = SCHED_FIFO;
		param.sched_priority = sched_get_priority_max( SCHED_FIFO );
	}
	else
	{
		iPolicy = SCHED_RR;
		param.sched_priority = sched_get_priority_min( SCHED_RR );
	}
	const int iErr = pthread_setschedparam( pthread_self(), iPolicy, &param );
	if( iErr == 0 )
		return true;
	// pthread calls return the error number instead of setting errno.
	sError = strerror( iErr );
	return false;
}
