// ThreadSanitizer: RageThread|RageMutex|RageEvent|RageSemaphore|ScopedLock|Checkpoints|ThreadsTest
#include "core/global.h"
#include "core/RageThreads.h"
#include "core/RageUtil.h"
#include "ThreadsTestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{
std::string GetAllLogs()
{
	// GetLogs cuts its text to the buffer, so the buffer is made roomy. The return converts up to
	// the null that GetLogs writes.
	std::vector<char> buf( 256 * 1024 );
	Checkpoints::GetLogs( buf.data(), (int) buf.size(), "\n" );
	return buf.data();
}

// A thread that waits for its semaphore, then ends.
int WaitForPost( void *p )
{
	( (RageSemaphore *) p )->Wait();
	return 0;
}

// Resets the report time other tests shorten.
struct ThreadsTest: ::testing::Test
{
	// The setting is static and outlives the test that changed it, for semaphore waits as well as
	// for mutexes.
	void TearDown() override { RageMutex::SetStuckWaitReportSeconds( 10 ); }
};
}

TEST( RageThread, RunsNamedAndReturnsItsExitCode )
{
	// The thread fills this in and the test reads it after Wait, so it needs no lock of its own.
	struct Seen { std::string sName; uint64_t iID = 0; } seen;
	RageThread thread;
	thread.SetName( "Test worker" );
	EXPECT_FALSE( thread.IsCreated() );
	// A lambda without captures converts to a plain function pointer, so its state has to come in
	// through p.
	thread.Create( []( void *p ) {
		Seen *pSeen = (Seen *) p;
		pSeen->sName = RageThread::GetCurrentThreadName();
		pSeen->iID = RageThread::GetCurrentThreadID();
		return 42;
	}, &seen );
	ASSERT_TRUE( thread.IsCreated() );
	// Taken before Wait, because the ID is needed afterwards to show that the name is gone from
	// the slot.
	const uint64_t iID = thread.GetThreadId();
	EXPECT_NE( iID, 0u );
	// A finished thread keeps its slot until it is waited for.
	EXPECT_STREQ( RageThread::GetThreadNameByID( iID ), "Test worker" );

	// Wait hands back the thread's return value and gives up the slot, after which the same ID
	// maps to "Unknown thread".
	EXPECT_EQ( thread.Wait(), 42 );
	EXPECT_FALSE( thread.IsCreated() );
	EXPECT_EQ( seen.sName, "Test worker" );
	EXPECT_EQ( seen.iID, iID );
	EXPECT_STREQ( RageThread::GetThreadNameByID( iID ), "Unknown thread" );
	EXPECT_STREQ( RageThread::GetCurrentThreadName(), "Main thread" );
}

TEST( RageThread, DestroyingAStartedThreadWaitsForIt )
{
	// Declared outside the block so that it outlives the thread that writes to it.
	std::atomic<bool> bFinished( false );
	{
		RageThread thread;
		thread.SetName( "Slow" );
		thread.Create( []( void *p ) {
			// The sleep lets the block end while the thread is still busy; a destructor that did
			// not wait would leave the flag false at the check.
			usleep( 30000 );
			( (std::atomic<bool> *) p )->store( true );
			return 0;
		}, &bFinished );
	}
	EXPECT_TRUE( bFinished );
}

// Every slot can be used (the main thread needs none); one more thread is
// fatal; a waited-for thread's slot is free again.
TEST( RageThread, AllSlotsStartAndOneMoreIsFatal )
{
	const int N = RageThread::MAX_THREADS;
	// Declared before the threads, so the semaphores are destroyed after the threads that wait on
	// them.
	std::vector<std::unique_ptr<RageSemaphore>> apGo;
	std::vector<std::unique_ptr<RageThread>> apThreads( N );
	// Needs apGo[i] to exist already. Called again for the same index, it replaces the old thread
	// object, which must have been waited for or its destructor would block.
	auto Start = [&]( int i ) {
		apThreads[i] = std::make_unique<RageThread>();
		apThreads[i]->SetName( ssprintf("Slot %d", i) );
		apThreads[i]->Create( WaitForPost, apGo[i].get() );
	};
	// Each thread blocks on its own semaphore, so all N slots stay taken until the posts below.
	for( int i = 0; i < N; ++i )
	{
		apGo.push_back( std::make_unique<RageSemaphore>( "Go" ) );
		Start( i );
	}
	EXPECT_STREQ( RageThread::GetThreadNameByID( apThreads[N-1]->GetThreadId() ), ssprintf("Slot %d", N-1).c_str() );

	// The statement runs in a child process, so its fatal exit does not end the test run.
	EXPECT_EXIT( {
		RageThread extra;
		extra.SetName( "One too many" );
		extra.Create( WaitForPost, apGo[0].get() );
	}, ::testing::ExitedWithCode( 1 ), "Out of thread slots!" );

	// The post lets thread 5 end, and the Wait gives back its slot for the second Start.
	apGo[5]->Post();
	EXPECT_EQ( apThreads[5]->Wait(), 0 );
	Start( 5 );
	EXPECT_TRUE( apThreads[5]->IsCreated() );

	// Each post must come before its Wait, or the thread would never end. The first post to
	// semaphore 5 was used up by the earlier thread, so the new one needs its own.
	for( int i = 0; i < N; ++i )
	{
		apGo[i]->Post();
		apThreads[i]->Wait();
	}
}

