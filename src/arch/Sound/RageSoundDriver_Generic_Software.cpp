/*
 * Mixes sounds in software from a table of slots, each with a ring of decoded blocks. StartMixing
 * claims a slot and decodes the first blocks itself; DecodePass then keeps the ring filled, Mix
 * empties it into the output, and Update tells sounds that have run out. A slot goes from STOPPED
 * to PLAYING, DRAINING when the source ends, RELEASING, and back to STOPPED in Mix. Mix does not
 * take m_Mutex, so the state is what keeps the threads off each other's slots.
 */
#include "core/global.h"
#include "arch/Sound/RageSoundDriver_Generic_Software.h"
#include "sound/RageSoundBase.h"
#include "sound/RageSoundManager.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"

#include <cmath>

// Sounds that stream from disk keep at least this much decoded.
static const int MIN_STREAMING_FRAMES = 32768;
// Decoded on the caller's thread in StartMixing, about 93 ms at 44100 Hz, so a new sound need not
// wait for a decode pass.
static const int PREBUFFER_FRAMES = 4096;

RageSoundDriver_Generic_Software::RageSoundDriver_Generic_Software():
	m_Mutex( "RageSoundDriver_Generic_Software" ), m_SoundListMutex( "SoundListMutex" ),
	m_bShutdownDecodeThread( false ), m_iDecodeBufferFrames( 4096 ), m_iUnderruns( 0 ),
	m_iLastReportedUnderruns( 0 ), m_fNextUnderrunReport( 0 ), m_fFramesAheadSum( 0 ), m_iFramesAheadCalls( 0 )
{
	m_DecodeThread.SetName( "Decode thread" );
}

RageSoundDriver_Generic_Software::~RageSoundDriver_Generic_Software()
{
	StopDecodeThread();
}

// A derived driver has to call this in its own destructor: the thread calls virtual methods, and
// by the time the base destructor runs the overrides are gone.
void RageSoundDriver_Generic_Software::StopDecodeThread()
{
	if( !m_DecodeThread.IsCreated() )
		return;
	m_bShutdownDecodeThread = true;
	if( LOG ) { LOG->Trace( "Shutting down decode thread ..." ); LOG->Flush(); }
	m_DecodeThread.Wait();
	if( LOG )
	{
		LOG->Trace( "Decode thread shut down." );
		LOG->Flush();
		LOG->Info( "Mixing %f ahead in %i Mix() calls", m_fFramesAheadSum / std::max( m_iFramesAheadCalls, 1 ), m_iFramesAheadCalls );
	}
}

void RageSoundDriver_Generic_Software::SetDecodeBufferSize( int iFrames )
{
	ASSERT( !m_DecodeThread.IsCreated() );
	m_iDecodeBufferFrames = iFrames;
}

void RageSoundDriver_Generic_Software::StartDecodeThread()
{
	ASSERT( !m_DecodeThread.IsCreated() );
	m_DecodeThread.Create( DecodeThread_start, this );
}

int RageSoundDriver_Generic_Software::DecodeThread_start( void *p )
{
	((RageSoundDriver_Generic_Software *) p)->DecodeThread();
	return 0;
}

// Decodes one block into the ring, which must have room. Returning 0 means the source has ended,
// not that the block is empty: the last block may still hold frames. The block is filled in before
// the write pointer moves, since that makes it visible to Mix.
int RageSoundDriver_Generic_Software::FillBlock( Sound &s )
{
	SoundBlock *p[2];
	unsigned iSizes[2];
	s.m_Buffer.get_write_pointers( p, iSizes );
	ASSERT( iSizes[0] > 0 );
	SoundBlock *b = p[0];
	int iSource = 0, iGot = 0;
	const bool bMore = s.m_pSound.load()->GetPCM( b->m_Buffer, BLOCK_FRAMES, iSource, iGot );
	b->m_iPosition = iSource;
	b->m_iFramesInBuffer = iGot;
	b->m_pBufferNext = b->m_Buffer;
	s.m_Buffer.advance_write_pointer( 1 );
	s.m_iFramesDecodedThisPass += iGot;
	return bMore ? BLOCK_FRAMES : 0;
}

void RageSoundDriver_Generic_Software::DecodeThread()
{
	while( !SOUNDMAN && !m_bShutdownDecodeThread )
		usleep( 10000 );
	SetupDecodingThread();

	while( !m_bShutdownDecodeThread )
	{
		// Whole milliseconds: at 44100 Hz, 512000 / 44100 truncates to 11, so a pass runs about
		// every 11 ms.
		usleep( 1000 * ((512 * 1000) / GetSampleRate( 0 )) );
		DecodePass();
	}
}

