/*
 * Presents another reader's sound through a resampler, asking the source itself for length,
 * channel count and streaming, but answering GetSampleRate from its own m_iSampleRate.
 */
#ifndef RAGE_SOUND_READER_RESAMPLE_FAST_H
#define RAGE_SOUND_READER_RESAMPLE_FAST_H

// The cheap resampling reader: linear interpolation.

#include "RageSoundReader_Resample.h"
#include "RageSoundResampler.h"

class RageSoundReader_Resample_Fast: public RageSoundReader_Resample
{
public:
	RageSoundReader_Resample_Fast();
	~RageSoundReader_Resample_Fast();

	void Open( SoundReader *pSource );
	void SetSampleRate( int iHZ );

	// Dereferences m_pSource, so Open must have supplied a source first; the same holds for the
	// other getters that forward to it.
	int GetLength() const { return m_pSource->GetLength(); }
	int GetLength_Fast() const { return m_pSource->GetLength_Fast(); }
	int SetPosition_Accurate( int iMS );
	int SetPosition_Fast( int iMS );
	int Read( char *pBuf, unsigned iLen );
	SoundReader *Copy() const;
	int GetSampleRate() const { return m_iSampleRate; }
	unsigned GetNumChannels() const { return m_pSource->GetNumChannels(); }
	bool IsStreamingFromDisk() const { return m_pSource->IsStreamingFromDisk(); }

private:
	SoundReader *m_pSource;
	RageSoundResampler m_Resamp;
	int m_iSampleRate;
};

#endif
