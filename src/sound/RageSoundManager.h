#ifndef RAGE_SOUND_MANAGER_H
#define RAGE_SOUND_MANAGER_H

// Owns the sound driver, knows every live sound by its ID, owns
// fire-and-forget sounds until they stop, holds the mix volume, and carries
// the driver's position records over to the main thread.

#include "core/global.h"
#include "core/RageUtil_CircularBuffer.h"

#include <map>
#include <mutex>
#include <set>

class RageSound;
class RageSoundBase;
class RageSoundDriver;
struct RageSoundParams;

class RageSoundManager
{
public:
	RageSoundManager();
	~RageSoundManager();

	// Chooses the driver from the list ("" is the built-in list); none
	// working is fatal.
	void Init( const CStdString &sDrivers );
	// The preference "SoundDrivers" ("" is the built-in list).
	static CStdString GetDriversPreference();
	// Uses this driver (owned) instead of choosing one.
	void SetDriver( RageSoundDriver *pDriver );
	void Shutdown();
	RageSoundDriver *GetDriver() const { return m_pDriver; }

	int GetUniqueID();
	void RegisterSound( RageSound *p );
	void UnregisterSound( RageSound *p );
	RageSound *GetSoundByID( int iID );
	// Whether p is a sound that exists now (a pointer that may be stale).
	bool IsRegistered( const RageSound *p );

	void StartMixing( RageSoundBase *p );
	void StopMixing( RageSoundBase *p );
	bool Pause( RageSoundBase *p, bool bPause );
	int64_t GetPosition( const RageSoundBase *p ) const;
	float GetPlayLatency() const;
	int GetDriverSampleRate( int iRate ) const;

	void SetMixVolume( float fVolume );
	float GetMixVolume() const;

	RageSound *PlaySound( RageSound &snd, const RageSoundParams *pParams );
	RageSound *PlayCopyOfSound( const RageSound &snd, const RageSoundParams *pParams );
	void PlayOnce( const CStdString &sPath );
	void StopAndDelete( RageSound *p );
	void DeleteWhenFinished( RageSound *p );

	// From any thread that produces output; records beyond 1024 waiting are dropped.
	void CommitPlayingPosition( int iID, int64_t iOutputFrame, int iSourceFrame, int iFrames );
	void FlushCommitQueue();

	void Update( float fDeltaSeconds );

	static constexpr int COMMIT_QUEUE_SIZE = 1024;

private:
	std::set<RageSound *> m_OwnedSounds;
	std::map<int, RageSound *> m_AllSounds;
	RageSoundDriver *m_pDriver;
	float m_fMixVolume;

	struct PositionCommit
	{
		int m_iID;
		int m_iSourceFrame;
		int m_iFrames;
		int64_t m_iOutputFrame;
	};
	RingBuffer<PositionCommit> m_CommitQueue;
	// The queue has one reader; its writers (a driver's output thread, and a
	// hardware driver's first fill on the caller's thread) take turns here.
	std::mutex m_CommitWriteLock;
};

extern RageSoundManager *SOUNDMAN;

#endif
