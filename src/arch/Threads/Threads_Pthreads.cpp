/*
 * Wraps the pthread and POSIX semaphore calls; a failure that is checked ends in a fatal error,
 * while a time-out or a busy lock is a plain false. The pthread calls hand back their error code,
 * which CheckCall tests; the semaphore calls return -1 and set errno, so those methods test it
 * themselves. DeadlineAfter turns the relative time-outs into the absolute times the timed calls
 * want, on the clock each of them measures by.
 */
#include "core/global.h"
#include "arch/Threads/Threads_Pthreads.h"
#include "core/RageException.h"

#include <cerrno>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

uint64_t GetCurrentThreadIdImpl()
{
	return (uint64_t) syscall( SYS_gettid );
}

void SetCurrentThreadNameImpl( const char *szName )
{
	// The kernel keeps 15 characters; longer names are refused outright.
	char szShort[16];
	strncpy( szShort, szName, sizeof(szShort) - 1 );
	// strncpy writes no terminator when the name fills the space, so it is added here: "Background
	// loader" becomes "Background load".
	szShort[sizeof(szShort) - 1] = '\0';
	pthread_setname_np( pthread_self(), szShort );
}

double GetMonotonicSecondsImpl()
{
	timespec ts;
	clock_gettime( CLOCK_MONOTONIC, &ts );
	return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Example: 1.5 s from 10.75 s gives 11 s and 1250000000 ns, which the carry turns into 12 s and
// 250000000 ns. The timed calls reject a nanosecond field of a full second or more; one carry is
// enough, as both parts are below a second.
static timespec DeadlineAfter( clockid_t iClock, double fSeconds )
{
	timespec ts;
	clock_gettime( iClock, &ts );
	const time_t iWhole = (time_t) fSeconds;
	ts.tv_sec += iWhole;
	ts.tv_nsec += (long) ((fSeconds - iWhole) * 1e9);
	if( ts.tv_nsec >= 1000000000L )
	{
		ts.tv_sec += 1;
		ts.tv_nsec -= 1000000000L;
	}
	return ts;
}

static void CheckCall( int iRet, const char *szCall )
{
	if( iRet != 0 )
		RageFatalError( "%s failed: %s", szCall, strerror(iRet) );
}

ThreadImpl_Pthreads::ThreadImpl_Pthreads( void *(*pFunc)( void * ), void *pData )
{
	CheckCall( pthread_create( &m_Thread, nullptr, pFunc, pData ), "pthread_create" );
}

void ThreadImpl_Pthreads::Join()
{
	CheckCall( pthread_join( m_Thread, nullptr ), "pthread_join" );
}

MutexImpl_Pthreads::MutexImpl_Pthreads()
{
	CheckCall( pthread_mutex_init( &m_Mutex, nullptr ), "pthread_mutex_init" );
}

MutexImpl_Pthreads::~MutexImpl_Pthreads()
{
	// A mutex still held at exit (a fatal error inside a lock) is left alone.
	pthread_mutex_destroy( &m_Mutex );
}

void MutexImpl_Pthreads::Lock()
{
	CheckCall( pthread_mutex_lock( &m_Mutex ), "pthread_mutex_lock" );
}

bool MutexImpl_Pthreads::LockTimeout( double fSeconds )
{
	const timespec ts = DeadlineAfter( CLOCK_REALTIME, fSeconds );
	const int iRet = pthread_mutex_timedlock( &m_Mutex, &ts );
	if( iRet == ETIMEDOUT )
		return false;
	CheckCall( iRet, "pthread_mutex_timedlock" );
	return true;
}

bool MutexImpl_Pthreads::TryLock()
{
	const int iRet = pthread_mutex_trylock( &m_Mutex );
	if( iRet == EBUSY )
		return false;
	CheckCall( iRet, "pthread_mutex_trylock" );
	return true;
}

void MutexImpl_Pthreads::Unlock()
{
	CheckCall( pthread_mutex_unlock( &m_Mutex ), "pthread_mutex_unlock" );
}

EventImpl_Pthreads::EventImpl_Pthreads()
{
	pthread_condattr_t attr;
	pthread_condattr_init( &attr );
	// Must be the clock Wait builds its deadline from; a condition variable otherwise measures by
	// the wall clock.
	pthread_condattr_setclock( &attr, CLOCK_MONOTONIC );
	CheckCall( pthread_cond_init( &m_Cond, &attr ), "pthread_cond_init" );
	pthread_condattr_destroy( &attr );
}

EventImpl_Pthreads::~EventImpl_Pthreads()
{
	pthread_cond_destroy( &m_Cond );
}

bool EventImpl_Pthreads::Wait( MutexImpl_Pthreads *pMutex, double fTimeoutSeconds )
{
	if( fTimeoutSeconds < 0 )
	{
		// Releases the mutex while asleep and holds it again on return. A wake-up can come without
		// a signal, so callers have to test their condition again.
		CheckCall( pthread_cond_wait( &m_Cond, pMutex->Get() ), "pthread_cond_wait" );
		return true;
	}
	const timespec ts = DeadlineAfter( CLOCK_MONOTONIC, fTimeoutSeconds );
	const int iRet = pthread_cond_timedwait( &m_Cond, pMutex->Get(), &ts );
	if( iRet == ETIMEDOUT )
		return false;
	CheckCall( iRet, "pthread_cond_timedwait" );
	return true;
}

void EventImpl_Pthreads::Signal()
{
	pthread_cond_signal( &m_Cond );
}

void EventImpl_Pthreads::Broadcast()
{
	pthread_cond_broadcast( &m_Cond );
}

SemaImpl_Pthreads::SemaImpl_Pthreads( unsigned iInitialValue )
{
	if( sem_init( &m_Sem, 0, iInitialValue ) == -1 )
		RageFatalError( "sem_init failed: %s", strerror(errno) );
}

SemaImpl_Pthreads::~SemaImpl_Pthreads()
{
	sem_destroy( &m_Sem );
}

int SemaImpl_Pthreads::GetValue()
{
	int iValue = 0;
	// Other threads may post or wait meanwhile, so the count can be out of date on return.
	sem_getvalue( &m_Sem, &iValue );
	return iValue;
}

void SemaImpl_Pthreads::Post()
{
	if( sem_post( &m_Sem ) == -1 )
		RageFatalError( "sem_post failed: %s", strerror(errno) );
}

bool SemaImpl_Pthreads::Wait( double fTimeoutSeconds )
{
	if( fTimeoutSeconds < 0 )
	{
		// A signal handler can interrupt the wait without a post; only then is it retried.
		while( sem_wait( &m_Sem ) == -1 )
			if( errno != EINTR )
				RageFatalError( "sem_wait failed: %s", strerror(errno) );
		return true;
	}
	// Worked out once: being absolute, it lets the retries after a signal share one time-out
	// instead of starting it anew.
	const timespec ts = DeadlineAfter( CLOCK_REALTIME, fTimeoutSeconds );
	for(;;)
	{
		if( sem_timedwait( &m_Sem, &ts ) == 0 )
			return true;
		if( errno == ETIMEDOUT )
			return false;
		if( errno != EINTR )
			RageFatalError( "sem_timedwait failed: %s", strerror(errno) );
	}
}

bool SemaImpl_Pthreads::TryWait()
{
	for(;;)
	{
		if( sem_trywait( &m_Sem ) == 0 )
			return true;
		if( errno == EAGAIN )
			return false;
		if( errno != EINTR )
			RageFatalError( "sem_trywait failed: %s", strerror(errno) );
	}
}
