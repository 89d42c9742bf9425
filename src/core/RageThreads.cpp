#include "core/global.h"
#include "core/RageThreads.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "arch/Threads/Threads_Pthreads.h"

#include <cerrno>
#include <sched.h>
#include <time.h>

// Thread slots and checkpoint rings.
//
// The table is plain static data (zero-initialised before any constructor
// runs, never destroyed), so threads started by static constructors and
// threads still running during exit find it intact. A slot's ring is written
// only by its own thread and read by anyone (crash reports, stuck-wait
// reports) without a lock: each entry carries a sequence count, odd while it
// is written, so a reader can tell a torn copy and retry it, and every field
// is atomic so the unlocked reads are well defined.

static const int NUM_CHECKPOINTS = 5;
static const int CHECKPOINT_MESSAGE_SIZE = 256;
static const int THREAD_NAME_SIZE = 256;

struct CheckpointEntry
{
	// 0: never set; 2n+1 while checkpoint n (counted from 0) is written, 2n+2 after.
	std::atomic<uint64_t> m_iSeq;
	std::atomic<const char *> m_szFile;
	std::atomic<int> m_iLine;
	std::atomic<char> m_szMessage[CHECKPOINT_MESSAGE_SIZE];
};

struct ThreadSlot
{
	bool m_bUsed; // under the "ThreadSlots" lock
	// Set once the name is written and the thread runs; readers skip a slot
	// while it is 0.
	std::atomic<uint64_t> m_iID;
	char m_szName[THREAD_NAME_SIZE];

	uint64_t m_iNumSet; // checkpoints set so far; written by the slot's thread only
	CheckpointEntry m_Checkpoints[NUM_CHECKPOINTS];

	int (*m_pFunc)( void * );
	void *m_pData;
	int m_iExitCode;
	SemaImpl_Pthreads *m_pStarted;
};

static ThreadSlot g_ThreadSlots[RageThread::MAX_THREADS];
// The main thread needs no slot of the table; threads not made by RageThread
// (system callbacks) share one ring, whose writers take turns.
static ThreadSlot g_MainThreadSlot;
static ThreadSlot g_UnknownThreadSlot;
static std::atomic_flag g_UnknownSlotWriting = ATOMIC_FLAG_INIT;
static const char *MAIN_THREAD_NAME = "Main thread";
static const char *UNKNOWN_THREAD_NAME = "Unknown thread";

static std::atomic<bool> g_bLogCheckpoints( false );
static std::atomic<float> g_fStuckWaitReportSeconds( 10.0f );

static thread_local uint64_t t_iThreadID = 0;
static thread_local ThreadSlot *t_pSlot = nullptr;

// A forked child runs on a new thread id, and its one thread is its main
// thread; forget what the parent's thread was.
static void ForgetThreadIDAfterFork()
{
	t_iThreadID = 0;
	if( t_pSlot == &g_MainThreadSlot || t_pSlot == &g_UnknownThreadSlot )
		t_pSlot = nullptr;
}
[[maybe_unused]] static const int g_iAtFork = pthread_atfork( nullptr, nullptr, ForgetThreadIDAfterFork );

uint64_t RageThread::GetCurrentThreadID()
{
	if( t_iThreadID == 0 )
		t_iThreadID = GetCurrentThreadIdImpl();
	return t_iThreadID;
}

static bool IsMainThreadID( uint64_t iID )
{
	return iID == (uint64_t) getpid();
}

static ThreadSlot *GetCurrentThreadSlot()
{
	if( t_pSlot == nullptr )
		t_pSlot = IsMainThreadID( RageThread::GetCurrentThreadID() ) ? &g_MainThreadSlot : &g_UnknownThreadSlot;
	return t_pSlot;
}

static RageMutex &GetThreadSlotsLock()
{
	// Never destroyed: threads may still start or end while statics go away.
	static RageMutex *pLock = new RageMutex( "ThreadSlots" );
	return *pLock;
}

static void CopyText( char *pDest, int iSize, const char *szSrc )
{
	strncpy( pDest, szSrc, iSize - 1 );
	pDest[iSize - 1] = '\0';
}

static ThreadSlot *FindEmptyThreadSlot( const CStdString &sName )
{
	RageMutex &lock = GetThreadSlotsLock();
	lock.Lock( __FILE__, __LINE__ );
	for( ThreadSlot &slot: g_ThreadSlots )
	{
		if( slot.m_bUsed )
			continue;
		slot.m_bUsed = true;
		CopyText( slot.m_szName, THREAD_NAME_SIZE, sName.c_str() );
		slot.m_iNumSet = 0;
		for( CheckpointEntry &cp: slot.m_Checkpoints )
			cp.m_iSeq.store( 0, std::memory_order_relaxed );
		lock.Unlock();
		return &slot;
	}
	lock.Unlock();
	RageFatalError( "Out of thread slots!" );
}

