/*
 * Sums scaled samples in 32 bits and divides by 256 only on reading, so loud overlaps are clamped
 * in the total and not per stream.
 */
#include "core/global.h"
#include "sound/RageSoundMixBuffer.h"
#include <algorithm>

SoundMixBuffer::SoundMixBuffer(): m_pMixbuf( nullptr ), m_iBufSize( 0 ), m_iBufUsed( 0 ), m_iVol( 256 ), m_iOffset( 0 ) {}

SoundMixBuffer::~SoundMixBuffer()
{
	delete [] m_pMixbuf;
}

void SoundMixBuffer::SetVolume( float fVolume )
{
	// 0.5 becomes 128.
	m_iVol = int( fVolume * 256 );
}

void SoundMixBuffer::write( const int16_t *pBuf, unsigned iSize )
{
	const unsigned iRealSize = m_iOffset + iSize;
	if( m_iBufSize < iRealSize )
	{
		int32_t *pNew = new int32_t[iRealSize];
		std::copy( m_pMixbuf, m_pMixbuf + m_iBufUsed, pNew );
		delete [] m_pMixbuf;
		m_pMixbuf = pNew;
		m_iBufSize = iRealSize;
	}

	if( m_iBufUsed < iRealSize )
	{
		// New space must start at 0 because samples are added to it; this also silences a gap
		// before the offset.
		std::fill( m_pMixbuf + m_iBufUsed, m_pMixbuf + iRealSize, 0 );
		m_iBufUsed = iRealSize;
	}

	int32_t *pDest = m_pMixbuf + m_iOffset;
	for( unsigned i = 0; i < iSize; ++i )
		pDest[i] += pBuf[i] * m_iVol;
}

void SoundMixBuffer::read( int16_t *pBuf )
{
	for( unsigned i = 0; i < m_iBufUsed; ++i )
		pBuf[i] = (int16_t) std::clamp( m_pMixbuf[i] / 256, -32768, 32767 );
	// Only the count is reset; the memory and the write offset are kept.
	m_iBufUsed = 0;
}
