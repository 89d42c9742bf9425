/*
 * Keeps a device supplied with mixed sound from a fixed set of blocks. Init opens the device,
 * queues the blocks as silence and starts the decoding and mixer threads; the mixer thread then
 * refills whichever blocks the device has finished and queues them again. m_iLastCursorPos numbers
 * the frames queued so far and, once the mixer thread runs, belongs to it alone. The destructor
 * takes this down in order: mixer thread, decoding thread, device, memory.
 */
#include "core/global.h"
#include "arch/Sound/RageSoundDriver_WaveOut.h"
#include "archutils/ThreadPriority.h"
#include "core/RageLog.h"

static RageDriver *Create_WaveOut() { return new RageSoundDriver_WaveOut; }
static DriverRegistration g_Register( RageSoundDriver::m_pDriverList, "WaveOut", Create_WaveOut );

// Four bytes a frame: two channels of 16 bits, so 1024 frames take 4096 bytes.
static const int BUFFER_BYTES = RageSoundDriver_WaveOut::BUFFER_FRAMES * 4;

RageSoundDriver_WaveOut::RageSoundDriver_WaveOut():
	m_bShutdown( false ), m_pDevice( nullptr ), m_iLastCursorPos( 0 ), m_bReportedError( false )
{
}

CStdString RageSoundDriver_WaveOut::Init()
{
	m_pDevice = new AlsaWaveOut;
	CStdString sError = m_pDevice->Open();
	if( !sError.empty() )
	{
		SAFE_DELETE( m_pDevice );
		return sError;
	}
	for( AlsaWaveHeader &h : m_Buffers )
	{
		h.m_pData = new char[BUFFER_BYTES];
		memset( h.m_pData, 0, BUFFER_BYTES );
		h.m_iBytes = BUFFER_BYTES;
		sError = m_pDevice->Prepare( &h );
		if( !sError.empty() )
			return "waveOutPrepareHeader failed(" + sError + ")";
		// Queued as silence: blocks all free at once would be mixed at once,
		// ahead of the decoder, and a sound started now would lose a stretch.
		sError = m_pDevice->Write( &h );
		if( !sError.empty() )
			return "waveOutWrite failed(" + sError + ")";
		// After the eight silent blocks the cursor stands at 8192, the number of the first frame
		// Mix is asked for.
		m_iLastCursorPos += BUFFER_FRAMES;
	}

	SetDecodeBufferSize( 12288 );
	StartDecodeThread();
	m_MixingThread.SetName( "Mixer thread" );
	m_MixingThread.Create( MixerThread_start, this );
	return CStdString();
}

RageSoundDriver_WaveOut::~RageSoundDriver_WaveOut()
{
	if( m_MixingThread.IsCreated() )
	{
		// Set before the wake-up, so the thread finds it when it leaves WaitForDone.
		m_bShutdown = true;
		if( m_pDevice )
			m_pDevice->SignalDone();
		if( LOG ) LOG->Trace( "Shutting down mixer thread ..." );
		m_MixingThread.Wait();
		if( LOG ) LOG->Trace( "Mixer thread shut down." );
	}
	StopDecodeThread();
	if( m_pDevice )
	{
		m_pDevice->Reset();
		for( AlsaWaveHeader &h : m_Buffers )
			if( h.m_pData )
				m_pDevice->Unprepare( &h );
		m_pDevice->Close();
		delete m_pDevice;
	}
	// Freed last, since the device was given pointers to this memory.
	for( AlsaWaveHeader &h : m_Buffers )
		delete [] h.m_pData;
}

int RageSoundDriver_WaveOut::MixerThread_start( void *p )
{
	((RageSoundDriver_WaveOut *) p)->MixerThread();
	return 0;
}

void RageSoundDriver_WaveOut::DeviceError( const char *szWhat, const CStdString &sError )
{
	if( m_bReportedError )
		return;
	m_bReportedError = true;
	if( LOG )
		LOG->Warn( "%s(%s)", szWhat, sError.c_str() );
}

void RageSoundDriver_WaveOut::MixerThread()
{
	CStdString sError;
	if( !SetCurrentThreadPriority( THREAD_PRIORITY_ABOVE_NORMAL, sError ) && LOG )
		LOG->Warn( "Failed to set sound thread priority: %s", sError.c_str() );

	while( !m_bShutdown )
	{
		for( AlsaWaveHeader &h : m_Buffers )
		{
			// Blocks may be refilled in whatever order they are found: the sound is mixed just
			// before queueing, so the cursor follows queue order, not array index.
			if( m_bShutdown || !h.m_bDone )
				continue;
			Mix( (int16_t *) h.m_pData, BUFFER_FRAMES, m_iLastCursorPos, GetPosition( nullptr ) );
			sError = m_pDevice->Write( &h );
			// A device lost while playing (a USB card pulled out) is logged
			// once rather than stopping the game; the block counts as played,
			// so the clock goes on.
			if( !sError.empty() )
				DeviceError( "waveOutWrite failed", sError );
			m_iLastCursorPos += BUFFER_FRAMES;
		}
		m_pDevice->WaitForDone( 10 );
	}
	m_pDevice->Reset();
}

void RageSoundDriver_WaveOut::SetupDecodingThread()
{
	CStdString sError;
	if( !SetCurrentThreadPriority( THREAD_PRIORITY_ABOVE_NORMAL, sError ) && LOG )
		LOG->Warn( "Failed to set sound thread priority: %s", sError.c_str() );
}

int64_t RageSoundDriver_WaveOut::GetPosition( const RageSoundBase *pSound ) const
{
	return m_pDevice ? m_pDevice->GetSamplePosition() : 0;
}
