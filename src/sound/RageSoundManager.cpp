/*
 * Forwards playback calls to one driver and tracks sounds in two tables: the registered ones by
 * ID, and those to be deleted once they stop. Both tables, the ID counter and the mix volume share
 * one lock. Output threads leave position records in a queue; the per-frame Update hands these to
 * their sounds, then deletes owned sounds that have stopped, then runs the driver. Without a
 * driver the forwarding calls do nothing or return a neutral value.
 */
#include "core/global.h"
#include "sound/RageSoundManager.h"
#include "sound/RageSound.h"
#include "sound/RageSoundDriver.h"
#include "config/Preference.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageThreads.h"

#include <vector>

RageSoundManager *SOUNDMAN = nullptr;

static RageMutex &SoundManLock()
{
	static RageMutex s_Lock( "SoundMan" );
	return s_Lock;
}
static int g_iUniqueID = 0;
static Preference<CStdString> g_sSoundDrivers( "SoundDrivers", "" );

CStdString RageSoundManager::GetDriversPreference()
{
	return g_sSoundDrivers.Get();
}

RageSoundManager::RageSoundManager():
	m_pDriver( nullptr ), m_fMixVolume( 1.0f ), m_CommitQueue( COMMIT_QUEUE_SIZE )
{
	SoundManLock();
}

RageSoundManager::~RageSoundManager()
{
	std::set<RageSound *> owned;
	{
		ScopedLock lock( SoundManLock() );
		owned = m_OwnedSounds;
		m_OwnedSounds.clear();
	}
	// The destructors run after the lock is released and before the driver goes, so a StopMixing
	// call made by one still reaches it.
	for( RageSound *p : owned )
		delete p;
	delete m_pDriver;
	m_pDriver = nullptr;
}

void RageSoundManager::Init( const CStdString &sDrivers )
{
	m_pDriver = RageSoundDriver::Create( sDrivers );
	if( m_pDriver == nullptr )
		RageFatalError( "Couldn't find a sound driver that works" );
}

void RageSoundManager::SetDriver( RageSoundDriver *pDriver )
{
	delete m_pDriver;
	m_pDriver = pDriver;
}

void RageSoundManager::Shutdown()
{
	SAFE_DELETE( m_pDriver );
}

int RageSoundManager::GetUniqueID()
{
	ScopedLock lock( SoundManLock() );
	return ++g_iUniqueID;
}

void RageSoundManager::RegisterSound( RageSound *p )
{
	ScopedLock lock( SoundManLock() );
	m_AllSounds[p->GetID()] = p;
}

void RageSoundManager::UnregisterSound( RageSound *p )
{
	ScopedLock lock( SoundManLock() );
	m_AllSounds.erase( p->GetID() );
}

RageSound *RageSoundManager::GetSoundByID( int iID )
{
	ScopedLock lock( SoundManLock() );
	auto it = m_AllSounds.find( iID );
	return it == m_AllSounds.end() ? nullptr : it->second;
}

bool RageSoundManager::IsRegistered( const RageSound *p )
{
	ScopedLock lock( SoundManLock() );
	// Only pointer values are compared: p may be stale and must not be dereferenced here.
	for( const auto &it: m_AllSounds )
		if( it.second == p )
			return true;
	return false;
}

void RageSoundManager::StartMixing( RageSoundBase *p )
{
	if( m_pDriver )
		m_pDriver->StartMixing( p );
}

void RageSoundManager::StopMixing( RageSoundBase *p )
{
	if( m_pDriver )
		m_pDriver->StopMixing( p );
}

bool RageSoundManager::Pause( RageSoundBase *p, bool bPause )
{
	return m_pDriver ? m_pDriver->PauseMixing( p, bPause ) : false;
}

int64_t RageSoundManager::GetPosition( const RageSoundBase *p ) const
{
	return m_pDriver ? m_pDriver->GetPosition( p ) : 0;
}