TEST( Checkpoints, EachThreadListsItsLastFiveOldestFirst )
{
	// "Set" tells the test that the checkpoints are in place; "Go" keeps the thread, and with it
	// its slot, alive until the log has been read.
	RageSemaphore set( "Set" ), go( "Go" );
	struct Args { RageSemaphore *pSet, *pGo; } args = { &set, &go };
	RageThread thread;
	thread.SetName( "Checkpointer" );
	thread.Create( []( void *p ) {
		Args *pArgs = (Args *) p;
		// Seven entries go into a ring of five, so c1 and c2 drop out and c3 to c7 remain.
		for( int i = 1; i <= 7; ++i )
			Checkpoints::SetCheckpoint( "ring.cpp", i, ssprintf("c%d", i).c_str() );
		pArgs->pSet->Post();
		pArgs->pGo->Wait();
		return 0;
	}, &args );
	Checkpoints::SetCheckpoint( "main.cpp", 1, "from main" );
	SetCheckpoint( "global.cpp", 2, nullptr ); // the global form, as CHECKPOINT sets it
	// A std::thread has no RageThread slot, so its checkpoint is listed under "Unknown thread".
	// The join makes sure that it is set before the read.
	std::thread( [] { Checkpoints::SetCheckpoint( "foreign.cpp", 3, "from a foreign thread" ); } ).join();
	set.Wait();

	// Must be read before "Go" is posted, since the ring is no longer listed once the thread has
	// been waited for.
	const std::string sLogs = GetAllLogs();
	go.Post();
	thread.Wait();

	EXPECT_NE( sLogs.find( "Thread: Checkpointer\nring.cpp:3 c3\nring.cpp:4 c4\nring.cpp:5 c5\nring.cpp:6 c6\nring.cpp:7 c7\n" ), std::string::npos ) << sLogs;
	EXPECT_EQ( sLogs.find( "c2" ), std::string::npos ) << sLogs;
	// Position 0 means that the main thread heads the listing.
	EXPECT_EQ( sLogs.find( "Thread: Main thread\n" ), 0u ) << sLogs;
	// The null message of the second entry leaves just the file and line.
	EXPECT_NE( sLogs.find( "main.cpp:1 from main\nglobal.cpp:2\n" ), std::string::npos ) << sLogs;
	EXPECT_NE( sLogs.find( "Thread: Unknown thread\nforeign.cpp:3 from a foreign thread\n" ), std::string::npos ) << sLogs;
	// A freed slot is no longer listed.
	EXPECT_EQ( GetAllLogs().find( "Checkpointer" ), std::string::npos );
}

