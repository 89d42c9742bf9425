#ifndef RAGE_WORKER_THREAD_H
#define RAGE_WORKER_THREAD_H

// A thread that serves one request at a time for a caller that must not hang
// on it (memory cards, slow file systems): the caller waits at most the
// time-out, and a request that comes back late is cleaned up by the worker.

#include "core/global.h"
#include "core/RageThreads.h"

class RageWorkerThread
{
public:
	explicit RageWorkerThread( const CStdString &sName );
	// Subclasses call StopThread in their own destructor, while their
	// handlers still exist.
	virtual ~RageWorkerThread();

	// Seconds a requester waits; negative disables the time-out.
	void SetTimeout( float fSeconds );
	bool TimeoutEnabled() const;
	// A request ran past its time-out and has not finished yet.
	bool IsTimedOut() const;

protected:
	// Run on the worker thread, in this order of declaration.
	virtual void HandleRequest( int iRequest ) = 0;
	// After a late request finished; no request is taken until it returns.
	virtual void OnRequestTimedOut() {}
	// Every heartbeat while idle.
	virtual void OnHeartbeat() {}

	void StartThread();
	void StopThread();
	// True when the worker finished iRequest (>= 0) within the time-out.
	bool DoRequest( int iRequest );
	// Seconds between heartbeats; negative: none (the default).
	void SetHeartbeat( float fSeconds );

private:
	static int StartWorkerMain( void *pThis );
	void WorkerMain();
	void RunRequest( int iRequest );

	enum { REQ_NONE = -1 };

	CStdString m_sName;
	RageThread m_WorkerThread;
	// Guards everything below and wakes both sides.
	mutable RageEvent m_WorkerEvent;
	int m_iRequest;
	bool m_bRequestFinished;
	bool m_bTimedOut;
	bool m_bShutdown;
	float m_fTimeout;
	float m_fHeartbeat;
	double m_fNextHeartbeat;
};

#endif