static void ReleaseThreadSlot( ThreadSlot *pSlot )
{
	RageMutex &lock = GetThreadSlotsLock();
	lock.Lock( __FILE__, __LINE__ );
	pSlot->m_iID.store( 0, std::memory_order_release );
	pSlot->m_bUsed = false;
	lock.Unlock();
}

static void *StartThread( void *p )
{
	ThreadSlot *pSlot = (ThreadSlot *) p;
	t_pSlot = pSlot;
	SetCurrentThreadNameImpl( pSlot->m_szName );
	pSlot->m_iID.store( RageThread::GetCurrentThreadID(), std::memory_order_release );
	pSlot->m_pStarted->Post();

	pSlot->m_iExitCode = pSlot->m_pFunc( pSlot->m_pData );
	return nullptr;
}

RageThread::RageThread():
	m_sName( "unnamed" ), m_pSlot( nullptr ), m_pImpl( nullptr )
{
}

RageThread::~RageThread()
{
	if( IsCreated() )
		Wait();
}

void RageThread::Create( int (*pFunc)( void * ), void *pData )
{
	ASSERT_M( !IsCreated(), ssprintf("Thread \"%s\" created twice", m_sName.c_str()) );
	ThreadSlot *pSlot = FindEmptyThreadSlot( m_sName );
	pSlot->m_pFunc = pFunc;
	pSlot->m_pData = pData;
	pSlot->m_iExitCode = 0;

	// Wait until the thread has its id, so GetThreadId and the crash
	// reports know it as soon as Create returns.
	SemaImpl_Pthreads started( 0 );
	pSlot->m_pStarted = &started;
	m_pImpl = new ThreadImpl_Pthreads( StartThread, pSlot );
	started.Wait( -1 );
	pSlot->m_pStarted = nullptr;
	m_pSlot = pSlot;
}

int RageThread::Wait()
{
	ASSERT_M( IsCreated(), ssprintf("Thread \"%s\" waited on but not created", m_sName.c_str()) );
	m_pImpl->Join();
	SAFE_DELETE( m_pImpl );
	const int iRet = m_pSlot->m_iExitCode;
	ReleaseThreadSlot( m_pSlot );
	m_pSlot = nullptr;
	return iRet;
}

uint64_t RageThread::GetThreadId() const
{
	return m_pSlot ? m_pSlot->m_iID.load( std::memory_order_acquire ) : 0;
}

const char *RageThread::GetCurrentThreadName()
{
	return GetThreadNameByID( GetCurrentThreadID() );
}

const char *RageThread::GetThreadNameByID( uint64_t iID )
{
	if( iID != 0 )
	{
		for( const ThreadSlot &slot: g_ThreadSlots )
			if( slot.m_iID.load( std::memory_order_acquire ) == iID )
				return slot.m_szName;
		if( IsMainThreadID( iID ) )
			return MAIN_THREAD_NAME;
	}
	return UNKNOWN_THREAD_NAME;
}

void Checkpoints::LogCheckpoints( bool bOn )
{
	g_bLogCheckpoints.store( bOn, std::memory_order_relaxed );
}

void Checkpoints::SetCheckpoint( const char *file, int line, const char *message )
{
	if( message == nullptr )
		message = "";
	ThreadSlot *pSlot = GetCurrentThreadSlot();
	const bool bShared = pSlot == &g_UnknownThreadSlot;
	if( bShared )
		while( g_UnknownSlotWriting.test_and_set( std::memory_order_acquire ) )
			sched_yield();

	// The entry's stores are releases (plain moves on x86), so a reader that
	// sees any of them also sees the odd count before them.
	const uint64_t iNum = pSlot->m_iNumSet++;
	CheckpointEntry &cp = pSlot->m_Checkpoints[iNum % NUM_CHECKPOINTS];
	cp.m_iSeq.store( 2 * iNum + 1, std::memory_order_relaxed );
	cp.m_szFile.store( file, std::memory_order_release );
	cp.m_iLine.store( line, std::memory_order_release );
	int i = 0;
	for( ; i < CHECKPOINT_MESSAGE_SIZE - 1 && message[i] != '\0'; ++i )
		cp.m_szMessage[i].store( message[i], std::memory_order_release );
	cp.m_szMessage[i].store( '\0', std::memory_order_release );
	cp.m_iSeq.store( 2 * iNum + 2, std::memory_order_release );
	if( bShared )
		g_UnknownSlotWriting.clear( std::memory_order_release );

	if( g_bLogCheckpoints.load( std::memory_order_relaxed ) && LOG != nullptr )
		LOG->Trace( "%s:%i %s", file, line, message );
}

