/*
 * Plays a queue of caller-owned blocks through one stream from a writer thread that Open starts
 * and Close joins. A block goes through Prepare, then Write; the thread sends the front block in
 * pieces as room appears, marks it done and raises the event. The queue lock covers the queue and
 * the front block's progress, but is released while the thread waits for room or writes.
 */
#include "core/global.h"
#include "archutils/Alsa/AlsaWaveOut.h"

#include <cerrno>
#include <chrono>
#include <cstring>

AlsaWaveOut::AlsaWaveOut(): m_iFrontWritten( 0 ), m_bEvent( true ), m_bShutdown( false )
{
	m_Thread.SetName( "ALSA wave out" );
}

AlsaWaveOut::~AlsaWaveOut()
{
	Close();
}

CStdString AlsaWaveOut::Open()
{
	const CStdString sError = m_Pcm.Open();
	if( !sError.empty() )
		return sError;
	// GetSamplePosition subtracts this, so positions count from the first block.
	m_iBaseFrame = m_Pcm.GetFramesWritten();
	m_bShutdown = false;
	m_Thread.Create( Thread_start, this );
	return CStdString();
}

void AlsaWaveOut::Close()
{
	if( m_Thread.IsCreated() )
	{
		{
			// Setting the flag under the lock keeps it from changing between the thread's test and
			// its sleep, which would lose the wake-up.
			std::lock_guard<std::mutex> lock( m_QueueLock );
			m_bShutdown = true;
		}
		m_QueueChanged.notify_all();
		m_Thread.Wait();
	}
	m_Pcm.Close();
}

CStdString AlsaWaveOut::Prepare( AlsaWaveHeader *p )
{
	// A stereo 16-bit frame is 4 bytes, so 1024 bytes pass and 1022 are refused.
	if( p->m_pData == nullptr || p->m_iBytes <= 0 || p->m_iBytes % 4 )
		return strerror( EINVAL );
	p->m_bPrepared = true;
	return CStdString();
}

CStdString AlsaWaveOut::Unprepare( AlsaWaveHeader *p )
{
	std::lock_guard<std::mutex> lock( m_QueueLock );
	for( AlsaWaveHeader *q : m_Queue )
		if( q == p )
			return strerror( EBUSY );
	p->m_bPrepared = false;
	return CStdString();
}

CStdString AlsaWaveOut::Write( AlsaWaveHeader *p )
{
	if( !p->m_bPrepared )
		return strerror( EINVAL );
	if( !m_Pcm.IsOpen() )
		return strerror( EBADF );
	// Cleared before queueing, since the thread may finish the block and set it at once.
	p->m_bDone = false;
	{
		std::lock_guard<std::mutex> lock( m_QueueLock );
		m_Queue.push_back( p );
	}
	m_QueueChanged.notify_all();
	return CStdString();
}

void AlsaWaveOut::Reset()
{
	{
		std::lock_guard<std::mutex> lock( m_QueueLock );
		for( AlsaWaveHeader *p : m_Queue )
			p->m_bDone = true;
		m_Queue.clear();
		// The progress belonged to a dropped block; the next one must start at its first byte.
		m_iFrontWritten = 0;
	}
	SignalDone();
}

bool AlsaWaveOut::WaitForDone( int iMaxWaitMS )
{
	std::unique_lock<std::mutex> lock( m_EventLock );
	const bool bGot = m_EventCond.wait_for( lock, std::chrono::milliseconds( iMaxWaitMS ), [this] { return m_bEvent; } );
	// Taking the event resets it. Several blocks finished between two waits raise it just once, so
	// check each block's done flag.
	m_bEvent = false;
	return bGot;
}

void AlsaWaveOut::SignalDone()
{
	{
		std::lock_guard<std::mutex> lock( m_EventLock );
		m_bEvent = true;
	}
	m_EventCond.notify_all();
}

int AlsaWaveOut::Thread_start( void *p )
{
	((AlsaWaveOut *) p)->WriterThread();
	return 0;
}

void AlsaWaveOut::WriterThread()
{
	while( true )
	{
		AlsaWaveHeader *p;
		int iOffset;
		{
			std::unique_lock<std::mutex> lock( m_QueueLock );
			m_QueueChanged.wait_for( lock, std::chrono::milliseconds( 20 ), [this] { return m_bShutdown || !m_Queue.empty(); } );
			if( m_bShutdown )
				return;
			if( m_Queue.empty() )
				continue;
			p = m_Queue.front();
			iOffset = m_iFrontWritten;
		}

		const int iRoom = m_Pcm.WaitForRoom( 20 );
		if( iRoom <= 0 )
			continue;
		// Limited by what is left of the block: at byte 3072 of 4096, 256 frames go out even with
		// room for 2048.
		const int iFrames = std::min( iRoom, (p->m_iBytes - iOffset) / 4 );
		m_Pcm.Write( (const int16_t *) (p->m_pData + iOffset), iFrames );

		bool bDone = false;
		{
			std::lock_guard<std::mutex> lock( m_QueueLock );
			// A Reset meanwhile dropped the block.
			if( m_Queue.empty() || m_Queue.front() != p )
				continue;
			// Progress is kept in bytes, 4 to a frame, and the block stays in front until all of
			// it is written.
			m_iFrontWritten += iFrames * 4;
			if( m_iFrontWritten >= p->m_iBytes )
			{
				m_Queue.pop_front();
				m_iFrontWritten = 0;
				p->m_bDone = true;
				bDone = true;
			}
		}
		if( bDone )
			SignalDone();
	}
}
