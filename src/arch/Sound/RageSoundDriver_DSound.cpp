/*
 * Plays sounds through a pool of buffers, one slot per sound. Init fills the pool and starts the
 * thread; StartMixing claims an INACTIVE slot, primes it with the first GetData and hands it over
 * as PLAYING. The mixer thread refills it, moves it to FLUSHING at the end of the data and to
 * FINISHED once that end has been heard; Update then frees the slot and tells the sound. The
 * atomic m_State is the handover between threads, so a slot's other fields must be written before
 * it.
 */
#include "core/global.h"
#include "arch/Sound/RageSoundDriver_DSound.h"
#include "arch/Sound/DSoundBuf.h"
#include "sound/RageSoundBase.h"
#include "archutils/ThreadPriority.h"
#include "core/RageLog.h"
#include "core/RageMath.h"

static RageDriver *Create_DSound() { return new RageSoundDriver_DSound; }
static DriverRegistration g_Register( RageSoundDriver::m_pDriverList, "DirectSound", Create_DSound );

RageSoundDriver_DSound::Stream::~Stream()
{
	delete m_pBuf;
}

// Writes one block, or returns false when there is no room, which ends the mixer thread's refill
// loop. bEOF is set when the sound delivered less than was asked for.
bool RageSoundDriver_DSound::Stream::GetData( bool bInit, bool &bEOF )
{
	bEOF = false;
	const int64_t iWritten = m_pBuf->GetFramesWritten();
	const int64_t iPosition = m_pBuf->GetPosition();
	char *pBuf;
	unsigned iBytes;
	if( !m_pBuf->get_output_buf( &pBuf, &iBytes, bInit ? WRITE_AHEAD_FRAMES : 1024 ) )
		return false;

	// The buffer loops, so silence has to follow the sound until its last frame has been heard;
	// otherwise old audio would come round again.
	if( m_State == FLUSHING )
	{
		memset( pBuf, 0, iBytes );
		m_pBuf->release_output_buf( pBuf, iBytes );
		return true;
	}

	RageSoundBase *pSound = m_pSound;
	m_pBuf->SetVolume( pSound->GetVolume() );

	unsigned iSilence = 0;
	if( !m_StartTime.IsZero() )
	{
		const float fSecondsUntil = -m_StartTime.Ago();
		// Frames until the start, less those queued but not yet heard. At 44100 Hz with 0.1 s to
		// go, 10000 written and 8000 heard, 4410 - 2000 leaves 2410: a 1024-frame block is all
		// silence and m_StartTime stays set. At 500 left, 2000 bytes are zeroed and the sound
		// follows. A start already past clamps to 0.
		int64_t iFrames = int64_t( m_pBuf->GetSampleRate() * fSecondsUntil ) - iWritten + iPosition;
		iFrames = clamp<int64_t>( iFrames, 0, iBytes / 4 );
		iSilence = unsigned( iFrames ) * 4;
		memset( pBuf, 0, iSilence );
		if( iSilence != iBytes )
			m_StartTime.SetZero();
	}

	if( iSilence < iBytes )
	{
		const int iGot = pSound->ReadAndCommit( pBuf + iSilence, iBytes - iSilence, iWritten + iSilence / 4 );
		if( iGot < int( iBytes - iSilence ) )
		{
			memset( pBuf + iSilence + iGot, 0, iBytes - iSilence - iGot );
			bEOF = true;
		}
	}
	m_pBuf->release_output_buf( pBuf, iBytes );
	return true;
}

RageSoundDriver_DSound::RageSoundDriver_DSound():
	m_InactiveSoundMutex( "InactiveSoundMutex" ), m_Mutex( "DSoundMutex" ), m_bShutdown( false )
{
}

