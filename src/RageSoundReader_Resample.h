#ifndef RAGE_SOUND_READER_RESAMPLE_H
#define RAGE_SOUND_READER_RESAMPLE_H

// A reader that converts another reader's sample rate to a target rate.

#include "RageSoundReader.h"

class RageSoundReader_Resample: public SoundReader
{
public:
	enum ResampleQuality
	{
		QUALITY_FAST,   // linear interpolation
		QUALITY_NORMAL, // libresample
		QUALITY_HIGH    // libresample, high quality
	};

	// Takes ownership of the source; must come before SetSampleRate.
	virtual void Open( SoundReader *pSource ) = 0;
	virtual void SetSampleRate( int iHZ ) = 0;

	static RageSoundReader_Resample *MakeResampler( ResampleQuality q );
};

#endif
