#ifndef RAGE_SOUND_DRIVER_WAVEOUT_H
#define RAGE_SOUND_DRIVER_WAVEOUT_H

// "WaveOut": software mixing into a ring of eight 1024-frame blocks queued
// at the device by the "Mixer thread".

#include "arch/Sound/RageSoundDriver_Generic_Software.h"
#include "archutils/Alsa/AlsaWaveOut.h"

class RageSoundDriver_WaveOut: public RageSoundDriver_Generic_Software
{
public:
	RageSoundDriver_WaveOut();
	~RageSoundDriver_WaveOut() override;
	CStdString Init() override;
	int64_t GetPosition( const RageSoundBase *pSound ) const override;
	float GetPlayLatency() const override { return 0.17414966f; }
	void SetupDecodingThread() override;

	static constexpr int NUM_BUFFERS = 8;
	static constexpr int BUFFER_FRAMES = 1024;

private:
	static int MixerThread_start( void *p );
	void MixerThread();
	// Logs a device failure once.
	void DeviceError( const char *szWhat, const CStdString &sError );

	RageThread m_MixingThread;
	std::atomic<bool> m_bShutdown;
	AlsaWaveOut *m_pDevice;
	AlsaWaveHeader m_Buffers[NUM_BUFFERS];
	int64_t m_iLastCursorPos;
	bool m_bReportedError;
};

#endif