void SetCheckpoint( const char *file, int line, const char *message )
{
	Checkpoints::SetCheckpoint( file, line, message );
}

namespace
{
	// Appends to a fixed buffer without allocating; keeps it terminated.
	struct TextBuffer
	{
		char *m_pPos;
		char *m_pEnd; // the last byte, kept for the terminator

		TextBuffer( char *pBuf, int iSize ): m_pPos( pBuf ), m_pEnd( pBuf + iSize - 1 ) { *m_pPos = '\0'; }
		void Add( const char *s )
		{
			while( *s != '\0' && m_pPos < m_pEnd )
				*m_pPos++ = *s++;
			*m_pPos = '\0';
		}
		void AddInt( int i )
		{
			char szDigits[16];
			char *p = szDigits + sizeof(szDigits) - 1;
			*p = '\0';
			const bool bNegative = i < 0;
			unsigned u = bNegative ? 0u - (unsigned) i : (unsigned) i;
			do { *--p = char( '0' + u % 10 ); u /= 10; } while( u != 0 );
			if( bNegative )
				*--p = '-';
			Add( p );
		}
	};

	struct CheckpointCopy
	{
		uint64_t m_iSeq;
		const char *m_szFile;
		int m_iLine;
		char m_szMessage[CHECKPOINT_MESSAGE_SIZE];
	};

	// Copies one entry; false when it is empty or kept changing. Bounded: a
	// signal handler may have interrupted this very thread in the middle of
	// a write, which then never finishes.
	bool CopyCheckpoint( const CheckpointEntry &cp, CheckpointCopy &out )
	{
		for( int iTry = 0; iTry < 1000; ++iTry )
		{
			out.m_iSeq = cp.m_iSeq.load( std::memory_order_acquire );
			if( out.m_iSeq == 0 )
				return false;
			if( out.m_iSeq & 1 )
				continue;
			out.m_szFile = cp.m_szFile.load( std::memory_order_acquire );
			out.m_iLine = cp.m_iLine.load( std::memory_order_acquire );
			int c = 0;
			for( ; c < CHECKPOINT_MESSAGE_SIZE - 1; ++c )
				if( (out.m_szMessage[c] = cp.m_szMessage[c].load( std::memory_order_acquire )) == '\0' )
					break;
			out.m_szMessage[c] = '\0';
			if( cp.m_iSeq.load( std::memory_order_relaxed ) == out.m_iSeq )
				return true;
		}
		return false;
	}

	// Copies a slot's ring, oldest first; returns the number copied.
	int CopyCheckpoints( const ThreadSlot &slot, CheckpointCopy *pOut )
	{
		int iNum = 0;
		for( const CheckpointEntry &cp: slot.m_Checkpoints )
		{
			if( !CopyCheckpoint( cp, pOut[iNum] ) )
				continue;
			// Insertion sort by sequence: entries may come from different rounds.
			for( int i = iNum++; i > 0 && pOut[i-1].m_iSeq > pOut[i].m_iSeq; --i )
				std::swap( pOut[i-1], pOut[i] );
		}
		return iNum;
	}

	void AddThreadLogs( TextBuffer &buf, const ThreadSlot &slot, const char *szName, const char *szDelim )
	{
		CheckpointCopy aCopies[NUM_CHECKPOINTS];
		const int iNum = CopyCheckpoints( slot, aCopies );
		buf.Add( "Thread: " );
		buf.Add( szName );
		buf.Add( szDelim );
		for( int i = 0; i < iNum; ++i )
		{
			buf.Add( aCopies[i].m_szFile ? aCopies[i].m_szFile : "(unknown)" );
			buf.Add( ":" );
			buf.AddInt( aCopies[i].m_iLine );
			if( aCopies[i].m_szMessage[0] != '\0' )
			{
				buf.Add( " " );
				buf.Add( aCopies[i].m_szMessage );
			}
			buf.Add( szDelim );
		}
	}
}

