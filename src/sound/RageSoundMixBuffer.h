#ifndef RAGE_SOUND_MIX_BUFFER_H
#define RAGE_SOUND_MIX_BUFFER_H

// Adds 16-bit sample streams with 32-bit headroom and reads the sum back
// clamped.

#include <cstdint>

class SoundMixBuffer
{
public:
	SoundMixBuffer();
	~SoundMixBuffer();
	SoundMixBuffer( const SoundMixBuffer & ) = delete;
	SoundMixBuffer &operator=( const SoundMixBuffer & ) = delete;

	void SetVolume( float fVolume );
	void SetWriteOffset( unsigned iSamples ) { m_iOffset = iSamples; }

	// Adds the samples, scaled by the volume, from the write offset on.
	void write( const int16_t *pBuf, unsigned iSize );
	// Writes every sample written so far and empties the buffer.
	void read( int16_t *pBuf );
	unsigned size() const { return m_iBufUsed; }

private:
	int32_t *m_pMixbuf;
	unsigned m_iBufSize;
	unsigned m_iBufUsed;
	// 256 is 1.0.
	int m_iVol;
	unsigned m_iOffset;
};

#endif
