/*
 * Feeds a circular device buffer and derives the playback position from it. A caller gets staging
 * memory from get_output_buf, fills it and hands it to release_output_buf, which copies it into
 * the locked device regions; each successful get needs its release before the next get. The
 * m_iBufferBytesFilled bytes behind m_iWriteCursor, going round the buffer, are the sound not yet
 * heard, and comparing them with the device's cursors reveals progress and underruns.
 * m_PositionLock guards these counters for GetPosition and GetFramesWritten.
 */
#include "core/global.h"
#include "arch/Sound/DSoundBuf.h"
#include "arch/Sound/DSound.h"
#include "archutils/Alsa/AlsaSoundBuffer.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"

#include <atomic>
#include <cmath>

// A play-to-write distance this large is a broken device, not a need.
static const int MAX_PREFETCH_BYTES = 32768;
// Cursor readings that leave fewer bytes than this from the write cursor round to the play cursor
// are ignored.
static const int MIN_CURSOR_SPACE = 4096;

DSoundBuf::DSoundBuf():
	m_pBuffer( nullptr ), m_iChannels( 0 ), m_iSampleRate( 0 ), m_iSampleBits( 0 ), m_iWriteAhead( 0 ),
	m_iVolume( -1 ), m_iBufferSize( 0 ), m_iWriteCursor( 0 ), m_iBufferBytesFilled( 0 ), m_iExtraWriteahead( 0 ),
	m_iFramesWritten( 0 ), m_iLastPosition( 0 ), m_bPlaying( false ), m_bBufferLocked( false ),
	m_pLocked { nullptr, nullptr }, m_iLocked { 0, 0 }, m_iHistory {}
{
}

DSoundBuf::~DSoundBuf()
{
	delete m_pBuffer;
}

CStdString DSoundBuf::Init( DSound &ds, bool bHardware, int iChannels, int iSampleRate, int iSampleBits, int iWriteAheadFrames )
{
	m_iChannels = iChannels;
	// A rate of -1 is recorded as 44100, while the device is passed the -1 itself.
	m_iSampleRate = iSampleRate == -1 ? 44100 : iSampleRate;
	m_iSampleBits = iSampleBits;
	m_iWriteAhead = iWriteAheadFrames * FrameBytes();
	// The buffer never asks for less than 65536 bytes: 8192 frames of 4 bytes need 32768 of
	// writeahead and still get 65536.
	m_iBufferSize = std::max( 65536, m_iWriteAhead );

	CStdString sError;
	m_pBuffer = ds.GetDevice().CreateBuffer( iChannels, iSampleBits, iSampleRate, m_iBufferSize, sError );
	if( m_pBuffer == nullptr )
		return "CreateSoundBuffer failed (" + sError + ")";

	if( m_pBuffer->GetSize() != m_iBufferSize )
	{
		if( LOG ) LOG->Warn( "bcaps.dwBufferBytes (%i) != m_iBufferSize(%i); adjusting", m_pBuffer->GetSize(), m_iBufferSize );
		m_iBufferSize = m_pBuffer->GetSize();
		// The writeahead may not exceed the buffer, or the filled window would overlap itself.
		m_iWriteAhead = std::min( m_iWriteAhead, m_iBufferSize );
	}
	if( !m_pBuffer->HasVolumeControl() && LOG )
		LOG->Warn( "Sound channel missing DSBCAPS_CTRLVOLUME" );
	if( m_pBuffer->GetFrequency() != m_iSampleRate && LOG )
		LOG->Warn( "Secondary buffer set to %i instead of %i", m_pBuffer->GetFrequency(), m_iSampleRate );

	// Sized after the adjustment, so even a grant of the whole buffer fits.
	m_Staging.resize( m_iBufferSize );
	return CStdString();
}

bool DSoundBuf::SetSampleRate( int iHz )
{
	if( !m_pBuffer->SetFrequency( iHz ) )
		return false;
	m_iSampleRate = iHz;
	return true;
}

void DSoundBuf::SetVolume( float fVolume )
{
	// NaN becomes silence. Zero is raised to 0.001 because its logarithm is minus infinity, which
	// has no int value; 0.001 gives about -9966 and 0.25 about -2000.
	fVolume = std::isnan( fVolume ) ? 0.0f : clamp( fVolume, 0.0f, 1.0f );
	if( fVolume == 0 )
		fVolume = 0.001f;
	// Each halving lowers the volume by 10 dB.
	int iVolume = int( std::log10( fVolume ) / std::log10( 2.0f ) * 1000 );
	iVolume = std::max( iVolume, -10000 );
	if( iVolume == m_iVolume )
		return;
	m_pBuffer->SetVolume( iVolume );
	m_iVolume = iVolume;
}