void Checkpoints::GetLogs( char *pBuf, int iSize, const char *szDelim )
{
	if( iSize <= 0 )
		return;
	TextBuffer buf( pBuf, iSize );
	AddThreadLogs( buf, g_MainThreadSlot, MAIN_THREAD_NAME, szDelim );
	for( const ThreadSlot &slot: g_ThreadSlots )
		if( slot.m_iID.load( std::memory_order_acquire ) != 0 )
			AddThreadLogs( buf, slot, slot.m_szName, szDelim );
	if( g_UnknownThreadSlot.m_Checkpoints[0].m_iSeq.load( std::memory_order_relaxed ) != 0 )
		AddThreadLogs( buf, g_UnknownThreadSlot, UNKNOWN_THREAD_NAME, szDelim );
}

// Logs a wait that has lasted the report time, with every thread's
// checkpoints, so a deadlock can be read from the log.
static void ReportStuckWait( const CStdString &sWhat )
{
	if( LOG == nullptr )
		return;
	std::vector<char> buf( 64 * 1024 );
	Checkpoints::GetLogs( buf.data(), (int) buf.size(), "\n" );
	CStdString sCheckpoints = buf.data();
	if( !sCheckpoints.empty() && sCheckpoints.back() == '\n' )
		sCheckpoints.pop_back();
	LOG->Warn( "%s\n%s", sWhat.c_str(), sCheckpoints.c_str() );
}

static CStdString DescribePosition( const char *szFile, int iLine )
{
	if( szFile == nullptr )
		return "an unknown place";
	return ssprintf( "%s:%i", szFile, iLine );
}

void RageMutex::SetStuckWaitReportSeconds( float fSeconds )
{
	g_fStuckWaitReportSeconds.store( fSeconds, std::memory_order_relaxed );
}

RageMutex::RageMutex( const CStdString &sName ):
	m_pMutex( new MutexImpl_Pthreads ), m_szLockFile( nullptr ), m_iLockLine( -1 ),
	m_sName( sName ), m_iLockedBy( 0 ), m_iLockCount( 0 )
{
}

RageMutex::~RageMutex()
{
	delete m_pMutex;
}

void RageMutex::MarkLocked( uint64_t iThread, int iCount, const char *szFile, int iLine )
{
	m_iLockedBy.store( iThread, std::memory_order_relaxed );
	m_iLockCount = iCount;
	m_szLockFile.store( szFile, std::memory_order_relaxed );
	m_iLockLine.store( iLine, std::memory_order_relaxed );
}

int RageMutex::MarkUnlocked()
{
	const int iCount = m_iLockCount;
	m_iLockCount = 0;
	m_iLockedBy.store( 0, std::memory_order_relaxed );
	return iCount;
}

void RageMutex::ReportStuckLock( const char *szFile, int iLine ) const
{
	const uint64_t iOwner = m_iLockedBy.load( std::memory_order_relaxed );
	ReportStuckWait( ssprintf( "Lock \"%s\" waited on for %g seconds by \"%s\" at %s; held by \"%s\", taken at %s",
		m_sName.c_str(), g_fStuckWaitReportSeconds.load( std::memory_order_relaxed ),
		RageThread::GetCurrentThreadName(), DescribePosition( szFile, iLine ).c_str(),
		iOwner == 0 ? "no thread" : RageThread::GetThreadNameByID( iOwner ),
		DescribePosition( m_szLockFile.load( std::memory_order_relaxed ), m_iLockLine.load( std::memory_order_relaxed ) ).c_str() ) );
}

void RageMutex::Lock( const char *szFile, int iLine )
{
	const uint64_t iThisThread = RageThread::GetCurrentThreadID();
	if( m_iLockedBy.load( std::memory_order_relaxed ) == iThisThread )
	{
		++m_iLockCount;
		return;
	}
	// Most locks are free: take them without reading the clock.
	if( !m_pMutex->TryLock() && !m_pMutex->LockTimeout( g_fStuckWaitReportSeconds.load( std::memory_order_relaxed ) ) )
	{
		ReportStuckLock( szFile, iLine );
		m_pMutex->Lock();
	}
	MarkLocked( iThisThread, 1, szFile, iLine );
}

bool RageMutex::TryLock()
{
	const uint64_t iThisThread = RageThread::GetCurrentThreadID();
	if( m_iLockedBy.load( std::memory_order_relaxed ) == iThisThread )
	{
		++m_iLockCount;
		return true;
	}
	if( !m_pMutex->TryLock() )
		return false;
	MarkLocked( iThisThread, 1, nullptr, -1 );
	return true;
}

