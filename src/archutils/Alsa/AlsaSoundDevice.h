#ifndef ALSA_SOUND_DEVICE_H
#define ALSA_SOUND_DEVICE_H

// A sound device of looping buffers over one ALSA stream: its own thread
// mixes the playing buffers into the stream a period at a time.

#include "core/global.h"
#include "archutils/Alsa/AlsaPcm.h"
#include "core/RageThreads.h"

#include <atomic>
#include <mutex>
#include <vector>

class AlsaSoundBuffer;

class AlsaSoundDevice
{
public:
	AlsaSoundDevice();
	~AlsaSoundDevice();
	AlsaSoundDevice( const AlsaSoundDevice & ) = delete;
	AlsaSoundDevice &operator=( const AlsaSoundDevice & ) = delete;

	// "" or the system's error text.
	CStdString Open();
	// Never emulated: the layer mixes in software for every device.
	bool IsEmulated() const { return false; }
	static constexpr int MIN_RATE = 100, MAX_RATE = 200000;

	// A new buffer owned by the caller (iRate -1: 44100, adjustable), or
	// null with the error text when the device has no buffer left.
	AlsaSoundBuffer *CreateBuffer( int iChannels, int iBits, int iRate, int iBytes, CStdString &sError );

	// How many buffers the device offers (32); tests set others.
	static void SetMaxBuffers( int iCount );
	static int GetMaxBuffers();

	// Output frames being heard now.
	int64_t GetHeardFrame() const { return m_Pcm.GetHeardFrame(); }

private:
	friend class AlsaSoundBuffer;
	void Remove( AlsaSoundBuffer *p );
	static int MixThread_start( void *p );
	void MixThread();

	AlsaPcm m_Pcm;
	// Guards the buffer list and every buffer's playing state and cursors.
	mutable std::mutex m_Lock;
	std::vector<AlsaSoundBuffer *> m_apBuffers;
	std::atomic<bool> m_bShutdown;
	RageThread m_Thread;
	int64_t m_iOutputFrame; // the next frame to go to the stream
};

#endif
