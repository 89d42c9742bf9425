#ifndef RAGE_SOUND_DRIVER_DSOUND_H
#define RAGE_SOUND_DRIVER_DSOUND_H

// "DirectSound": every playing sound has a buffer of its own at the sound's
// own rate, filled by the "Mixer thread"; nothing is mixed in software here.

#include "sound/RageSoundDriver.h"
#include "arch/Sound/DSound.h"
#include "core/RageThreads.h"
#include "core/RageTimer.h"

#include <atomic>
#include <vector>

class DSoundBuf;

class RageSoundDriver_DSound: public RageSoundDriver
{
public:
	RageSoundDriver_DSound();
	~RageSoundDriver_DSound() override;
	CStdString Init() override;
	void StartMixing( RageSoundBase *pSound ) override;
	void StopMixing( RageSoundBase *pSound ) override;
	bool PauseMixing( RageSoundBase *pSound, bool bPause ) override;
	int64_t GetPosition( const RageSoundBase *pSound ) const override;
	void Update( float fDeltaSeconds ) override;
	float GetPlayLatency() const override { return 0.0f; }
	int GetSampleRate( int iRate ) const override { return iRate; }

	static constexpr int MAX_STREAMS = 32;
	static constexpr int MIN_STREAMS = 8;
	static constexpr int WRITE_AHEAD_FRAMES = 8192;

private:
	enum StreamState { INACTIVE, SETTING_UP, PLAYING, FLUSHING, FINISHED };
	struct Stream
	{
		DSoundBuf *m_pBuf = nullptr;
		std::atomic<RageSoundBase *> m_pSound { nullptr };
		std::atomic<int> m_State { INACTIVE };
		int64_t m_iFlushPos = 0;
		std::atomic<bool> m_bPaused { false };
		RageTimer m_StartTime = RageZeroTimer;
		~Stream();
		// False when there was no room (or, first, without the whole room).
		bool GetData( bool bInit, bool &bEOF );
	};
	static int MixerThread_start( void *p );
	void MixerThread();

	RageMutex m_InactiveSoundMutex;
	// Sounds that found no free buffer, told they finished at the next Update.
	std::vector<RageSoundBase *> m_Refused;
	std::vector<Stream *> m_StreamPool;
	DSound m_DS;
	RageMutex m_Mutex;
	std::atomic<bool> m_bShutdown;
	RageThread m_MixingThread;
};

#endif
