#ifndef RAGE_THREADS_H
#define RAGE_THREADS_H

// Named threads with per-thread checkpoint rings, named recursive locks that
// report stuck waits, condition events, semaphores and scoped locking.

#include "core/global.h"
#include <atomic>
#include <unistd.h> // before the usleep macro below, so its declaration keeps its name

class ThreadImpl_Pthreads;
class MutexImpl_Pthreads;
class EventImpl_Pthreads;
class SemaImpl_Pthreads;
struct ThreadSlot;

// Breadcrumbs for crash reports: every thread keeps its last few.
namespace Checkpoints
{
	// Records a checkpoint for the calling thread; message may be null.
	void SetCheckpoint( const char *file, int line, const char *message );
	// Also log each checkpoint as it is set (through LOG when it exists).
	void LogCheckpoints( bool bOn );
	// Every thread's name ("Thread: <name>") and its last checkpoints, oldest
	// first, as "file:line message", each followed by szDelim. Truncated to
	// iSize bytes (always terminated). Takes no lock and allocates nothing,
	// so a signal handler may call it.
	void GetLogs( char *pBuf, int iSize, const char *szDelim );
}

class RageThread
{
public:
	enum { MAX_THREADS = 128 };

	RageThread();
	// Waits for a started thread.
	~RageThread();
	RageThread( const RageThread & ) = delete;
	RageThread &operator=( const RageThread & ) = delete;

	// Set before Create: the thread's slot takes the name when it starts.
	void SetName( const CStdString &sName ) { m_sName = sName; }
	const CStdString &GetName() const { return m_sName; }

	// Starts pFunc( pData ) on a new thread in a free slot; fatal when all
	// slots are taken.
	void Create( int (*pFunc)( void * ), void *pData );
	bool IsCreated() const { return m_pSlot != nullptr; }
	// Joins the thread, frees its slot and returns pFunc's result.
	int Wait();
	uint64_t GetThreadId() const;

	static uint64_t GetCurrentThreadID();
	static const char *GetCurrentThreadName();
	// "Main thread" for the main thread, "Unknown thread" for an id that
	// no RageThread has.
	static const char *GetThreadNameByID( uint64_t iID );

private:
	CStdString m_sName;
	ThreadSlot *m_pSlot;
	ThreadImpl_Pthreads *m_pImpl;
};

// A named recursive lock: the owner may lock again, and each Lock needs its
// Unlock. A wait longer than the report time logs the lock's name, its owner,
// where the owner took it and every thread's checkpoints, then keeps waiting:
// some waits in the engine are long on purpose.
class RageMutex
{
public:
	explicit RageMutex( const CStdString &sName );
	~RageMutex();
	RageMutex( const RageMutex & ) = delete;
	RageMutex &operator=( const RageMutex & ) = delete;

	// szFile and iLine say where the lock is taken, for the report.
	void Lock( const char *szFile = nullptr, int iLine = -1 );
	bool TryLock();
	void Unlock();
	bool IsLockedByThisThread() const;

	const CStdString &GetName() const { return m_sName; }
	void SetName( const CStdString &sName ) { m_sName = sName; }

	// Seconds a lock or semaphore wait lasts before it is reported (10).
	static void SetStuckWaitReportSeconds( float fSeconds );

protected:
	MutexImpl_Pthreads *m_pMutex;

	// Owner bookkeeping, shared with RageEvent, which hands the lock to the
	// condition wait and takes it back.
	void MarkLocked( uint64_t iThread, int iCount, const char *szFile, int iLine );
	int MarkUnlocked();
	// Where the owner took the lock (null file: unknown).
	std::atomic<const char *> m_szLockFile;
	std::atomic<int> m_iLockLine;

private:
	CStdString m_sName;
	std::atomic<uint64_t> m_iLockedBy; // 0 when free
	int m_iLockCount;                  // touched by the owner only

	void ReportStuckLock( const char *szFile, int iLine ) const;
};

// Holds a lock for its lifetime (or until Unlock). The form with a source
// position logs "Lock at <file>:<line> took <seconds>" when the lock was held
// longer than 15 ms; the mutex-only form never times or reports.
class ScopedLock
{
public:
	explicit ScopedLock( RageMutex &mutex );
	ScopedLock( RageMutex &mutex, const char *szFile, int iLine );
	~ScopedLock();
	ScopedLock( const ScopedLock & ) = delete;
	ScopedLock &operator=( const ScopedLock & ) = delete;

	void Unlock();

private:
	RageMutex &m_Mutex;
	const char *m_szFile;
	int m_iLine;
	double m_fLockedAt; // negative: not timed
	bool m_bLocked;
};

#define RAGE_THREADS_CAT2( a, b ) a##b
#define RAGE_THREADS_CAT( a, b ) RAGE_THREADS_CAT2( a, b )
#define LockMut( m ) ScopedLock RAGE_THREADS_CAT( LocalLock, __LINE__ )( m, __FILE__, __LINE__ )

// A lock with a condition.
class RageEvent: public RageMutex
{
public:
	explicit RageEvent( const CStdString &sName );
	~RageEvent();

	// Called with the lock held; releases it while waiting. A negative
	// time-out waits until woken. False only when the time-out passed; a
	// wake-up may come without a Signal, so callers re-check their condition.
	bool Wait( float fTimeoutSeconds = -1 );
	// Wake one waiter / all waiters; called with the lock held.
	void Signal();
	void Broadcast();

private:
	EventImpl_Pthreads *m_pEvent;
};

class RageSemaphore
{
public:
	explicit RageSemaphore( const CStdString &sName, int iInitialValue = 0 );
	~RageSemaphore();
	RageSemaphore( const RageSemaphore & ) = delete;
	RageSemaphore &operator=( const RageSemaphore & ) = delete;

	const CStdString &GetName() const { return m_sName; }
	int GetValue() const;
	void Post();
	// Blocks until a post; a wait past the report time is reported once and
	// goes on.
	void Wait();
	// Takes a post if there is one; never blocks.
	bool TryWait();

private:
	CStdString m_sName;
	SemaImpl_Pthreads *m_pSema;
};

// The engine's usleep sleeps whole milliseconds, rounded down (below one
// millisecond it only yields), which the engine's polling loops are tuned
// for. The macro sends calls here instead of to the C library's.
void RageUSleep( unsigned long iMicroseconds );
#define usleep( us ) RageUSleep( us )

#endif
