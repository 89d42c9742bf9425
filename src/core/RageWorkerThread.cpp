/*
 * Hands one request number at a time from a calling thread to a worker thread, through fields
 * guarded by a single event's lock. DoRequest posts the number and waits on that event until the
 * worker's loop reports it finished or the deadline passes. After a missed deadline the worker
 * still completes the handler, then runs the clean-up hook before another request may be made.
 * StartThread must come before DoRequest, and StopThread before destruction.
 */
#include "core/global.h"
#include "core/RageWorkerThread.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "arch/Threads/Threads_Pthreads.h"

RageWorkerThread::RageWorkerThread( const CStdString &sName ):
	m_sName( sName ), m_WorkerEvent( "\"" + sName + "\" worker event" ),
	m_iRequest( REQ_NONE ), m_bRequestFinished( false ), m_bTimedOut( false ), m_bShutdown( false ),
	m_fTimeout( -1 ), m_fHeartbeat( -1 ), m_fNextHeartbeat( 0 )
{
}

RageWorkerThread::~RageWorkerThread()
{
	ASSERT_M( !m_WorkerThread.IsCreated(), ssprintf("Worker \"%s\" destroyed while its thread runs", m_sName.c_str()) );
}

void RageWorkerThread::SetTimeout( float fSeconds )
{
	LockMut( m_WorkerEvent );
	m_fTimeout = fSeconds;
}

bool RageWorkerThread::TimeoutEnabled() const
{
	LockMut( m_WorkerEvent );
	return m_fTimeout >= 0;
}

bool RageWorkerThread::IsTimedOut() const
{
	LockMut( m_WorkerEvent );
	return m_bTimedOut;
}

void RageWorkerThread::SetHeartbeat( float fSeconds )
{
	LockMut( m_WorkerEvent );
	m_fHeartbeat = fSeconds;
	// The broadcast makes a worker already asleep, with no limit or until the old due time, work
	// out its wait again.
	m_fNextHeartbeat = GetMonotonicSecondsImpl() + fSeconds;
	m_WorkerEvent.Broadcast();
}

void RageWorkerThread::StartThread()
{
	ASSERT_M( !m_WorkerThread.IsCreated(), ssprintf("Worker \"%s\" started twice", m_sName.c_str()) );
	m_bShutdown = false;
	m_WorkerThread.SetName( m_sName );
	m_WorkerThread.Create( StartWorkerMain, this );
}

void RageWorkerThread::StopThread()
{
	if( !m_WorkerThread.IsCreated() )
		return;
	m_WorkerEvent.Lock( __FILE__, __LINE__ );
	m_bShutdown = true;
	m_WorkerEvent.Broadcast();
	m_WorkerEvent.Unlock();
	// A late request is let finish and cleaned up first.
	m_WorkerThread.Wait();
}

bool RageWorkerThread::DoRequest( int iRequest )
{
	ASSERT( iRequest >= 0 );
	ASSERT_M( m_WorkerThread.IsCreated(), ssprintf("Request %i to worker \"%s\", which is not running", iRequest, m_sName.c_str()) );
	LockMut( m_WorkerEvent );
	ASSERT_M( !m_bTimedOut, ssprintf("Request %i to worker \"%s\" while it is timed out", iRequest, m_sName.c_str()) );
	ASSERT_M( m_iRequest == REQ_NONE, ssprintf("Request %i to worker \"%s\" while request %i is pending", iRequest, m_sName.c_str(), m_iRequest) );

	const bool bTimeout = m_fTimeout >= 0;
	if( !bTimeout && LOG != nullptr )
		LOG->Warn( "Request made with timeout disabled (%s, iRequest = %i)", m_sName.c_str(), iRequest );

	m_iRequest = iRequest;
	m_bRequestFinished = false;
	m_WorkerEvent.Broadcast();

	// Fixed once, so early wake-ups don't stretch the wait: with a time-out of 5 and a start at
	// 100, waking at 103 waits 2 more seconds and waking at 105 gives up.
	const double fDeadline = GetMonotonicSecondsImpl() + m_fTimeout;
	while( !m_bRequestFinished )
	{
		if( !bTimeout )
		{
			m_WorkerEvent.Wait();
			continue;
		}
		const double fLeft = fDeadline - GetMonotonicSecondsImpl();
		if( fLeft <= 0 )
			break;
		m_WorkerEvent.Wait( (float) fLeft );
	}

	// m_iRequest stays set, since the worker has yet to finish it; RunRequest clears both.
	if( !m_bRequestFinished )
		m_bTimedOut = true;
	return m_bRequestFinished;
}

int RageWorkerThread::StartWorkerMain( void *pThis )
{
	( (RageWorkerThread *) pThis )->WorkerMain();
	return 0;
}

// Called with the lock held; runs the handlers without it.
void RageWorkerThread::RunRequest( int iRequest )
{
	// Unlocked so that the requester can give up while the handler is still busy.
	m_WorkerEvent.Unlock();
	HandleRequest( iRequest );
	m_WorkerEvent.Lock( __FILE__, __LINE__ );

	m_iRequest = REQ_NONE;
	m_bRequestFinished = true;
	if( m_bTimedOut )
	{
		// Nobody waits for this result any more; let the subclass undo it.
		if( LOG != nullptr )
			LOG->Trace( "Request %i timed out", iRequest );
		// m_bTimedOut stays set during the hook: m_iRequest is already free, so this flag alone
		// keeps DoRequest from accepting a new request.
		m_WorkerEvent.Unlock();
		OnRequestTimedOut();
		m_WorkerEvent.Lock( __FILE__, __LINE__ );
		m_bTimedOut = false;
	}
	m_WorkerEvent.Broadcast();
}

void RageWorkerThread::WorkerMain()
{
	m_WorkerEvent.Lock( __FILE__, __LINE__ );
	// A broadcast may be meant for the other side, so each pass checks the state afresh under the
	// lock.
	for(;;)
	{
		// A request made before the stop is still served.
		if( m_iRequest != REQ_NONE )
		{
			RunRequest( m_iRequest );
			// A request restarts the interval: with a heartbeat of 2, one ending at 10 puts the
			// next beat at 12.
			if( m_fHeartbeat >= 0 )
				m_fNextHeartbeat = GetMonotonicSecondsImpl() + m_fHeartbeat;
			continue;
		}
		if( m_bShutdown )
			break;

		if( m_fHeartbeat < 0 )
		{
			m_WorkerEvent.Wait();
			continue;
		}
		const double fLeft = m_fNextHeartbeat - GetMonotonicSecondsImpl();
		if( fLeft > 0 )
		{
			m_WorkerEvent.Wait( (float) fLeft );
			continue;
		}
		m_WorkerEvent.Unlock();
		OnHeartbeat();
		m_WorkerEvent.Lock( __FILE__, __LINE__ );
		// Counted from the hook's return, so a slow hook causes no burst of overdue beats.
		m_fNextHeartbeat = GetMonotonicSecondsImpl() + m_fHeartbeat;
	}
	m_WorkerEvent.Unlock();
}
