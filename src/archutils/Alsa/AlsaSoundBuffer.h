#ifndef ALSA_SOUND_BUFFER_H
#define ALSA_SOUND_BUFFER_H

// A looping buffer that the device plays (AlsaSoundDevice): the owner writes
// ahead of the write cursor through Lock and Unlock; the device takes frames
// at the buffer's own rate, resampled to the output rate, scaled by its
// volume, and mixed with the others.

#include "core/global.h"
#include <cstdint>
#include <vector>

class AlsaSoundDevice;

class AlsaSoundBuffer
{
public:
	~AlsaSoundBuffer();
	AlsaSoundBuffer( const AlsaSoundBuffer & ) = delete;
	AlsaSoundBuffer &operator=( const AlsaSoundBuffer & ) = delete;

	void Play();
	void Stop();
	bool IsPlaying() const;
	// Bytes: the byte being heard and the first byte not yet taken by the
	// device; equal while stopped.
	void GetCursors( int &iPlay, int &iWrite ) const;
	// Where the device takes from next, for a stopped buffer.
	void SetCurrentPosition( int iByte );

	// The region of iBytes from iOffset, wrapping, as up to two pieces.
	void Lock( int iOffset, int iBytes, void **p1, int *s1, void **p2, int *s2 );
	void Unlock() {}

	// Hundredths of a decibel, -10000..0.
	void SetVolume( int iHundredthsDB );
	int GetVolume() const { return m_iVolume; }
	// False for a buffer of fixed rate.
	bool SetFrequency( int iHz );
	int GetFrequency() const { return m_iRate; }

	int GetSize() const { return (int) m_Data.size(); }
	int GetChannels() const { return m_iChannels; }
	int GetBits() const { return m_iBits; }
	bool CanChangeFrequency() const { return m_bAdjustable; }
	bool HasVolumeControl() const { return true; }

private:
	friend class AlsaSoundDevice;
	AlsaSoundBuffer( AlsaSoundDevice *pDevice, int iChannels, int iBits, int iRate, bool bAdjustable, int iBytes );
	// Device thread, with the device's lock: adds iFrames output frames.
	void MixInto( int32_t *pMix, int iFrames, int64_t iOutputFrame );
	int FrameBytes() const { return m_iChannels * m_iBits / 8; }
	int Frames() const { return (int) m_Data.size() / FrameBytes(); }
	int Sample( int iFrame, int iChannel ) const;

	AlsaSoundDevice *m_pDevice;
	std::vector<char> m_Data;
	int m_iChannels, m_iBits, m_iRate;
	bool m_bAdjustable;
	int m_iVolume;
	float m_fGain;
	bool m_bPlaying;
	// Where the device takes from, in frames of the buffer (fractional).
	double m_fReadPos;
	// Output frames taken since Play and the output frame of the first.
	int64_t m_iOutputStart;
	int64_t m_iOutputTaken;
};

#endif
