#ifndef RAGE_SOUND_RESAMPLER_H
#define RAGE_SOUND_RESAMPLER_H

// The cheap sample-rate converter: linear interpolation between input
// samples, one multiply-add per output sample.

#include <cstdint>
#include <vector>

class RageSoundResampler
{
public:
	RageSoundResampler();

	void write( const void *pData, int iBytes );
	// Bytes moved; -1 once everything was read after eof.
	int read( void *pData, unsigned iBytes );
	// The input has ended; a tail that is not silent fades to zero.
	void eof();
	void reset();

	void SetInputSampleRate( int iHZ ) { m_iInputRate = iHZ; }
	void SetOutputSampleRate( int iHZ ) { m_iOutputRate = iHZ; }
	void SetChannels( int iChannels );
	int GetChannels() const { return m_iChannels; }

	static const int MAX_CHANNELS = 15;

private:
	int m_iInputRate, m_iOutputRate;
	int m_iChannels;
	int16_t m_iPrevSample[MAX_CHANNELS];
	float m_fPos[MAX_CHANNELS];
	std::vector<int16_t> m_aOutBuf;
	unsigned m_iOutBufRead;
	bool m_bAtEOF;
	int64_t m_iFramesConsumed;
};

#endif