// Reading a ring while its thread writes it never yields a torn entry.
TEST( Checkpoints, ConcurrentReadsSeeWholeEntries )
{
	// The writer puts the same number in the line and the message, so an entry mixed from two
	// writes shows up as two different numbers.
	std::atomic<bool> bStop( false );
	RageThread writer;
	writer.SetName( "Writer" );
	writer.Create( []( void *p ) {
		for( int i = 0; !( (std::atomic<bool> *) p )->load(); ++i )
			Checkpoints::SetCheckpoint( "spin.cpp", i, ssprintf("m%d", i).c_str() );
		return 0;
	}, &bStop );
	int iChecked = 0;
	// At least 200 reads, and on until the writer (which may start late on a
	// fast build) has been seen.
	for( int iRead = 0; iRead < 200 || (iChecked == 0 && iRead < 2000000); ++iRead )
	{
		const std::string sLogs = GetAllLogs();
		// The search resumes one character past the last hit, so it steps through all the entries
		// in the listing.
		for( size_t i = sLogs.find( "spin.cpp:" ); i != std::string::npos; i = sLogs.find( "spin.cpp:", i + 1 ) )
		{
			int iLine, iMessage;
			ASSERT_EQ( sscanf( sLogs.c_str() + i, "spin.cpp:%d m%d", &iLine, &iMessage ), 2 );
			EXPECT_EQ( iLine, iMessage );
			++iChecked;
		}
	}
	// Has to be set before Wait, or the writer would loop forever.
	bStop = true;
	writer.Wait();
	// Without this check the test would pass even if no entry had been seen.
	EXPECT_GT( iChecked, 0 );
}

TEST( Checkpoints, GetLogsTruncatesToTheBuffer )
{
	Checkpoints::SetCheckpoint( "main.cpp", 1, "a message long enough to be cut" );
	const std::string sFull = GetAllLogs();
	char buf[16];
	// The fill shows that the ending null is written by GetLogs and was not in the buffer by
	// chance. 16 bytes hold 15 characters and the null; a size of 1 holds the null alone.
	memset( buf, 'x', sizeof(buf) );
	Checkpoints::GetLogs( buf, sizeof(buf), "\n" );
	EXPECT_EQ( std::string( buf ), sFull.substr( 0, sizeof(buf) - 1 ) );
	Checkpoints::GetLogs( buf, 1, "\n" );
	EXPECT_EQ( buf[0], '\0' );
}

TEST( Checkpoints, AreLoggedOnlyWhileSwitchedOn )
{
	LogCapture log;
	Checkpoints::LogCheckpoints( true );
	Checkpoints::SetCheckpoint( "log.cpp", 12, "logged" );
	// The switch is static, so leaving it on would carry over into later tests.
	Checkpoints::LogCheckpoints( false );
	Checkpoints::SetCheckpoint( "log.cpp", 13, "quiet" );
	EXPECT_NE( log.Text().find( "log.cpp:12 logged" ), std::string::npos );
	EXPECT_EQ( log.Text().find( "quiet" ), std::string::npos );
}

TEST( RageMutex, RecursiveLockIsHeldUntilTheLastUnlock )
{
	RageMutex mutex( "Recursive" );
	// Probes from a second thread, because the owner's TryLock succeeds through recursion. It
	// unlocks again if it got the lock, and the join comes before bLocked is read.
	auto OtherThreadCanLock = [&] {
		bool bLocked = false;
		std::thread( [&] {
			bLocked = mutex.TryLock();
			if( bLocked )
				mutex.Unlock();
		} ).join();
		return bLocked;
	};
	mutex.Lock();
	mutex.Lock( __FILE__, __LINE__ );
	EXPECT_TRUE( mutex.TryLock() );
	EXPECT_TRUE( mutex.IsLockedByThisThread() );
	// Two Lock calls and one TryLock make three levels: the mutex stays taken after 0, 1 and 2
	// unlocks, and the third frees it.
	for( int i = 0; i < 3; ++i )
	{
		EXPECT_FALSE( OtherThreadCanLock() ) << "after " << i << " unlocks";
		mutex.Unlock();
	}
	EXPECT_FALSE( mutex.IsLockedByThisThread() );
	EXPECT_TRUE( OtherThreadCanLock() );
}

TEST( RageMutex, KeepsOutOtherThreads )
{
	// iCount is a plain int guarded by the mutex alone. Four threads adding 10000 each must reach
	// 40000; a lost update would leave it lower.
	struct Shared { RageMutex mutex { "Counter" }; int iCount = 0; } shared;
	RageThread aThreads[4];
	for( RageThread &t: aThreads )
	{
		t.SetName( "Counter" );
		t.Create( []( void *p ) {
			Shared *pShared = (Shared *) p;
			for( int i = 0; i < 10000; ++i )
			{
				LockMut( pShared->mutex );
				LockMut( pShared->mutex ); // recursion inside the same scope
				++pShared->iCount;
			}
			return 0;
		}, &shared );
	}
	for( RageThread &t: aThreads )
		t.Wait();
	EXPECT_EQ( shared.iCount, 40000 );
}

