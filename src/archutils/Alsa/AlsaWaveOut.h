#ifndef ALSA_WAVE_OUT_H
#define ALSA_WAVE_OUT_H

// A queue of output blocks over one ALSA stream: blocks written are played
// in order by the layer's own thread; each is marked done, and the done
// event raised, once all its frames reached the device.

#include "core/global.h"
#include "archutils/Alsa/AlsaPcm.h"
#include "core/RageThreads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

struct AlsaWaveHeader
{
	char *m_pData = nullptr;
	int m_iBytes = 0; // whole stereo 16-bit frames
	bool m_bPrepared = false;
	std::atomic<bool> m_bDone { false };
};

class AlsaWaveOut
{
public:
	AlsaWaveOut();
	~AlsaWaveOut();
	AlsaWaveOut( const AlsaWaveOut & ) = delete;
	AlsaWaveOut &operator=( const AlsaWaveOut & ) = delete;

	// "" or the system's error text.
	CStdString Open();
	void Close();
	bool IsOpen() const { return m_Pcm.IsOpen(); }

	CStdString Prepare( AlsaWaveHeader *p );
	CStdString Unprepare( AlsaWaveHeader *p );
	// Queues a prepared block; "" or why not.
	CStdString Write( AlsaWaveHeader *p );
	// Frames played so far.
	int64_t GetSamplePosition() const { return std::max<int64_t>( 0, m_Pcm.GetHeardFrame() - m_iBaseFrame ); }
	// Drops every queued block, marking each done.
	void Reset();

	// The done event: auto-reset, created signalled. False on time-out.
	bool WaitForDone( int iMaxWaitMS );
	void SignalDone();

private:
	static int Thread_start( void *p );
	void WriterThread();

	AlsaPcm m_Pcm;
	std::mutex m_QueueLock;
	std::condition_variable m_QueueChanged;
	std::deque<AlsaWaveHeader *> m_Queue;
	int m_iFrontWritten; // bytes of the front block already written
	int64_t m_iBaseFrame = 0; // the stream's own lead-in before the first block

	std::mutex m_EventLock;
	std::condition_variable m_EventCond;
	bool m_bEvent;

	std::atomic<bool> m_bShutdown;
	RageThread m_Thread;
};

#endif
