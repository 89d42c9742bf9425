#include "core/global.h"
#include "display/RageSurfaceUtils_Dither.h"
#include "display/RageSurfaceUtils.h"

namespace
{
// 16.16 fixed point: the destination's channel maximum over the source's,
// rounded up, so that full intensity reaches the destination's maximum (a
// truncated scale leaves 255 one step short of white).
struct DitherSetup
{
	DitherSetup( const RageSurface *pSrc, const RageSurface *pDst )
	{
		ASSERT( pDst->format->BytesPerPixel > 1 );
		uint32_t iSrcBits[4], iDstBits[4];
		RageSurfaceUtils::GetBitsPerChannel( pSrc->format, iSrcBits );
		RageSurfaceUtils::GetBitsPerChannel( pDst->format, iDstBits );
		for( int c = 0; c < 4; ++c )
		{
			const uint32_t iSrcMax = (1u << iSrcBits[c]) - 1;
			m_iConv[c] = iSrcBits[c] == 0 ? 0 : int32_t( ((1u << iDstBits[c]) * 65536u - 65536u + iSrcMax - 1) / iSrcMax );
			m_iDstMax[c] = (1 << iDstBits[c]) - 1;
		}
		m_bSrcHasAlpha = iSrcBits[3] != 0;
		m_iWidth = std::min( pSrc->w, pDst->w );
		m_iHeight = std::min( pSrc->h, pDst->h );
	}

	uint8_t Alpha( uint8_t iRawAlpha ) const
	{
		if( !m_bSrcHasAlpha )
			return (uint8_t) m_iDstMax[3];
		return (uint8_t) ((iRawAlpha * m_iConv[3] + 0x7FFF) >> 16);
	}

	int32_t m_iConv[4];
	int32_t m_iDstMax[4];
	bool m_bSrcHasAlpha;
	int m_iWidth, m_iHeight;
};

// Calls Pixel( x, raw channels in, channels out ) for each pixel of each row,
// Row( y ) first.
template<class RowFn, class PixelFn>
void ForEachPixel( const RageSurface *pSrc, RageSurface *pDst, const DitherSetup &setup, RowFn Row, PixelFn Pixel )
{
	const int iSrcBpp = pSrc->format->BytesPerPixel, iDstBpp = pDst->format->BytesPerPixel;
	for( int y = 0; y < setup.m_iHeight; ++y )
	{
		Row( y );
		const uint8_t *s = pSrc->pixels + y * pSrc->pitch;
		uint8_t *d = pDst->pixels + y * pDst->pitch;
		for( int x = 0; x < setup.m_iWidth; ++x, s += iSrcBpp, d += iDstBpp )
		{
			uint8_t in[4], out[4];
			RageSurfaceUtils::GetRawRGBA( RageSurfaceUtils::DecodePixel( s, iSrcBpp ), pSrc->format, in );
			Pixel( x, in, out );
			out[3] = setup.Alpha( in[3] );
			RageSurfaceUtils::EncodePixel( d, iDstBpp, RageSurfaceUtils::MakeRawPixel( pDst->format, out ) );
		}
	}
}

const int DitherMatrix[4][4] = {
	{ 0, 8, 2, 10 },
	{ 12, 4, 14, 6 },
	{ 3, 11, 1, 9 },
	{ 15, 7, 13, 5 },
};
}

void RageSurfaceUtils::OrderedDither( const RageSurface *pSrc, RageSurface *pDst )
{
	static int32_t s_iThresholds[4][4];
	static const bool s_bInit = [] {
		for( int y = 0; y < 4; ++y )
			for( int x = 0; x < 4; ++x )
				s_iThresholds[y][x] = DitherMatrix[y][x] * 65536 / 16;
		return true;
	}();
	(void) s_bInit;

	const DitherSetup setup( pSrc, pDst );
	int iRow = 0;
	ForEachPixel( pSrc, pDst, setup, [&]( int y ) { iRow = y % 4; },
		[&]( int x, const uint8_t *in, uint8_t *out ) {
			const int32_t iThreshold = s_iThresholds[iRow][x % 4];
			for( int c = 0; c < 3; ++c )
				out[c] = (uint8_t) ((iThreshold + in[c] * setup.m_iConv[c] + 1) >> 16);
		} );
}

void RageSurfaceUtils::ErrorDiffusionDither( const RageSurface *pSrc, RageSurface *pDst )
{
	const DitherSetup setup( pSrc, pDst );
	int32_t iError[3];
	ForEachPixel( pSrc, pDst, setup, [&]( int ) { iError[0] = iError[1] = iError[2] = 0; },
		[&]( int, const uint8_t *in, uint8_t *out ) {
			for( int c = 0; c < 3; ++c )
			{
				const int32_t iSum = in[c] * setup.m_iConv[c] + iError[c] + 1;
				const int32_t iQuant = std::clamp( iSum, 0, 0xFFFFFF ) & 0xFF0000;
				// The clamp only matters on rows wide enough for the carried
				// error to add up to a whole step above the maximum.
				out[c] = (uint8_t) std::min( iQuant >> 16, setup.m_iDstMax[c] );
				iError[c] = std::clamp( iSum - iQuant, -0x800000, 0x800000 );
			}
		} );
}