void DSoundBuf::Play()
{
	if( m_bPlaying )
		return;
	m_pBuffer->Play();
	m_bPlaying = true;
}

void DSoundBuf::Stop()
{
	if( !m_bPlaying )
		return;
	m_pBuffer->Stop();
	// The device goes back to 0 together with the counters below, so the next Play starts with
	// both in step.
	m_pBuffer->SetCurrentPosition( 0 );
	std::lock_guard<std::mutex> lock( m_PositionLock );
	// Only the temporary extension from underruns is taken back; an increase made to match the
	// device's cursor distance stays.
	m_iWriteAhead -= m_iExtraWriteahead;
	m_iBufferBytesFilled = 0;
	m_iWriteCursor = 0;
	m_iFramesWritten = 0;
	m_iLastPosition = 0;
	m_iExtraWriteahead = 0;
	m_bPlaying = false;
}

int64_t DSoundBuf::GetFramesWritten() const
{
	std::lock_guard<std::mutex> lock( m_PositionLock );
	return m_iFramesWritten;
}

int64_t DSoundBuf::GetPosition() const
{
	int iPlay, iWrite;
	m_pBuffer->GetCursors( iPlay, iWrite );
	if( iPlay >= m_iBufferSize )
		iPlay = 0;
	std::lock_guard<std::mutex> lock( m_PositionLock );
	// What was written but not yet heard.
	int iAhead = m_iWriteCursor / FrameBytes() - iPlay / FrameBytes();
	// A negative difference means the write cursor has wrapped. With 16384 frames, writing at 100
	// and playing at 16000 give -15900, so 484 are unheard; of 50000 written, 49516 have played.
	if( iAhead < 0 )
		iAhead += m_iBufferSize / FrameBytes();
	const int64_t iPos = m_iFramesWritten - iAhead;
	// The cursors were read before the lock was taken and may be older than the counters; the
	// maximum keeps the position from going backwards.
	m_iLastPosition = std::max( iPos, m_iLastPosition );
	return m_iLastPosition;
}

CStdString DSoundBuf::History() const
{
	CStdString s = "; last: ";
	for( const auto &h : m_iHistory )
		s += ssprintf( "%i, %i; ", h[0], h[1] );
	return s;
}

// Whether iPos lies in [iStart, iEnd) going round the buffer.
bool DSoundBuf::Contains( int iStart, int iEnd, int iPos ) const
{
	// Equal ends mean an empty range. A wrapped range from 60000 to 4000 contains 61000 and 100
	// but not 5000.
	if( iStart <= iEnd )
		return iStart <= iPos && iPos < iEnd;
	return iPos >= iStart || iPos < iEnd;
}