CStdString RageSoundDriver_DSound::Init()
{
	CStdString sError = m_DS.Init();
	if( !sError.empty() )
		return sError;
	if( m_DS.IsEmulated() )
		return "Driver unusable (emulated device)";

	for( int i = 0; i < MAX_STREAMS; ++i )
	{
		DSoundBuf *pBuf = new DSoundBuf;
		sError = pBuf->Init( m_DS, true, 2, -1, 16, WRITE_AHEAD_FRAMES );
		if( !sError.empty() )
		{
			delete pBuf;
			// A failure at i = 20 leaves a usable pool of 20; one at i = 5 fails Init, and those
			// five streams are left for the destructor.
			if( i >= MIN_STREAMS )
				break;
			if( i == 0 )
				return "no hardware buffers available";
			if( LOG )
				LOG->Trace( "Could only create %i buffers; need at least %i (failed with %s).  Hardware DirectSound driver can't be used.",
					i, MIN_STREAMS, sError.c_str() );
			return "not enough hardware buffers available";
		}
		Stream *s = new Stream;
		s->m_pBuf = pBuf;
		m_StreamPool.push_back( s );
	}
	if( LOG )
		LOG->Trace( "Got %i hardware buffers", (int) m_StreamPool.size() );

	m_MixingThread.SetName( "Mixer thread" );
	m_MixingThread.Create( MixerThread_start, this );
	return CStdString();
}

RageSoundDriver_DSound::~RageSoundDriver_DSound()
{
	// The thread uses the buffers up to its last step, so it must end before the streams are
	// deleted.
	if( m_MixingThread.IsCreated() )
	{
		m_bShutdown = true;
		if( LOG ) { LOG->Trace( "Shutting down mixer thread ..." ); LOG->Flush(); }
		m_MixingThread.Wait();
		if( LOG ) { LOG->Trace( "Mixer thread shut down." ); LOG->Flush(); }
	}
	for( Stream *s : m_StreamPool )
		delete s;
}

int RageSoundDriver_DSound::MixerThread_start( void *p )
{
	((RageSoundDriver_DSound *) p)->MixerThread();
	return 0;
}

void RageSoundDriver_DSound::MixerThread()
{
	CStdString sError;
	if( !SetCurrentThreadPriority( THREAD_PRIORITY_ABOVE_NORMAL, sError ) && LOG )
		LOG->Warn( "Failed to set sound thread priority: %s", sError.c_str() );

	while( !m_bShutdown )
	{
		// About one refill block: 1024 frames last 23.2 ms at 44100 Hz. Sleeping before the lock
		// is taken lets StopMixing in.
		usleep( 23000 );
		ScopedLock lock( m_Mutex );
		for( Stream *s : m_StreamPool )
		{
			const int iState = s->m_State;
			if( (iState != PLAYING && iState != FLUSHING) || s->m_bPaused )
				continue;
			bool bEOF;
			while( s->GetData( false, bEOF ) )
				if( bEOF && s->m_State == PLAYING )
				{
					// The written count includes the zeros that padded the last block. Later
					// rounds of this loop write silence until the buffer is full.
					s->m_iFlushPos = s->m_pBuf->GetFramesWritten();
					s->m_State = FLUSHING;
				}
		}
		for( Stream *s : m_StreamPool )
		{
			if( s->m_State != FLUSHING || s->m_pBuf->GetPosition() < s->m_iFlushPos )
				continue;
			s->m_bPaused = false;
			s->m_pBuf->Stop();
			s->m_State = FINISHED;
		}
	}
	for( Stream *s : m_StreamPool )
		if( s->m_State != INACTIVE )
			s->m_pBuf->Stop();
}

