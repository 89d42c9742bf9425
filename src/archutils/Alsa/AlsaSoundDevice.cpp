/*
 * Runs a mixer thread that waits for room in the stream, sums the playing buffers in 32 bits,
 * clips to 16 and writes the result. Open starts the thread, and the destructor joins it before
 * closing the stream it uses. Buffers enter the list in CreateBuffer and leave it from their own
 * destructors, so they must be deleted before the device.
 */
#include "core/global.h"
#include "archutils/Alsa/AlsaSoundDevice.h"
#include "archutils/Alsa/AlsaSoundBuffer.h"
#include "core/RageLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

static std::atomic<int> g_iMaxBuffers { 32 };

void AlsaSoundDevice::SetMaxBuffers( int iCount ) { g_iMaxBuffers = iCount; }
int AlsaSoundDevice::GetMaxBuffers() { return g_iMaxBuffers; }

AlsaSoundDevice::AlsaSoundDevice(): m_bShutdown( false ), m_iOutputFrame( 0 )
{
	m_Thread.SetName( "ALSA mixer" );
}

AlsaSoundDevice::~AlsaSoundDevice()
{
	if( m_Thread.IsCreated() )
	{
		m_bShutdown = true;
		m_Thread.Wait();
	}
	m_Pcm.Close();
}

CStdString AlsaSoundDevice::Open()
{
	const CStdString sError = m_Pcm.Open();
	if( !sError.empty() )
		return sError;
	// Output frames are numbered as the stream counts them, so a buffer's start can be compared
	// with GetHeardFrame.
	m_iOutputFrame = m_Pcm.GetFramesWritten();
	m_Thread.Create( MixThread_start, this );
	return CStdString();
}

AlsaSoundBuffer *AlsaSoundDevice::CreateBuffer( int iChannels, int iBits, int iRate, int iBytes, CStdString &sError )
{
	if( (iChannels != 1 && iChannels != 2) || (iBits != 8 && iBits != 16) || iBytes <= 0 ||
	    (iRate != -1 && (iRate < MIN_RATE || iRate > MAX_RATE)) )
	{
		sError = strerror( EINVAL );
		return nullptr;
	}
	std::lock_guard<std::mutex> lock( m_Lock );
	if( (int) m_apBuffers.size() >= g_iMaxBuffers )
	{
		sError = strerror( ENOMEM );
		return nullptr;
	}
	AlsaSoundBuffer *p = new AlsaSoundBuffer( this, iChannels, iBits, iRate == -1 ? AlsaPcm::RATE : iRate, iRate == -1, iBytes );
	m_apBuffers.push_back( p );
	return p;
}

void AlsaSoundDevice::Remove( AlsaSoundBuffer *p )
{
	std::lock_guard<std::mutex> lock( m_Lock );
	m_apBuffers.erase( std::remove( m_apBuffers.begin(), m_apBuffers.end(), p ), m_apBuffers.end() );
}

int AlsaSoundDevice::MixThread_start( void *p )
{
	((AlsaSoundDevice *) p)->MixThread();
	return 0;
}

void AlsaSoundDevice::MixThread()
{
	const int CHUNK = 1024;
	int32_t mix[CHUNK * 2];
	int16_t out[CHUNK * 2];
	while( !m_bShutdown )
	{
		// The short wait lets the loop notice a shutdown even when no room appears.
		int iRoom = m_Pcm.WaitForRoom( 20 );
		if( iRoom < AlsaPcm::PERIOD_FRAMES )
			continue;
		// Only whole periods are written: room for 1500 frames becomes 1280, sent as 1024 and then
		// 256.
		iRoom -= iRoom % AlsaPcm::PERIOD_FRAMES;
		while( iRoom > 0 && !m_bShutdown )
		{
			const int iFrames = std::min( iRoom, CHUNK );
			memset( mix, 0, sizeof(int32_t) * iFrames * 2 );
			{
				// Held for the mixing only, as Write may block and would stall every control call.
				std::lock_guard<std::mutex> lock( m_Lock );
				for( AlsaSoundBuffer *p : m_apBuffers )
					if( p->m_bPlaying )
						p->MixInto( mix, iFrames, m_iOutputFrame );
				m_iOutputFrame += iFrames;
			}
			// Loud buffers can add up past 16 bits: 30000 plus 10000 is held at 32767 instead of
			// wrapping negative.
			for( int i = 0; i < iFrames * 2; ++i )
				out[i] = (int16_t) std::min( std::max( mix[i], -32768 ), 32767 );
			m_Pcm.Write( out, iFrames );
			iRoom -= iFrames;
		}
	}
}
