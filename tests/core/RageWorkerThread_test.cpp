// ThreadSanitizer: RageWorkerThread
#include "core/global.h"
#include "core/RageWorkerThread.h"
#include "core/RageUtil.h"
#include "ThreadsTestSupport.h"

#include <gtest/gtest.h>
#include <atomic>

namespace
{
// Request n sleeps n milliseconds; records what ran where.
class SleepWorker: public RageWorkerThread
{
public:
	explicit SleepWorker( const CStdString &sName = "SleepWorker" ): RageWorkerThread( sName ) { StartThread(); }
	// The thread must be stopped here, not in the base destructor: by then the overrides and
	// counters it uses would already be gone.
	~SleepWorker() override { StopThread(); }

	using RageWorkerThread::DoRequest;
	using RageWorkerThread::SetHeartbeat;
	using RageWorkerThread::StopThread;

	// Atomic because the worker writes them while the test thread may be polling.
	std::atomic<int> m_iHandled { 0 }, m_iTimedOut { 0 }, m_iHeartbeats { 0 };
	std::atomic<bool> m_bTimedOutDuringCleanup { false };
	std::string m_sHandlerThread; // written by the worker, read after a finished request

protected:
	void HandleRequest( int iRequest ) override
	{
		m_sHandlerThread = RageThread::GetCurrentThreadName();
		usleep( iRequest * 1000 );
		++m_iHandled;
	}
	void OnRequestTimedOut() override
	{
		// Samples the flag from inside the cleanup, so a test can tell whether it was still set at
		// that moment.
		m_bTimedOutDuringCleanup = IsTimedOut();
		++m_iTimedOut;
	}
	void OnHeartbeat() override { ++m_iHeartbeats; }
};

// Waits (bounded) until the condition holds.
template<class F> bool Eventually( F f )
{
	// At most 500 naps of 10 ms, about five seconds, so a condition that never holds fails the
	// test and does not hang it.
	for( int i = 0; i < 500 && !f(); ++i )
		usleep( 10000 );
	return f();
}
}

TEST( RageWorkerThread, RequestInTimeRunsOnTheNamedWorker )
{
	SleepWorker worker( "MemoryCardWorker" );
	worker.SetTimeout( 5 );
	EXPECT_TRUE( worker.TimeoutEnabled() );
	EXPECT_TRUE( worker.DoRequest( 1 ) );
	EXPECT_TRUE( worker.DoRequest( 0 ) );
	EXPECT_EQ( worker.m_iHandled, 2 );
	EXPECT_EQ( worker.m_sHandlerThread, "MemoryCardWorker" );
	EXPECT_FALSE( worker.IsTimedOut() );
	EXPECT_EQ( worker.m_iTimedOut, 0 );
}

TEST( RageWorkerThread, LateRequestTimesOutAndIsCleanedUpOnce )
{
	LogCapture log;
	SleepWorker worker;
	worker.SetTimeout( 0.05f );
	EXPECT_FALSE( worker.DoRequest( 200 ) );
	EXPECT_TRUE( worker.IsTimedOut() );
	// The caller gave up after 50 ms of a 200 ms request, so the handler is still asleep and the
	// cleanup cannot have started.
	EXPECT_EQ( worker.m_iTimedOut, 0 );

	ASSERT_TRUE( Eventually( [&] { return !worker.IsTimedOut(); } ) );
	// The flag clears only after the handler and the cleanup are done, which makes the counts
	// below final.
	EXPECT_EQ( worker.m_iHandled, 1 );
	EXPECT_EQ( worker.m_iTimedOut, 1 );
	EXPECT_TRUE( worker.m_bTimedOutDuringCleanup ); // no request gets in before the cleanup ends
	EXPECT_EQ( log.Count( "Request 200 timed out" ), 1 ) << log.Text();

	// The worker serves again.
	EXPECT_TRUE( worker.DoRequest( 0 ) );
	EXPECT_EQ( worker.m_iTimedOut, 1 );
}

TEST( RageWorkerThread, RequestWithTimeoutDisabledWarnsAndWaits )
{
	LogCapture log;
	SleepWorker worker( "Patient" );
	worker.SetTimeout( -1 );
	EXPECT_FALSE( worker.TimeoutEnabled() );
	// With no limit the caller waits out the full 60 ms, so the request counts as finished in
	// time.
	EXPECT_TRUE( worker.DoRequest( 60 ) );
	EXPECT_EQ( worker.m_iHandled, 1 );
	EXPECT_EQ( log.Count( "Request made with timeout disabled (Patient, iRequest = 60)" ), 1 ) << log.Text();
}

TEST( RageWorkerThread, HeartbeatRunsWhileIdle )
{
	SleepWorker worker;
	worker.SetHeartbeat( 0.01f );
	EXPECT_TRUE( Eventually( [&] { return worker.m_iHeartbeats >= 3; } ) );
	worker.SetHeartbeat( -1 );
	usleep( 20000 ); // a beat already under way may still land
	const int iBeats = worker.m_iHeartbeats;
	// Five times the old interval, long enough for a heartbeat that was still enabled to show up.
	usleep( 50000 );
	EXPECT_EQ( worker.m_iHeartbeats, iBeats );
}

TEST( RageWorkerThread, StopWaitsForALateRequestAndItsCleanup )
{
	SleepWorker worker;
	worker.SetTimeout( 0.01f );
	EXPECT_FALSE( worker.DoRequest( 100 ) );
	worker.StopThread();
	// About 90 ms of the request were left when StopThread was called. The counts are read without
	// polling, so it must have waited for both handler and cleanup.
	EXPECT_EQ( worker.m_iHandled, 1 );
	EXPECT_EQ( worker.m_iTimedOut, 1 );
	EXPECT_FALSE( worker.IsTimedOut() );
}

TEST( RageWorkerThreadDeathTest, RequestWhileTimedOutIsFatal )
{
	// The worker is created inside the statement so that its thread lives in the child process,
	// which alone dies. The second request comes while the first still has most of its 500 ms to
	// run.
	EXPECT_DEATH( {
		SleepWorker worker( "Busy" );
		worker.SetTimeout( 0.01f );
		worker.DoRequest( 500 );
		worker.DoRequest( 1 );
	}, "Request 1 to worker \"Busy\" while it is timed out" );
}
