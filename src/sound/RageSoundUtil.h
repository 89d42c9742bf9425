#ifndef RAGE_SOUND_UTIL_H
#define RAGE_SOUND_UTIL_H

// In-place operations on interleaved signed 16-bit samples.

#include <cstdint>

namespace RageSoundUtil
{
	// The first iFrames samples are mono; the buffer must hold 2 * iFrames.
	void ConvertMonoToStereo( int16_t *pBuffer, unsigned iFrames );
	// fPos -1 is left, 0 centre (no change), 1 right.
	void Pan( int16_t *pBuffer, int iFrames, float fPos );
	// Volume moving linearly from fStartVolume to fEndVolume over the frames.
	void Fade( int16_t *pBuffer, int iFrames, float fStartVolume, float fEndVolume );
}

#endif
