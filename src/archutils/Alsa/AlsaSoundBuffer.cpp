/*
 * Keeps a looping block of samples that the device's mixer reads at the buffer's own rate, through
 * a fractional read position, and adds into a stereo mix. The control calls and the mixer share
 * the read position, gain and playing flag under the device's lock, which MixInto expects its
 * caller to hold. While playing, GetCursors works back from the count of output frames taken to
 * the frame being heard.
 */
#include "core/global.h"
#include "archutils/Alsa/AlsaSoundBuffer.h"
#include "archutils/Alsa/AlsaSoundDevice.h"
#include "core/RageMath.h"

#include <cmath>
#include <cstring>

AlsaSoundBuffer::AlsaSoundBuffer( AlsaSoundDevice *pDevice, int iChannels, int iBits, int iRate, bool bAdjustable, int iBytes ):
	m_pDevice( pDevice ), m_iChannels( iChannels ), m_iBits( iBits ), m_iRate( iRate ), m_bAdjustable( bAdjustable ),
	m_iVolume( 0 ), m_fGain( 1.0f ), m_bPlaying( false ), m_fReadPos( 0 ), m_iOutputStart( 0 ), m_iOutputTaken( 0 )
{
	// Rounds the size down to whole frames: 1023 bytes of 16-bit stereo become 1020. Silence is
	// 0x80 for 8-bit samples, which are unsigned, and 0 for 16-bit ones.
	const int iFrameBytes = iChannels * iBits / 8;
	m_Data.assign( iBytes / iFrameBytes * iFrameBytes, iBits == 8 ? (char) 0x80 : 0 );
}

AlsaSoundBuffer::~AlsaSoundBuffer()
{
	m_pDevice->Remove( this );
}

void AlsaSoundBuffer::Play()
{
	std::lock_guard<std::mutex> lock( m_pDevice->m_Lock );
	if( m_bPlaying )
		return;
	m_bPlaying = true;
	// Frames mixed before this point may still be waiting in the device, so GetCursors measures
	// from here. The read position is kept, so a stopped buffer resumes where it was.
	m_iOutputStart = m_pDevice->m_iOutputFrame;
	m_iOutputTaken = 0;
}

void AlsaSoundBuffer::Stop()
{
	std::lock_guard<std::mutex> lock( m_pDevice->m_Lock );
	m_bPlaying = false;
}

bool AlsaSoundBuffer::IsPlaying() const
{
	std::lock_guard<std::mutex> lock( m_pDevice->m_Lock );
	return m_bPlaying;
}

void AlsaSoundBuffer::SetCurrentPosition( int iByte )
{
	std::lock_guard<std::mutex> lock( m_pDevice->m_Lock );
	m_fReadPos = (iByte / FrameBytes()) % Frames();
}

void AlsaSoundBuffer::GetCursors( int &iPlay, int &iWrite ) const
{
	std::lock_guard<std::mutex> lock( m_pDevice->m_Lock );
	const int iFrames = Frames();
	const int iTaken = (int) m_fReadPos;
	if( !m_bPlaying )
	{
		iPlay = iWrite = iTaken * FrameBytes();
		return;
	}
	// What was taken but not yet heard, in frames of this buffer.
	const int64_t iHeard = clamp<int64_t>( m_pDevice->GetHeardFrame() - m_iOutputStart, 0, m_iOutputTaken );
	// Output frames become buffer frames: 4410 unheard at 22050 Hz put the play cursor 2205 frames
	// behind the read position.
	const double fBehind = double( m_iOutputTaken - iHeard ) * m_iRate / AlsaPcm::RATE;
	int iPlayFrame = int( std::floor( m_fReadPos - fBehind ) ) % iFrames;
	// The remainder keeps the sign of a position before the loop's start: -2105 in 22050 frames
	// becomes 19945.
	if( iPlayFrame < 0 )
		iPlayFrame += iFrames;
	iPlay = iPlayFrame * FrameBytes();
	iWrite = ((iTaken + 1) % iFrames) * FrameBytes();
}

// With 1000 bytes, a request for 300 from 900 gives 100 bytes there and 200 at the start. Without
// a wrap the second size is 0, though its pointer is still set.
void AlsaSoundBuffer::Lock( int iOffset, int iBytes, void **p1, int *s1, void **p2, int *s2 )
{
	const int iSize = GetSize();
	iOffset %= iSize;
	iBytes = std::min( iBytes, iSize );
	*p1 = &m_Data[iOffset];
	*s1 = std::min( iBytes, iSize - iOffset );
	*p2 = &m_Data[0];
	*s2 = iBytes - *s1;
}

void AlsaSoundBuffer::SetVolume( int iHundredthsDB )
{
	iHundredthsDB = clamp( iHundredthsDB, -10000, 0 );
	std::lock_guard<std::mutex> lock( m_pDevice->m_Lock );
	m_iVolume = iHundredthsDB;
	// Amplitude takes 20 dB per factor of ten, so -600 gives about 0.5; the lowest setting is true
	// silence.
	m_fGain = iHundredthsDB <= -10000 ? 0.0f : std::pow( 10.0f, iHundredthsDB / 2000.0f );
}

bool AlsaSoundBuffer::SetFrequency( int iHz )
{
	if( !m_bAdjustable || iHz < AlsaSoundDevice::MIN_RATE || iHz > AlsaSoundDevice::MAX_RATE )
		return false;
	std::lock_guard<std::mutex> lock( m_pDevice->m_Lock );
	m_iRate = iHz;
	return true;
}

int AlsaSoundBuffer::Sample( int iFrame, int iChannel ) const
{
	const char *p = &m_Data[iFrame * FrameBytes()];
	// Centres unsigned bytes on zero and widens them to the 16-bit range: 0 becomes -32768 and 255
	// becomes 32512.
	if( m_iBits == 8 )
		return (int( (unsigned char) p[iChannel] ) - 128) << 8;
	int16_t s;
	memcpy( &s, p + iChannel * 2, 2 );
	return s;
}

void AlsaSoundBuffer::MixInto( int32_t *pMix, int iFrames, int64_t iOutputFrame )
{
	const int iBufFrames = Frames();
	// At 22050 Hz the step is 0.5, so every other output frame falls between two buffer frames and
	// is blended from both.
	const double fStep = double( m_iRate ) / AlsaPcm::RATE;
	for( int i = 0; i < iFrames; ++i )
	{
		const int i0 = (int) m_fReadPos;
		const int i1 = (i0 + 1) % iBufFrames;
		const float f = float( m_fReadPos - i0 );
		for( int c = 0; c < 2; ++c )
		{
			// A mono buffer feeds its one channel to both sides.
			const int ch = std::min( c, m_iChannels - 1 );
			const float fSample = Sample( i0, ch ) * (1 - f) + Sample( i1, ch ) * f;
			pMix[i * 2 + c] += (int32_t) std::lround( fSample * m_fGain );
		}
		m_fReadPos += fStep;
		if( m_fReadPos >= iBufFrames )
			m_fReadPos -= iBufFrames;
	}
	// Counted in output frames, not buffer frames, to be comparable with the device's heard frame.
	m_iOutputTaken += iFrames;
}