// The mutex covers just the search and the claim; after that SETTING_UP keeps other starters and
// the mixer thread off the slot.
void RageSoundDriver_DSound::StartMixing( RageSoundBase *pSound )
{
	Stream *s = nullptr;
	{
		ScopedLock lock( m_InactiveSoundMutex );
		for( Stream *p : m_StreamPool )
			if( p->m_State == INACTIVE )
			{
				s = p;
				break;
			}
		if( s == nullptr )
		{
			// Every buffer is busy: the sound is over at the next Update.
			m_Refused.push_back( pSound );
			return;
		}
		s->m_State = SETTING_UP;
	}

	s->m_pSound = pSound;
	s->m_bPaused = false;
	s->m_StartTime = pSound->GetStartTime();
	bool bEOF = false;
	// The rate is the sound file's: one the device cannot play leaves that
	// sound silent rather than stopping the game.
	if( !s->m_pBuf->SetSampleRate( pSound->GetSampleRate() ) )
	{
		if( LOG ) LOG->Warn( "m_pBuffer->SetFrequency(%i) failed; \"%s\" not played",
			pSound->GetSampleRate(), pSound->GetLoadedFilePath().c_str() );
		// FINISHED, not INACTIVE, so that the next Update tells the sound it is over.
		s->m_State = FINISHED;
		return;
	}
	if( !s->GetData( true, bEOF ) )
	{
		if( LOG ) LOG->Warn( "No room in a fresh hardware buffer; \"%s\" not played", pSound->GetLoadedFilePath().c_str() );
		s->m_State = FINISHED;
		return;
	}
	s->m_pBuf->Play();
	// Set before the state, because the mixer thread compares against it once it sees FLUSHING.
	if( bEOF )
		s->m_iFlushPos = s->m_pBuf->GetFramesWritten();
	s->m_State = bEOF ? FLUSHING : PLAYING;
}

// Holding m_Mutex keeps the mixer thread out of GetData while the sound is detached. The sound
// itself is not told.
void RageSoundDriver_DSound::StopMixing( RageSoundBase *pSound )
{
	ASSERT( pSound != NULL );
	ScopedLock lock( m_Mutex );
	for( Stream *s : m_StreamPool )
	{
		if( s->m_pSound != pSound || s->m_State == INACTIVE )
			continue;
		s->m_pBuf->Stop();
		s->m_pSound = nullptr;
		s->m_State = INACTIVE;
		return;
	}
	{
		ScopedLock listLock( m_InactiveSoundMutex );
		for( auto it = m_Refused.begin(); it != m_Refused.end(); ++it )
			if( *it == pSound )
			{
				m_Refused.erase( it );
				return;
			}
	}
	if( LOG ) LOG->Trace( "not stopping a sound because it's not playing" );
}

bool RageSoundDriver_DSound::PauseMixing( RageSoundBase *pSound, bool bPause )
{
	for( Stream *s : m_StreamPool )
	{
		if( s->m_pSound != pSound )
			continue;
		const int iState = s->m_State;
		if( iState != PLAYING && iState != FLUSHING )
			break;
		s->m_bPaused = bPause;
		return true;
	}
	if( LOG ) LOG->Trace( "not pausing a sound because it's not playing" );
	return false;
}

int64_t RageSoundDriver_DSound::GetPosition( const RageSoundBase *pSound ) const
{
	for( Stream *s : m_StreamPool )
		if( s->m_pSound == pSound && s->m_State != INACTIVE )
			return s->m_pBuf->GetPosition();
	// A sound that found no buffer has no position on any clock.
	return 0;
}

void RageSoundDriver_DSound::Update( float fDeltaSeconds )
{
	std::vector<RageSoundBase *> finished;
	{
		ScopedLock lock( m_InactiveSoundMutex );
		finished.swap( m_Refused );
	}
	const std::vector<Stream *> streams = m_StreamPool;
	for( Stream *s : streams )
	{
		if( s->m_State != FINISHED )
			continue;
		finished.push_back( s->m_pSound );
		s->m_pSound = nullptr;
		s->m_State = INACTIVE;
	}
	// Called with the list lock released and the slots already free, so a sound started from here
	// can claim one.
	for( RageSoundBase *pSound : finished )
		if( pSound )
			pSound->SoundIsFinishedPlaying();
}