TEST( RageMutexDeathTest, UnlockByANonOwnerIsFatal )
{
	EXPECT_DEATH( {
		RageMutex mutex( "NotMine" );
		mutex.Unlock();
	}, "Lock \"NotMine\" unlocked by a thread that does not hold it" );
}

// A wait past the report time logs, once, who holds the lock, where it was
// taken and every thread's checkpoints, then goes on waiting.
TEST_F( ThreadsTest, StuckLockIsReportedOnceAndKeepsWaiting )
{
	LogCapture log;
	// 50 ms instead of the usual 10 s, so that the wait below passes the report time quickly.
	RageMutex::SetStuckWaitReportSeconds( 0.05f );
	struct Shared { RageMutex mutex { "Contended" }; RageSemaphore locked { "Locked" }, release { "Release" }; int iTakenLine = 0; } shared;
	RageThread holder;
	holder.SetName( "Holder" );
	holder.Create( []( void *p ) {
		Shared *pShared = (Shared *) p;
		Checkpoints::SetCheckpoint( "holder.cpp", 7, "holding the lock" );
		// Names the line of the Lock call, so the two statements must stay next to each other. The
		// value is read after the holder has been waited for.
		pShared->iTakenLine = __LINE__ + 1;
		pShared->mutex.Lock( __FILE__, __LINE__ );
		pShared->locked.Post();
		pShared->release.Wait();
		// 300 ms is six report times, so a wait that logged repeatedly would push the count above
		// 1.
		usleep( 300000 ); // several report times
		pShared->mutex.Unlock();
		return 0;
	}, &shared );
	// Makes sure that the holder has the lock before this thread asks for it.
	shared.locked.Wait();
	// Posted before the Lock below, which blocks until the holder lets go; the other order would
	// leave both threads waiting.
	shared.release.Post();

	shared.mutex.Lock( "waiter.cpp", 99 );
	EXPECT_TRUE( shared.mutex.IsLockedByThisThread() );
	shared.mutex.Unlock();
	holder.Wait();

	const std::string sLog = log.Text();
	EXPECT_EQ( log.Count( "Lock \"Contended\" waited on" ), 1 ) << sLog;
	EXPECT_NE( sLog.find( ssprintf("by \"Main thread\" at waiter.cpp:99; held by \"Holder\", taken at %s:%d", __FILE__, shared.iTakenLine) ), std::string::npos ) << sLog;
	EXPECT_NE( sLog.find( "Thread: Holder\nholder.cpp:7 holding the lock" ), std::string::npos ) << sLog;
}

TEST( ScopedLock, ReportsOnlyLocksHeldOverFifteenMilliseconds )
{
	LogCapture log;
	RageMutex mutex( "Timed" );
	int iLongLine, iShortLine;
	{
		iLongLine = __LINE__ + 1;
		ScopedLock lock( mutex, __FILE__, __LINE__ );
		// 20 ms is past the 15 ms limit, so this lock is reported.
		usleep( 20000 );
	}
	{
		// Held for no time: a loaded machine cannot stretch it past 15 ms.
		iShortLine = __LINE__ + 1;
		ScopedLock lock( mutex, __FILE__, __LINE__ );
	}
	{
		ScopedLock lock( mutex ); // the untimed form
		usleep( 20000 );
	}
	const std::string sLog = log.Text();
	// At least the 20 ms it was held (a loaded machine sleeps longer).
	const std::string sLong = ssprintf( "Lock at %s:%d took ", __FILE__, iLongLine );
	const size_t iLong = sLog.find( sLong );
	ASSERT_NE( iLong, std::string::npos ) << sLog;
	// atof reads the seconds that follow "took " and stops at the first character that is not part
	// of the number.
	EXPECT_GE( atof( sLog.c_str() + iLong + sLong.size() ), 0.02 ) << sLog;
	EXPECT_EQ( sLog.find( ssprintf("%s:%d took", __FILE__, iShortLine) ), std::string::npos ) << sLog;
	// One report in all, so the untimed lock stayed quiet although it was held for 20 ms too.
	EXPECT_EQ( log.Count( "Lock at" ), 1 ) << sLog;
}

