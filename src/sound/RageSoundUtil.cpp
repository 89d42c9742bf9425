/*
 * Rewrites 16-bit sample buffers in place: one call widens mono to stereo, the other two mix or
 * scale frames of two samples, left first. Nothing is kept between calls.
 */
#include "core/global.h"
#include "sound/RageSoundUtil.h"
#include <algorithm>
#include <cmath>

void RageSoundUtil::ConvertMonoToStereo( int16_t *pBuffer, unsigned iFrames )
{
	// Last to first, so the widening can be done in place.
	for( unsigned i = iFrames; i-- > 0; )
	{
		pBuffer[i*2] = pBuffer[i];
		pBuffer[i*2+1] = pBuffer[i];
	}
}

void RageSoundUtil::Pan( int16_t *pBuffer, int iFrames, float fPos )
{
	// At 0 the factors below would be 1, 0.5 and 0.5 and would still mix the sides, so the centre
	// has to leave here.
	if( fPos == 0 )
		return;

	const float c = std::fabs( fPos );
	const float a = 1 - c;
	const float b = 0.5f - c / 2;
	const float d = 0.5f + c / 2;
	// Moving toward one side folds the other side's input into it.
	const int iNear = fPos > 0 ? 1 : 0;
	const int iFar = 1 - iNear;
	for( int i = 0; i < iFrames; ++i )
	{
		const float L = pBuffer[i*2], R = pBuffer[i*2+1];
		pBuffer[i*2+iFar] = (int16_t) (a * L);
		pBuffer[i*2+iNear] = (int16_t) (b * L + d * R);
	}
}

void RageSoundUtil::Fade( int16_t *pBuffer, int iFrames, float fStartVolume, float fEndVolume )
{
	if( (fStartVolume > 0.9999f && fEndVolume > 0.9999f) || iFrames <= 0 )
		return;

	for( int i = 0; i < iFrames; ++i )
	{
		// The end volume belongs to the frame after the last: 4 frames from 1 to 0 use 1, 0.75,
		// 0.5 and 0.25, and a following fade can start at 0.
		float fVolume = float( i ) * (fEndVolume - fStartVolume) / iFrames + fStartVolume;
		fVolume = std::clamp( fVolume, 0.0f, 1.0f );
		pBuffer[i*2] = (int16_t) (pBuffer[i*2] * fVolume);
		pBuffer[i*2+1] = (int16_t) (pBuffer[i*2+1] * fVolume);
	}
}
