#ifndef RAGE_SOUND_DRIVER_GENERIC_SOFTWARE_H
#define RAGE_SOUND_DRIVER_GENERIC_SOFTWARE_H

// The base of the drivers that mix every sound in software into one 44100 Hz
// stereo stream: each sound is decoded ahead on the "Decode thread" into a
// ring of 256-frame blocks, and the subclass's output thread asks Mix for the
// next stretch of output, which never waits for a file.

#include "sound/RageSoundDriver.h"
#include "sound/RageSoundMixBuffer.h"
#include "core/RageThreads.h"
#include "core/RageTimer.h"
#include "core/RageUtil_CircularBuffer.h"

#include <atomic>
#include <vector>

class RageSoundDriver_Generic_Software: public RageSoundDriver
{
public:
	RageSoundDriver_Generic_Software();
	~RageSoundDriver_Generic_Software() override;

	CStdString Init() override { return CStdString(); }
	void StartMixing( RageSoundBase *pSound ) override;
	void StopMixing( RageSoundBase *pSound ) override;
	bool PauseMixing( RageSoundBase *pSound, bool bPause ) override;
	void Update( float fDeltaSeconds ) override;
	float GetPlayLatency() const override { return 0.0f; }
	int GetSampleRate( int iRate ) const override { return 44100; }
	// Run by the decoding thread before it starts.
	virtual void SetupDecodingThread() {}
	// Run once a started sound can be mixed: an output thread that sleeps
	// between chunks wakes to mix it without waiting for a whole chunk.
	virtual void SoundStarted() {}

	static constexpr int MAX_SOUNDS = 32;
	static constexpr int BLOCK_FRAMES = 256;

	// Fills iFrames stereo frames for the output frames from iFrameNumber on;
	// iCurrentFrame is the frame being heard (-1: unknown).
	void Mix( int16_t *pBuffer, int iFrames, int64_t iFrameNumber, int64_t iCurrentFrame );

protected:
	// Only before the decoding thread exists.
	void SetDecodeBufferSize( int iFrames );
	void StartDecodeThread();
	// Subclasses call this first in their destructor, so the decoding thread
	// never runs into a half-destroyed driver.
	void StopDecodeThread();
	// One pass of the decoding thread: volumes read, every playing sound's
	// ring topped up. A driver without the thread says so once, instead of
	// StartDecodeThread, and runs the passes itself.
	void DecodePass();
	void DecodeWithoutThread() { m_bDecodeInCaller = true; }

private:
	enum State { STOPPED, DRAINING, RELEASING, PLAYING };

	struct SoundBlock
	{
		int16_t m_Buffer[BLOCK_FRAMES * 2];
		int16_t *m_pBufferNext;
		int m_iFramesInBuffer;
		int m_iPosition;
	};

	struct Sound
	{
		std::atomic<RageSoundBase *> m_pSound { nullptr };
		int m_iSoundID = 0;
		RageTimer m_StartTime = RageZeroTimer;
		std::atomic<float> m_fVolume { 0.0f };
		RingBuffer<SoundBlock> m_Buffer;
		std::atomic<bool> m_bAvailable { true };
		std::atomic<bool> m_bPaused { false };
		std::atomic<int> m_State { STOPPED };
		// Frames decoded in the current pass of the decoding thread.
		int m_iFramesDecodedThisPass = 0;
	};

	static int DecodeThread_start( void *p );
	void DecodeThread();
	// 256 when the sound delivered, 0 when it ended.
	int FillBlock( Sound &s );
	void MixSound( Sound &s, int iFrames, int64_t iFrameNumber, int64_t iCurrentFrame );

	RageMutex m_Mutex;
	RageMutex m_SoundListMutex;
	Sound m_Sounds[MAX_SOUNDS];
	// Sounds refused for want of a slot, told they finished at the next Update.
	std::vector<RageSoundBase *> m_Refused;
	std::atomic<bool> m_bShutdownDecodeThread;
	bool m_bDecodeInCaller = false;
	RageThread m_DecodeThread;
	int m_iDecodeBufferFrames;
	SoundMixBuffer m_MixBuffer;

	std::atomic<int> m_iUnderruns;
	int m_iLastReportedUnderruns;
	float m_fNextUnderrunReport;
	double m_fFramesAheadSum;
	int m_iFramesAheadCalls;
};

#endif