TEST( ScopedLock, EarlyUnlockReleasesOnce )
{
	RageMutex mutex( "Early" );
	mutex.Lock(); // held by us, so a double unlock would leave it free
	{
		ScopedLock lock( mutex );
		// Takes the depth from 2 back to 1. The destructor must then leave the mutex alone, or the
		// outer lock would be lost at the end of the block.
		lock.Unlock();
		EXPECT_TRUE( mutex.IsLockedByThisThread() );
	}
	EXPECT_TRUE( mutex.IsLockedByThisThread() );
	mutex.Unlock();
	EXPECT_FALSE( mutex.IsLockedByThisThread() );
}

TEST( RageEvent, WaitTimesOut )
{
	RageEvent event( "Nobody signals" );
	event.Lock();
	const double fStart = SecondsNow();
	EXPECT_FALSE( event.Wait( 0.05f ) );
	const double fWaited = SecondsNow() - fStart;
	// The lock is held again after Wait, even when it ends by timing out.
	EXPECT_TRUE( event.IsLockedByThisThread() );
	event.Unlock();
	// The bounds leave slack on both sides of the 50 ms asked for.
	EXPECT_GE( fWaited, 0.04 );
	EXPECT_LE( fWaited, 0.2 );
}

TEST( RageEvent, BroadcastWakesEveryWaiterAndWaitKeepsTheLockDepth )
{
	struct Shared { RageEvent event { "Gate" }; int iWaiting = 0, iWoken = 0; bool bOpen = false; } shared;
	RageThread aThreads[3];
	for( RageThread &t: aThreads )
	{
		t.SetName( "Waiter" );
		t.Create( []( void *p ) {
			Shared *pShared = (Shared *) p;
			// Locked twice on purpose: Wait must let go of both levels, or neither the other
			// waiters nor the main thread could get in.
			pShared->event.Lock();
			pShared->event.Lock();
			++pShared->iWaiting;
			// Tells the main thread that iWaiting has changed. It may also wake waiters that came
			// earlier; they find bOpen still false and go back to waiting, hence the loop.
			pShared->event.Broadcast();
			while( !pShared->bOpen )
				pShared->event.Wait();
			++pShared->iWoken;
			// Both levels came back with the lock.
			pShared->event.Unlock();
			// Still held after one Unlock means that Wait brought back both levels. The thread
			// reports this as exit code 0.
			const bool bStillHeld = pShared->event.IsLockedByThisThread();
			pShared->event.Unlock();
			return bStillHeld ? 0 : 1;
		}, &shared );
	}
	shared.event.Lock();
	// Wait lets go of the lock so that the threads can count themselves in; the loop checks the
	// count again after each wakeup.
	while( shared.iWaiting < 3 )
		shared.event.Wait();
	// Changed under the lock, so no waiter can miss it between testing bOpen and going to sleep.
	shared.bOpen = true;
	shared.event.Broadcast();
	shared.event.Unlock();
	for( RageThread &t: aThreads )
		EXPECT_EQ( t.Wait(), 0 );
	EXPECT_EQ( shared.iWoken, 3 );
}

TEST( RageEventDeathTest, SignalWithoutTheLockIsFatal )
{
	EXPECT_DEATH( {
		RageEvent event( "Unlocked" );
		event.Signal();
	}, "Event \"Unlocked\" signalled without its lock" );
}

TEST_F( ThreadsTest, SemaphoreCountsPostsAndReportsALongWait )
{
	LogCapture log;
	// Starts at 2: TryWait takes it to 1 and Wait to 0, so the next TryWait fails without
	// blocking.
	RageSemaphore sema( "Posts", 2 );
	EXPECT_EQ( sema.GetName(), "Posts" );
	EXPECT_EQ( sema.GetValue(), 2 );
	EXPECT_TRUE( sema.TryWait() );
	sema.Wait();
	EXPECT_FALSE( sema.TryWait() );
	EXPECT_EQ( sema.GetValue(), 0 );

	// The mutex setting governs semaphore waits as well.
	RageMutex::SetStuckWaitReportSeconds( 0.05f );
	RageThread poster;
	poster.SetName( "Poster" );
	poster.Create( []( void *p ) {
		// 200 ms is four report times, yet a single report is expected.
		usleep( 200000 );
		( (RageSemaphore *) p )->Post();
		return 0;
	}, &sema );
	sema.Wait();
	poster.Wait();
	// Back at 0, since the long wait used up the one post.
	EXPECT_EQ( sema.GetValue(), 0 );
	EXPECT_EQ( log.Count( "Semaphore \"Posts\" waited on for" ), 1 ) << log.Text();
}
