#ifndef ALSA_PCM_H
#define ALSA_PCM_H

// One ALSA playback stream on "default": 16-bit stereo at 44100 Hz in
// 256-frame periods. Writes block until the device has room; a device that
// takes data without pacing it (the "null" and "file" PCMs) is paced by the
// layer's clock instead, and so is a device that failed while playing (its
// output is then discarded), so callers always see time pass at the rate.

#include "core/global.h"
#include <atomic>
#include <cstdint>

typedef struct _snd_pcm snd_pcm_t;

class AlsaPcm
{
public:
	static constexpr int RATE = 44100;
	static constexpr int PERIOD_FRAMES = 256;
	static constexpr int BUFFER_FRAMES = 2048;

	// The layer's monotonic clock in microseconds: the engine timer's, so it
	// follows a test clock behind RageTimer; tests may also replace it alone.
	typedef int64_t (*ClockFn)();
	static void SetClock( ClockFn pFn );
	static int64_t Now();

	AlsaPcm();
	~AlsaPcm();
	AlsaPcm( const AlsaPcm & ) = delete;
	AlsaPcm &operator=( const AlsaPcm & ) = delete;

	// "" or the system's error text.
	CStdString Open();
	void Close();
	bool IsOpen() const { return m_pPcm != nullptr; }

	// Frames that can be written now without blocking; waits up to
	// iMaxWaitMS for at least one period of room first.
	int WaitForRoom( int iMaxWaitMS );
	// Writes every frame, blocking while the device is full.
	void Write( const int16_t *pFrames, int iFrames );

	int64_t GetFramesWritten() const { return m_iFramesWritten; }
	// The frame being heard: written minus what the device still holds,
	// moved on by the time since that was measured. Any thread.
	int64_t GetHeardFrame() const;
	bool IsClockPaced() const { return m_bClockPaced; }

private:
	void Measure();
	int64_t ClockFrames() const;
	// Logs the error once and goes on paced by the clock.
	void Fail( const char *szWhat, int iErr );
	// Recovers from an underrun or suspend; false for any other error.
	bool Recover( int iErr );

	snd_pcm_t *m_pPcm;
	std::atomic<bool> m_bClockPaced;
	bool m_bFailed;
	int64_t m_iClockStart; // microseconds at frame 0
	std::atomic<int64_t> m_iFramesWritten;
	// The last measurement: frames written minus the device's delay, and when.
	std::atomic<int64_t> m_iMeasuredHeard;
	std::atomic<int64_t> m_iMeasuredAt;
};

#endif