// Holds m_Mutex for the whole pass, so StopMixing cannot clear m_pSound during a decode. Volumes
// are copied first, which lets MixSound work without touching the sound object.
void RageSoundDriver_Generic_Software::DecodePass()
{
	ScopedLock lock( m_Mutex );
	for( Sound &s : m_Sounds )
	{
		const int iState = s.m_State.load( std::memory_order_acquire );
		if( iState == PLAYING || iState == DRAINING )
			if( s.m_pSound )
				s.m_fVolume = s.m_pSound.load()->GetVolume();
	}
	for( Sound &s : m_Sounds )
	{
		if( s.m_State.load( std::memory_order_acquire ) != PLAYING )
			continue;
		s.m_iFramesDecodedThisPass = 0;
		while( s.m_Buffer.num_writable() > 0 )
		{
			// Both conditions must hold: a sound with 3 blocks ready goes on past 2048 frames,
			// while one with 20 ready stops there and leaves the time to the next sound.
			if( s.m_Buffer.num_readable() >= 8 && s.m_iFramesDecodedThisPass >= 2048 )
				break;
			if( FillBlock( s ) == 0 )
			{
				s.m_State.store( DRAINING, std::memory_order_release );
				break;
			}
		}
	}
}

void RageSoundDriver_Generic_Software::StartMixing( RageSoundBase *pSound )
{
	Sound *s = nullptr;
	{
		ScopedLock lock( m_SoundListMutex );
		for( Sound &slot : m_Sounds )
			if( slot.m_bAvailable && slot.m_State.load( std::memory_order_acquire ) == STOPPED )
			{
				s = &slot;
				break;
			}
		if( s == nullptr )
		{
			// Not heard; the owner learns at the next Update that it ended.
			// Untold, it would count as playing for ever: an owned copy
			// would never be deleted, a music's song time never advance.
			m_Refused.push_back( pSound );
			return;
		}
		s->m_bAvailable = false;
	}

	s->m_pSound = pSound;
	s->m_StartTime = pSound->GetStartTime();
	s->m_iSoundID = pSound->GetID();
	s->m_fVolume = pSound->GetVolume();
	s->m_bPaused = false;

	int iFrames = m_iDecodeBufferFrames;
	if( pSound->IsStreamingFromDisk() )
		iFrames = std::max( iFrames, MIN_STREAMING_FRAMES );
	// The division truncates; the extra block makes up for a lost remainder.
	s->m_Buffer.reserve( iFrames / BLOCK_FRAMES + 1 );

	s->m_iFramesDecodedThisPass = 0;
	bool bEnded = false;
	while( s->m_iFramesDecodedThisPass < std::min( PREBUFFER_FRAMES, iFrames ) && s->m_Buffer.num_writable() > 0 )
		if( FillBlock( *s ) == 0 )
		{
			bEnded = true;
			break;
		}
	// Last: the state makes the slot visible to the other threads.
	s->m_State.store( bEnded ? DRAINING : PLAYING, std::memory_order_release );
	// After the state is stored, or a mixing thread woken by this could still find the slot
	// STOPPED.
	SoundStarted();
}

// Detaches the sound and leaves the slot RELEASING, because Mix may be reading the ring at this
// moment and has to empty it itself. Where both locks are held, m_Mutex is taken first.
void RageSoundDriver_Generic_Software::StopMixing( RageSoundBase *pSound )
{
	ScopedLock lock( m_Mutex );
	for( Sound &s : m_Sounds )
	{
		if( s.m_bAvailable || s.m_pSound != pSound )
			continue;
		if( s.m_State.load( std::memory_order_acquire ) == STOPPED )
		{
			if( LOG ) LOG->Trace( "not stopping a sound because it's already in STOPPED" );
			return;
		}
		s.m_pSound = nullptr;
		s.m_State.store( RELEASING, std::memory_order_release );
		return;
	}
	{
		// A refused sound is dropped without being told.
		ScopedLock listLock( m_SoundListMutex );
		for( auto it = m_Refused.begin(); it != m_Refused.end(); ++it )
			if( *it == pSound )
			{
				m_Refused.erase( it );
				return;
			}
	}
	if( LOG ) LOG->Trace( "not stopping a sound because it's not playing" );
}

bool RageSoundDriver_Generic_Software::PauseMixing( RageSoundBase *pSound, bool bPause )
{
	ScopedLock lock( m_Mutex );
	for( Sound &s : m_Sounds )
	{
		if( s.m_bAvailable || s.m_pSound != pSound )
			continue;
		const int iState = s.m_State.load( std::memory_order_acquire );
		if( iState != PLAYING && iState != DRAINING )
			break;
		s.m_bPaused = bPause;
		return true;
	}
	if( LOG ) LOG->Trace( "not pausing a sound because it's not playing" );
	return false;
}

