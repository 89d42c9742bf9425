#include "core/global.h"
#include "sound/RageSoundResampler.h"
#include <algorithm>

RageSoundResampler::RageSoundResampler(): m_iInputRate( 44100 ), m_iOutputRate( 44100 ), m_iChannels( 2 )
{
	reset();
}

void RageSoundResampler::SetChannels( int c )
{
	ASSERT( c < MAX_CHANNELS );
	m_iChannels = c;
}

void RageSoundResampler::reset()
{
	m_bAtEOF = false;
	std::fill( m_iPrevSample, m_iPrevSample + MAX_CHANNELS, 0 );
	std::fill( m_fPos, m_fPos + MAX_CHANNELS, 0.0f );
	m_aOutBuf.clear();
	m_iOutBufRead = 0;
	m_iFramesConsumed = 0;
}

void RageSoundResampler::write( const void *pData, int iBytes )
{
	ASSERT( !m_bAtEOF );

	const int16_t *pIn = (const int16_t *) pData;
	const int iSamples = iBytes / (int) sizeof(int16_t);
	const int iFrames = iSamples / m_iChannels;

	if( m_iInputRate == m_iOutputRate )
	{
		m_aOutBuf.insert( m_aOutBuf.end(), pIn, pIn + iSamples );
		m_iFramesConsumed += iFrames;
		return;
	}

	const float fRatio = float( m_iInputRate ) / float( m_iOutputRate );
	// Output instants are queued whole: every channel of one before the next.
	int16_t aOut[MAX_CHANNELS];
	for( int f = 0; f < iFrames; ++f )
	{
		const int16_t *pFrame = pIn + f * m_iChannels;
		// All channels advance in step, so channel 0 counts the instants.
		while( m_fPos[0] < 1.0f )
		{
			for( int c = 0; c < m_iChannels; ++c )
			{
				const float t = m_fPos[c];
				aOut[c] = (int16_t) (int) ((1 - t) * m_iPrevSample[c] + t * pFrame[c]);
				m_fPos[c] += fRatio;
			}
			m_aOutBuf.insert( m_aOutBuf.end(), aOut, aOut + m_iChannels );
		}
		for( int c = 0; c < m_iChannels; ++c )
		{
			m_fPos[c] -= 1.0f;
			m_iPrevSample[c] = pFrame[c];
		}
		++m_iFramesConsumed;
	}
}

int RageSoundResampler::read( void *pData, unsigned iBytes )
{
	ASSERT( (iBytes % sizeof(int16_t)) == 0 );
	const unsigned iQueued = (unsigned) m_aOutBuf.size() - m_iOutBufRead;
	if( iQueued == 0 && m_bAtEOF )
		return -1;

	const unsigned iSamples = std::min( iBytes / (unsigned) sizeof(int16_t), iQueued );
	if( iSamples == 0 )
		return 0;
	memcpy( pData, m_aOutBuf.data() + m_iOutBufRead, iSamples * sizeof(int16_t) );
	m_iOutBufRead += iSamples;
	// Drop what has been read once the queue runs dry, so it never grows
	// beyond one block.
	if( m_iOutBufRead == m_aOutBuf.size() )
	{
		m_aOutBuf.clear();
		m_iOutBufRead = 0;
	}
	return (int) (iSamples * sizeof(int16_t));
}

void RageSoundResampler::eof()
{
	ASSERT( !m_bAtEOF );

	// Write silence so the tail falls to zero instead of stopping short.
	bool bNeedsFlush = false;
	for( int c = 0; c < m_iChannels; ++c )
		if( m_iPrevSample[c] != 0 )
			bNeedsFlush = true;

	if( bNeedsFlush )
	{
		std::vector<int16_t> aSilence( 16 * m_iChannels, 0 );
		write( aSilence.data(), (int) (aSilence.size() * sizeof(int16_t)) );
	}

	m_bAtEOF = true;
}
