#ifndef RAGE_SOUND_READER_RESAMPLE_GOOD_H
#define RAGE_SOUND_READER_RESAMPLE_GOOD_H

// The quality resampling reader, through libresample: one converter per
// source channel, each fed from its own block of waiting input.

#include "sound/RageSoundReader_Resample.h"
#include <vector>

class RageSoundReader_Resample_Good: public RageSoundReader_Resample
{
public:
	explicit RageSoundReader_Resample_Good( bool bHighQuality );
	~RageSoundReader_Resample_Good();

	void Open( SoundReader *pSource );
	void SetSampleRate( int iHZ );
	int Read( char *pBuf, unsigned iLen );
	SoundReader *Copy() const;

	static const int BUFSIZE = 4096;

private:
	struct ChannelResampler
	{
		void *resamp = nullptr;
		float inbuf[BUFSIZE];
	};

	void Reset();
	void ReopenResampler();
	bool FillBuf();
	float GetFactor() const;
	void CloseHandles();

	bool m_bHighQuality;
	void *m_pMaster;
	std::vector<ChannelResampler *> m_apResamplers;
	// Samples waiting in each channel's input block.
	int m_iBufSamples;
	bool m_bEOF;
};

#endif
