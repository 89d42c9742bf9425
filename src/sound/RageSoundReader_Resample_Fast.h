/*
 * Joins the base class's source handling to a resampler object that Read feeds and drains, and
 * that a seek resets before the source moves.
 */
#ifndef RAGE_SOUND_READER_RESAMPLE_FAST_H
#define RAGE_SOUND_READER_RESAMPLE_FAST_H

// The cheap resampling reader: linear interpolation.

#include "sound/RageSoundReader_Resample.h"
#include "sound/RageSoundResampler.h"

class RageSoundReader_Resample_Fast: public RageSoundReader_Resample
{
public:
	void Open( SoundReader *pSource );
	void SetSampleRate( int iHZ );
	int Read( char *pBuf, unsigned iLen );
	SoundReader *Copy() const;

private:
	void Reset() { m_Resamp.reset(); }

	RageSoundResampler m_Resamp;
};

#endif
