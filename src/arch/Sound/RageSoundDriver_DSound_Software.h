#ifndef RAGE_SOUND_DRIVER_DSOUND_SOFTWARE_H
#define RAGE_SOUND_DRIVER_DSOUND_SOFTWARE_H

// "DirectSound-sw": every sound mixed in software into one looping buffer,
// kept a write-ahead in front of its play cursor by the "Mixer thread".

#include "arch/Sound/RageSoundDriver_Generic_Software.h"
#include "arch/Sound/DSound.h"
#include "arch/Sound/DSoundBuf.h"

#include <condition_variable>
#include <mutex>

class RageSoundDriver_DSound_Software: public RageSoundDriver_Generic_Software
{
public:
	RageSoundDriver_DSound_Software();
	~RageSoundDriver_DSound_Software() override;
	CStdString Init() override;
	int64_t GetPosition( const RageSoundBase *pSound ) const override;
	float GetPlayLatency() const override;
	void SetupDecodingThread() override;
	void SoundStarted() override;

private:
	static int MixerThread_start( void *p );
	void MixerThread();

	DSound m_DS;
	DSoundBuf *m_pPCM;
	std::atomic<bool> m_bShutdownMixerThread;
	// A sound was started: mix as soon as there is any room at all.
	std::atomic<bool> m_bSoundStarted { false };
	std::mutex m_WakeMutex;
	std::condition_variable m_Wake;
	RageThread m_MixingThread;
	int m_iWriteAhead; // frames
};

#endif