// False means nothing is to be written now. True leaves the buffer locked, with *piBytes of
// staging memory for the caller to fill, possibly more than one chunk.
bool DSoundBuf::get_output_buf( char **pBuffer, unsigned *piBytes, int iChunkFrames )
{
	ASSERT( !m_bBufferLocked );
	const int iChunk = iChunkFrames * FrameBytes();

	int iPlay, iWrite;
	m_pBuffer->GetCursors( iPlay, iWrite );
	memmove( &m_iHistory[0], &m_iHistory[1], sizeof(m_iHistory[0]) * 3 );
	m_iHistory[3][0] = iPlay;
	m_iHistory[3][1] = iWrite;
	// A stopped device takes nothing ahead, and equal cursors also switch off the underrun test
	// below.
	if( !m_bPlaying )
		iWrite = iPlay;

	int iSpace = iPlay - iWrite;
	// Equal cursors count as the whole buffer being free.
	if( iSpace <= 0 )
		iSpace += m_iBufferSize;
	if( iSpace < MIN_CURSOR_SPACE )
	{
		if( LOG ) LOG->Trace( "Strange DirectSound cursor ignored: %i..%i", iPlay, iWrite );
		return false;
	}

	std::lock_guard<std::mutex> lock( m_PositionLock );

	// What was played since the last call.
	const int iFirstByteFilled = (m_iWriteCursor - m_iBufferBytesFilled + m_iBufferSize) % m_iBufferSize;
	int iPlayed = (iPlay - iFirstByteFilled + m_iBufferSize) % m_iBufferSize;
	// The device may have run past the filled part, but no more than was filled can be used up.
	iPlayed = std::min( iPlayed, m_iBufferBytesFilled );
	m_iBufferBytesFilled -= iPlayed;
	if( m_iExtraWriteahead )
	{
		// The extension wears off as sound is played, bringing the writeahead back to its former
		// size.
		const int iUsed = std::min( iPlayed, m_iExtraWriteahead );
		if( iUsed && LOG )
			LOG->Trace( "%s", (ssprintf( "used %i of %i (%i..%i)", iUsed, m_iExtraWriteahead, iPlay, iWrite ) + History()).c_str() );
		m_iWriteAhead -= iUsed;
		m_iExtraWriteahead -= iUsed;
	}

	if( !m_iExtraWriteahead )
	{
		// The device has already claimed the bytes between its cursors, so a smaller writeahead
		// would always arrive too late.
		const int iDist = (iWrite - iPlay + m_iBufferSize) % m_iBufferSize;
		if( iDist >= MAX_PREFETCH_BYTES )
		{
			static std::atomic<bool> s_bWarned { false };
			if( !s_bWarned.exchange( true ) && LOG )
				LOG->Warn( "Sound driver is requesting an overly large prefetch: wants %i (cursor at %i..%i), writeahead not adjusted",
					iDist / FrameBytes(), iPlay, iWrite );
		}
		else if( m_iWriteAhead < iDist )
		{
			if( LOG )
				LOG->Trace( "insufficient writeahead: wants %i (cursor at %i..%i), writeahead adjusted from %i to %i",
					iDist / FrameBytes(), iPlay, iWrite, m_iWriteAhead, iDist );
			m_iWriteAhead = iDist;
		}
	}

	// Has the device passed what was filled?
	if( m_iBufferBytesFilled != m_iBufferSize && iPlay != iWrite && !m_iExtraWriteahead &&
	    !(m_iBufferBytesFilled > 0 && Contains( iFirstByteFilled, m_iWriteCursor, iWrite )) )
	{
		// For example, with the write cursor at 12000, nothing left filled and the device at
		// 13000..17000, both the need and the miss are 5000. A writeahead of 4096 then grows by
		// 904, and at 4 bytes a frame 1250 frames are added to the count.
		const int iFilledStart = (m_iWriteCursor - m_iBufferBytesFilled + m_iBufferSize) % m_iBufferSize;
		const int iNeeded = (iWrite - iFilledStart + m_iBufferSize) % m_iBufferSize;
		const int iMissedBy = (iWrite - m_iWriteCursor + m_iBufferSize) % m_iBufferSize;
		CStdString s = ssprintf( "underrun: %i..%i (%i) filled but cursor at %i..%i; missed it by %i",
			iFilledStart, m_iWriteCursor, m_iBufferBytesFilled, iPlay, iWrite, iMissedBy );
		if( iNeeded > m_iWriteAhead )
		{
			m_iExtraWriteahead += iNeeded - m_iWriteAhead;
			s += ssprintf( "; extended writeahead by %i to %i", iNeeded - m_iWriteAhead, iNeeded );
			m_iWriteAhead = iNeeded;
		}
		if( LOG ) LOG->Trace( "%s", (s + History()).c_str() );

		// Go on where the device takes next: what it passed was heard as
		// whatever the buffer held, and the clock counts it.
		m_iFramesWritten += iMissedBy / FrameBytes();
		m_iWriteCursor = iWrite;
		// The span between the device's cursors now counts as filled, so the window starts at the
		// play cursor again.
		m_iBufferBytesFilled = (iWrite - iPlay + m_iBufferSize) % m_iBufferSize;
	}

	// Possible once an extension has worn off and the writeahead has shrunk below what is filled.
	if( m_iBufferBytesFilled > m_iWriteAhead )
		return false;
	int iRoom = m_iWriteAhead - m_iBufferBytesFilled;
	// Whole frames only. A writeahead of 8192 with 5000 filled leaves 3192, and all of it is
	// granted if a chunk fits.
	iRoom -= iRoom % FrameBytes();
	if( iRoom < iChunk )
		return false;

	// Room that passes the end of the buffer comes back as two regions; the staging memory lets
	// the caller write one continuous run.
	m_pBuffer->Lock( m_iWriteCursor, iRoom, &m_pLocked[0], &m_iLocked[0], &m_pLocked[1], &m_iLocked[1] );
	*pBuffer = m_Staging.data();
	*piBytes = m_iLocked[0] + m_iLocked[1];

	// The counters move on at the grant, before the sound is copied, so the caller must fill every
	// byte granted.
	m_iWriteCursor = (m_iWriteCursor + (int) *piBytes) % m_iBufferSize;
	m_iBufferBytesFilled += *piBytes;
	m_iFramesWritten += *piBytes / FrameBytes();
	m_bBufferLocked = true;
	return true;
}

void DSoundBuf::release_output_buf( char *pBuffer, unsigned iBytes )
{
	// The lengths come from the lock, so pBuffer must hold the full amount that get_output_buf
	// granted.
	memcpy( m_pLocked[0], pBuffer, m_iLocked[0] );
	memcpy( m_pLocked[1], pBuffer + m_iLocked[0], m_iLocked[1] );
	m_pBuffer->Unlock();
	m_bBufferLocked = false;
}