void RageSoundDriver_Generic_Software::Mix( int16_t *pBuffer, int iFrames, int64_t iFrameNumber, int64_t iCurrentFrame )
{
	ASSERT_M( m_DecodeThread.IsCreated() || m_bDecodeInCaller, "RageSoundDriver_Generic_Software::StartDecodeThread() was never called" );

	// With 512 frames at 10000 and frame 7000 being heard, the mix is 3512 frames ahead. -1 means
	// the position is unknown.
	if( iCurrentFrame != -1 && iFrameNumber + iFrames - iCurrentFrame > 0 )
	{
		m_fFramesAheadSum += double( iFrameNumber + iFrames - iCurrentFrame );
		++m_iFramesAheadCalls;
	}

	for( Sound &s : m_Sounds )
	{
		const int iState = s.m_State.load( std::memory_order_acquire );
		if( iState == RELEASING )
		{
			s.m_Buffer.reserve( 0 );
			s.m_bPaused = false;
			s.m_State.store( STOPPED, std::memory_order_release );
			// Set last: StartMixing wants both this and STOPPED, so it cannot claim a slot that is
			// still being cleared.
			s.m_bAvailable = true;
			continue;
		}
		if( (iState == PLAYING || iState == DRAINING) && !s.m_bPaused )
			MixSound( s, iFrames, iFrameNumber, iCurrentFrame );
	}

	memset( pBuffer, 0, iFrames * 4 );
	m_MixBuffer.read( pBuffer );
}

void RageSoundDriver_Generic_Software::MixSound( Sound &s, int iFrames, int64_t iFrameNumber, int64_t iCurrentFrame )
{
	int iOffset = 0;
	if( !s.m_StartTime.IsZero() && iCurrentFrame != -1 )
	{
		const float fSecondsUntil = -s.m_StartTime.Ago();
		// Frames to the start, less the distance from the heard frame to this buffer. At 44100 Hz
		// with 0.25 s to go and the buffer 1000 frames ahead, 11025 - 1000 = 10025 clamps to the
		// buffer's length: nothing is mixed and the start time is kept for the next call.
		iOffset = int( GetSampleRate( 0 ) * fSecondsUntil ) + int( iCurrentFrame - iFrameNumber );
		iOffset = clamp( iOffset, 0, iFrames );
		if( iOffset != iFrames )
			s.m_StartTime.SetZero();
	}

	// A volume out of range would overflow the mix: 0..1, and 0 for NaN.
	float fVolume = s.m_fVolume;
	fVolume = std::isnan( fVolume ) ? 0.0f : clamp( fVolume, 0.0f, 1.0f );

	int iPos = iOffset;
	while( iPos < iFrames )
	{
		SoundBlock *p[2];
		unsigned iSizes[2];
		s.m_Buffer.get_read_pointers( p, iSizes );
		if( iSizes[0] == 0 )
			break;
		SoundBlock *b = p[0];
		// A used-up block is dropped on the next look, so one that ends exactly with the output
		// stays in the ring until the next Mix.
		if( b->m_iFramesInBuffer == 0 )
		{
			s.m_Buffer.advance_read_pointer( 1 );
			continue;
		}
		// With 300 frames left in the block and 512 wanted, 300 go in at sample 0 and the next
		// block supplies 212 at sample 600.
		const int n = std::min( b->m_iFramesInBuffer, iFrames - iPos );
		m_MixBuffer.SetVolume( fVolume );
		m_MixBuffer.SetWriteOffset( iPos * 2 );
		m_MixBuffer.write( b->m_pBufferNext, n * 2 );
		SOUNDMAN->CommitPlayingPosition( s.m_iSoundID, iFrameNumber + iPos, b->m_iPosition, n );
		b->m_pBufferNext += n * 2;
		b->m_iFramesInBuffer -= n;
		b->m_iPosition += n;
		iPos += n;
	}

	// Running dry while DRAINING is the normal end, not an underrun.
	if( iPos < iFrames && s.m_State.load( std::memory_order_acquire ) == PLAYING )
		++m_iUnderruns;
}

void RageSoundDriver_Generic_Software::Update( float fDeltaSeconds )
{
	std::vector<RageSoundBase *> finished;
	{
		ScopedLock lock( m_Mutex );
		for( Sound &s : m_Sounds )
		{
			// Checked and released under m_Mutex, so Update and StopMixing cannot both let go of
			// the same sound.
			if( s.m_State.load( std::memory_order_acquire ) != DRAINING || s.m_Buffer.num_readable() != 0 )
				continue;
			finished.push_back( s.m_pSound );
			s.m_pSound = nullptr;
			s.m_State.store( RELEASING, std::memory_order_release );
		}
	}
	{
		ScopedLock listLock( m_SoundListMutex );
		finished.insert( finished.end(), m_Refused.begin(), m_Refused.end() );
		m_Refused.clear();
	}
	// Outside the driver's locks: the sounds take their own.
	for( RageSoundBase *p : finished )
		if( p )
			p->SoundIsFinishedPlaying();

	const float fNow = RageTimer::GetSecondsSinceStart();
	const int iUnderruns = m_iUnderruns;
	// Reports at most once a second, and just the increase: 12 after a reported 5 gives 7.
	if( fNow >= m_fNextUnderrunReport && iUnderruns > m_iLastReportedUnderruns )
	{
		if( LOG )
		{
			LOG->SetKeyedLine( "GenericMixingUnderruns", "Mixing underruns: %i", iUnderruns - m_iLastReportedUnderruns );
			LOG->Trace( "Mixing underruns: %i", iUnderruns - m_iLastReportedUnderruns );
		}
		m_iLastReportedUnderruns = iUnderruns;
		m_fNextUnderrunReport = fNow + 1;
	}
}
