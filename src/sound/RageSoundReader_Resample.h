#ifndef RAGE_SOUND_READER_RESAMPLE_H
#define RAGE_SOUND_READER_RESAMPLE_H

// A reader that converts another reader's sample rate to a target rate.  The
// source is owned; what is asked of the stream as a whole is its answer.

#include "sound/RageSoundReader.h"

class RageSoundReader_Resample: public SoundReader
{
public:
	enum ResampleQuality
	{
		QUALITY_FAST,   // linear interpolation
		QUALITY_NORMAL, // libresample
		QUALITY_HIGH    // libresample, high quality
	};

	~RageSoundReader_Resample() { delete m_pSource; }

	// Takes ownership of the source; must come before SetSampleRate.
	virtual void Open( SoundReader *pSource ) = 0;
	virtual void SetSampleRate( int iHZ ) = 0;

	int GetLength() const { return m_pSource->GetLength(); }
	int GetLength_Fast() const { return m_pSource->GetLength_Fast(); }
	int SetPosition_Accurate( int iMS ) { return Seek( &SoundReader::SetPosition_Accurate, iMS ); }
	int SetPosition_Fast( int iMS ) { return Seek( &SoundReader::SetPosition_Fast, iMS ); }
	int GetSampleRate() const { return m_iSampleRate; }
	unsigned GetNumChannels() const { return m_pSource->GetNumChannels(); }
	bool IsStreamingFromDisk() const { return m_pSource->IsStreamingFromDisk(); }

	static RageSoundReader_Resample *MakeResampler( ResampleQuality q );

protected:
	// Drops the converter's state and the input waiting in it: the source is
	// about to move.
	virtual void Reset() = 0;
	// The source's own copy, for Copy(); null, with the source's error, when
	// it has none.
	SoundReader *CopySource() const;

	SoundReader *m_pSource = nullptr;
	int m_iSampleRate = -1; // the target rate

private:
	int Seek( int (SoundReader::*pSeek)( int ), int iMS );
};

#endif
