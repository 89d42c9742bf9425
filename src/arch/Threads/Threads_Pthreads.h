#ifndef THREADS_PTHREADS_H
#define THREADS_PTHREADS_H

// The pthread layer under RageThread, RageMutex, RageEvent and RageSemaphore:
// thin wrappers that take relative time-outs. Event waits run on the
// monotonic clock, so a change of the wall clock never shortens or stretches
// them. The lock and semaphore time-outs only decide when a stuck wait is
// reported; they use the wall clock, whose timed calls every thread checker
// understands.

#include <pthread.h>
#include <semaphore.h>
#include <cstdint>

// The kernel's id of the calling thread (never 0).
uint64_t GetCurrentThreadIdImpl();
// Names the calling thread for debuggers and `ps` (cut to the system's limit).
void SetCurrentThreadNameImpl( const char *szName );
// Seconds on the monotonic clock.
double GetMonotonicSecondsImpl();

class ThreadImpl_Pthreads
{
public:
	// Starts pFunc( pData ) on a new thread; fatal when the system refuses.
	ThreadImpl_Pthreads( void *(*pFunc)( void * ), void *pData );
	ThreadImpl_Pthreads( const ThreadImpl_Pthreads & ) = delete;
	ThreadImpl_Pthreads &operator=( const ThreadImpl_Pthreads & ) = delete;
	void Join();

private:
	pthread_t m_Thread;
};

// A plain (non-recursive) mutex; recursion and owner bookkeeping live above.
class MutexImpl_Pthreads
{
public:
	MutexImpl_Pthreads();
	~MutexImpl_Pthreads();
	MutexImpl_Pthreads( const MutexImpl_Pthreads & ) = delete;
	MutexImpl_Pthreads &operator=( const MutexImpl_Pthreads & ) = delete;

	void Lock();
	// False when the time-out (wall clock) passed first.
	bool LockTimeout( double fSeconds );
	bool TryLock();
	void Unlock();
	pthread_mutex_t *Get() { return &m_Mutex; }

private:
	pthread_mutex_t m_Mutex;
};

class EventImpl_Pthreads
{
public:
	EventImpl_Pthreads();
	~EventImpl_Pthreads();
	EventImpl_Pthreads( const EventImpl_Pthreads & ) = delete;
	EventImpl_Pthreads &operator=( const EventImpl_Pthreads & ) = delete;

	// Waits with pMutex held; a negative time-out waits until woken. False
	// when the time-out passed first.
	bool Wait( MutexImpl_Pthreads *pMutex, double fTimeoutSeconds );
	void Signal();
	void Broadcast();

private:
	pthread_cond_t m_Cond;
};

class SemaImpl_Pthreads
{
public:
	explicit SemaImpl_Pthreads( unsigned iInitialValue );
	~SemaImpl_Pthreads();
	SemaImpl_Pthreads( const SemaImpl_Pthreads & ) = delete;
	SemaImpl_Pthreads &operator=( const SemaImpl_Pthreads & ) = delete;

	int GetValue();
	void Post();
	// False when the time-out (wall clock) passed first; a negative
	// time-out waits for a post.
	bool Wait( double fTimeoutSeconds );
	bool TryWait();

private:
	sem_t m_Sem;
};

#endif
