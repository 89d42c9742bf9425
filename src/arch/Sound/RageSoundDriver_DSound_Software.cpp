#include "core/global.h"
#include "arch/Sound/RageSoundDriver_DSound_Software.h"
#include "archutils/ThreadPriority.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"

#include <algorithm>
#include <chrono>

static RageDriver *Create_DSound_Software() { return new RageSoundDriver_DSound_Software; }
static DriverRegistration g_Register( RageSoundDriver::m_pDriverList, "DirectSound-sw", Create_DSound_Software );

RageSoundDriver_DSound_Software::RageSoundDriver_DSound_Software():
	m_pPCM( nullptr ), m_bShutdownMixerThread( false ), m_iWriteAhead( 4096 )
{
}

CStdString RageSoundDriver_DSound_Software::Init()
{
	CStdString sError = m_DS.Init();
	if( !sError.empty() )
		return sError;
	if( m_DS.IsEmulated() )
		return "Driver unusable (emulated device)";

	m_iWriteAhead = 4096;
	if( PREFSMAN && PREFSMAN->m_iSoundWriteAhead.Get() != 0 )
		m_iWriteAhead = PREFSMAN->m_iSoundWriteAhead.Get();

	m_pPCM = new DSoundBuf;
	sError = m_pPCM->Init( m_DS, false, 2, 44100, 16, m_iWriteAhead );
	if( !sError.empty() )
		return sError;

	// Start from silence.
	char *pBuf;
	unsigned iBytes;
	while( m_pPCM->get_output_buf( &pBuf, &iBytes, m_iWriteAhead / 8 ) )
	{
		memset( pBuf, 0, iBytes );
		m_pPCM->release_output_buf( pBuf, iBytes );
	}

	StartDecodeThread();
	m_pPCM->Play();
	m_MixingThread.SetName( "Mixer thread" );
	m_MixingThread.Create( MixerThread_start, this );
	return CStdString();
}

RageSoundDriver_DSound_Software::~RageSoundDriver_DSound_Software()
{
	if( m_MixingThread.IsCreated() )
	{
		{
			std::lock_guard<std::mutex> lock( m_WakeMutex );
			m_bShutdownMixerThread = true;
		}
		m_Wake.notify_one();
		if( LOG ) { LOG->Trace( "Shutting down mixer thread ..." ); LOG->Flush(); }
		m_MixingThread.Wait();
		if( LOG ) { LOG->Trace( "Mixer thread shut down." ); LOG->Flush(); }
	}
	StopDecodeThread();
	delete m_pPCM;
}

int RageSoundDriver_DSound_Software::MixerThread_start( void *p )
{
	((RageSoundDriver_DSound_Software *) p)->MixerThread();
	return 0;
}

void RageSoundDriver_DSound_Software::MixerThread()
{
	CStdString sError;
	if( !SetCurrentThreadPriority( THREAD_PRIORITY_TIME_CRITICAL, sError ) &&
	    !SetCurrentThreadPriority( THREAD_PRIORITY_ABOVE_NORMAL, sError ) && LOG )
		LOG->Warn( "Failed to set sound thread priority: %s", sError.c_str() );

	const int iChunk = m_iWriteAhead / 8;
	// After a Play, the few frames the device has freed are enough: a new
	// sound then starts within a millisecond or two instead of waiting for a
	// whole chunk of room (about 12 ms at the default write-ahead).
	const int iStartChunk = std::min( iChunk, 32 );
	bool bStartPending = false;
	while( !m_bShutdownMixerThread )
	{
		char *pBuf;
		unsigned iBytes;
		bStartPending |= m_bSoundStarted.exchange( false );
		const int64_t iFirstFrame = m_pPCM->GetFramesWritten();
		if( !m_pPCM->get_output_buf( &pBuf, &iBytes, bStartPending ? iStartChunk : iChunk ) )
		{
			// Half a chunk's time: sleeping a whole one, just short of the
			// time the room takes to grow by a chunk, mostly wakes to find
			// too little and mixes every second wake-up, twice as late.
			// A Play wakes it early; while one waits, it looks again soon.
			const int iFrames = bStartPending ? iStartChunk : iChunk / 2;
			std::unique_lock<std::mutex> lock( m_WakeMutex );
			m_Wake.wait_for( lock, std::chrono::microseconds( iFrames * 1000000LL / 44100 ),
				[this] { return m_bSoundStarted.load() || m_bShutdownMixerThread.load(); } );
			continue;
		}
		bStartPending = false;
		// An underrun moves the written count on before the lock.
		const int64_t iFrame = m_pPCM->GetFramesWritten() - iBytes / 4;
		Mix( (int16_t *) pBuf, iBytes / 4, std::max( iFirstFrame, iFrame ), m_pPCM->GetPosition() );
		m_pPCM->release_output_buf( pBuf, iBytes );
	}
	m_pPCM->Stop();
}

void RageSoundDriver_DSound_Software::SoundStarted()
{
	{
		std::lock_guard<std::mutex> lock( m_WakeMutex );
		m_bSoundStarted = true;
	}
	m_Wake.notify_one();
}

void RageSoundDriver_DSound_Software::SetupDecodingThread()
{
	CStdString sError;
	if( !SetCurrentThreadPriority( THREAD_PRIORITY_ABOVE_NORMAL, sError ) && LOG )
		LOG->Warn( "Failed to set decoding thread priority: %s", sError.c_str() );
}

int64_t RageSoundDriver_DSound_Software::GetPosition( const RageSoundBase *pSound ) const
{
	return m_pPCM->GetPosition();
}

float RageSoundDriver_DSound_Software::GetPlayLatency() const
{
	return m_iWriteAhead * (1.0f / 44100);
}