void RageMutex::Unlock()
{
	ASSERT_M( IsLockedByThisThread(), ssprintf("Lock \"%s\" unlocked by a thread that does not hold it", m_sName.c_str()) );
	if( --m_iLockCount > 0 )
		return;
	MarkUnlocked();
	m_szLockFile.store( nullptr, std::memory_order_relaxed );
	m_pMutex->Unlock();
}

bool RageMutex::IsLockedByThisThread() const
{
	return m_iLockedBy.load( std::memory_order_relaxed ) == RageThread::GetCurrentThreadID();
}

static const double LOCK_REPORT_SECONDS = 0.015;

ScopedLock::ScopedLock( RageMutex &mutex ):
	m_Mutex( mutex ), m_szFile( nullptr ), m_iLine( -1 ), m_fLockedAt( -1 ), m_bLocked( true )
{
	m_Mutex.Lock();
}

ScopedLock::ScopedLock( RageMutex &mutex, const char *szFile, int iLine ):
	m_Mutex( mutex ), m_szFile( szFile ), m_iLine( iLine ), m_fLockedAt( -1 ), m_bLocked( true )
{
	m_Mutex.Lock( szFile, iLine );
	m_fLockedAt = GetMonotonicSecondsImpl();
}

ScopedLock::~ScopedLock()
{
	Unlock();
}

void ScopedLock::Unlock()
{
	if( !m_bLocked )
		return;
	m_bLocked = false;
	// Measure before unlocking: another thread's wake-up is not ours to time.
	const double fHeld = m_fLockedAt < 0 ? 0 : GetMonotonicSecondsImpl() - m_fLockedAt;
	m_Mutex.Unlock();
	if( fHeld > LOCK_REPORT_SECONDS && LOG != nullptr )
		LOG->Trace( "Lock at %s:%i took %f", m_szFile, m_iLine, fHeld );
}

RageEvent::RageEvent( const CStdString &sName ):
	RageMutex( sName ), m_pEvent( new EventImpl_Pthreads )
{
}

RageEvent::~RageEvent()
{
	delete m_pEvent;
}

bool RageEvent::Wait( float fTimeoutSeconds )
{
	ASSERT_M( IsLockedByThisThread(), ssprintf("Event \"%s\" waited on without its lock", GetName().c_str()) );
	const char *szFile = m_szLockFile.load( std::memory_order_relaxed );
	const int iLine = m_iLockLine.load( std::memory_order_relaxed );
	// The condition wait releases the system lock however deep our own
	// count is, so the count is put aside and restored with the lock.
	const int iCount = MarkUnlocked();
	const bool bWoken = m_pEvent->Wait( m_pMutex, fTimeoutSeconds );
	MarkLocked( RageThread::GetCurrentThreadID(), iCount, szFile, iLine );
	return bWoken;
}

void RageEvent::Signal()
{
	ASSERT_M( IsLockedByThisThread(), ssprintf("Event \"%s\" signalled without its lock", GetName().c_str()) );
	m_pEvent->Signal();
}

void RageEvent::Broadcast()
{
	ASSERT_M( IsLockedByThisThread(), ssprintf("Event \"%s\" broadcast without its lock", GetName().c_str()) );
	m_pEvent->Broadcast();
}

RageSemaphore::RageSemaphore( const CStdString &sName, int iInitialValue ):
	m_sName( sName ), m_pSema( new SemaImpl_Pthreads( iInitialValue ) )
{
}

RageSemaphore::~RageSemaphore()
{
	delete m_pSema;
}

int RageSemaphore::GetValue() const
{
	return m_pSema->GetValue();
}

void RageSemaphore::Post()
{
	m_pSema->Post();
}

void RageSemaphore::Wait()
{
	const float fReport = g_fStuckWaitReportSeconds.load( std::memory_order_relaxed );
	if( m_pSema->Wait( fReport ) )
		return;
	ReportStuckWait( ssprintf( "Semaphore \"%s\" waited on for %g seconds by \"%s\"",
		m_sName.c_str(), fReport, RageThread::GetCurrentThreadName() ) );
	m_pSema->Wait( -1 );
}

bool RageSemaphore::TryWait()
{
	return m_pSema->TryWait();
}

void RageUSleep( unsigned long iMicroseconds )
{
	const unsigned long iMilliseconds = iMicroseconds / 1000;
	if( iMilliseconds == 0 )
	{
		sched_yield();
		return;
	}
	timespec ts = { time_t( iMilliseconds / 1000 ), long( iMilliseconds % 1000 ) * 1000000L };
	while( nanosleep( &ts, &ts ) == -1 && errno == EINTR )
		;
}