float RageSoundManager::GetPlayLatency() const
{
	return m_pDriver ? m_pDriver->GetPlayLatency() : 0.0f;
}

int RageSoundManager::GetDriverSampleRate( int iRate ) const
{
	return m_pDriver ? m_pDriver->GetSampleRate( iRate ) : 44100;
}

void RageSoundManager::SetMixVolume( float fVolume )
{
	ScopedLock lock( SoundManLock() );
	m_fMixVolume = fVolume;
}

float RageSoundManager::GetMixVolume() const
{
	ScopedLock lock( SoundManLock() );
	return m_fMixVolume;
}

RageSound *RageSoundManager::PlaySound( RageSound &snd, const RageSoundParams *pParams )
{
	// A sound already playing is left alone. The copy returned instead is owned by the manager, so
	// callers must use the returned pointer for this playback.
	if( snd.IsPlaying() )
		return PlayCopyOfSound( snd, pParams );
	if( pParams )
		snd.SetParams( *pParams );
	snd.SetPositionSeconds( snd.GetParams().m_fStartSecond );
	snd.StartPlaying();
	return &snd;
}

RageSound *RageSoundManager::PlayCopyOfSound( const RageSound &snd, const RageSoundParams *pParams )
{
	RageSound *pCopy = new RageSound( snd );
	// Update deletes an owned sound that is not playing, so it must not run between here and
	// StartPlaying.
	DeleteWhenFinished( pCopy );
	if( pParams )
		pCopy->SetParams( *pParams );
	pCopy->SetPositionSeconds( pCopy->GetParams().m_fStartSecond );
	pCopy->StartPlaying();
	return pCopy;
}

void RageSoundManager::PlayOnce( const CStdString &sPath )
{
	RageSound *pSound = new RageSound;
	pSound->Load( sPath, false );
	pSound->Play();
	// The result of Load is not checked: a sound that did not start is simply deleted at the next
	// Update.
	DeleteWhenFinished( pSound );
}

void RageSoundManager::StopAndDelete( RageSound *p )
{
	p->StopPlaying();
	// Deletion waits for an Update, so p must come from new and is not to be used by the caller
	// afterwards.
	DeleteWhenFinished( p );
}

void RageSoundManager::DeleteWhenFinished( RageSound *p )
{
	ScopedLock lock( SoundManLock() );
	m_OwnedSounds.insert( p );
}

void RageSoundManager::CommitPlayingPosition( int iID, int64_t iOutputFrame, int iSourceFrame, int iFrames )
{
	// The initialiser follows the struct's field order, which differs from the parameter order.
	const PositionCommit c { iID, iSourceFrame, iFrames, iOutputFrame };
	std::lock_guard<std::mutex> lock( m_CommitWriteLock );
	m_CommitQueue.write( &c, 1 );
}

void RageSoundManager::FlushCommitQueue()
{
	PositionCommit c;
	while( m_CommitQueue.read( &c, 1 ) )
	{
		// The manager's lock is released before the sound's is taken.
		RageSound *pSound = GetSoundByID( c.m_iID );
		// The sound may have gone since the record was queued; the record is then dropped.
		if( pSound )
			pSound->CommitPlayingPosition( c.m_iOutputFrame, c.m_iSourceFrame, c.m_iFrames );
	}
}

void RageSoundManager::Update( float fDeltaSeconds )
{
	FlushCommitQueue();

	// Collected under the lock, deleted after it. A sound that ends during the driver's Update
	// below is collected at the next call.
	std::vector<RageSound *> done;
	{
		ScopedLock lock( SoundManLock() );
		for( auto it = m_OwnedSounds.begin(); it != m_OwnedSounds.end(); )
		{
			if( (*it)->IsPlaying() )
				++it;
			else
			{
				done.push_back( *it );
				it = m_OwnedSounds.erase( it );
			}
		}
	}
	for( RageSound *p : done )
		delete p;

	if( m_pDriver )
		m_pDriver->Update( fDeltaSeconds );
}
