/*
 * Scales 32-bit surfaces with linear filtering. Zoom repeats ZoomSurface on sizes ever closer to
 * the target, freeing each surface it has read from, until both sides match. ZoomSurface takes one
 * sample table per axis from MakeSampleTable and blends four source samples into each destination
 * pixel.
 */
#include "core/global.h"
#include "display/RageSurfaceUtils_Zoom.h"
#include "display/RageSurfaceUtils.h"
#include "core/RageMath.h"
#include <cmath>

namespace
{
struct Sample
{
	int i1, i2;
	float fWeight; // of i1; i2 gets the rest
};

std::vector<Sample> MakeSampleTable( int iSrc, int iDst )
{
	std::vector<Sample> table( iDst );
	if( iSrc < iDst )
	{
		// Enlarging maps the end pixels onto each other. For 3 to 5 the step is 0.5: pixel 1 is
		// half of source 0 and half of source 1, pixel 4 is source 2.
		const float fScale = iDst > 1 ? float( iSrc - 1 ) / (iDst - 1) : 0;
		for( int i = 0; i < iDst; ++i )
		{
			const float f = i * fScale;
			Sample &s = table[i];
			s.i1 = clamp( (int) f, 0, iSrc - 1 );
			s.i2 = clamp( (int) (f + 1), 0, iSrc - 1 );
			s.fWeight = 1 - (f - floorf( f ));
		}
		return table;
	}

	const float fScale = float( iSrc ) / iDst;
	for( int i = 0; i < iDst; ++i )
	{
		// Samples a quarter of the step either side of the centre. For 3 to 2, pixel 0 has its
		// centre at 0.75 and takes 0.75 of source 0 and 0.25 of source 1. Past a factor of two,
		// some source pixels would be skipped.
		const float fCenter = i * fScale + fScale / 2;
		Sample &s = table[i];
		s.i1 = clamp( (int) (fCenter - fScale / 4), 0, iSrc - 1 );
		s.i2 = clamp( (int) (fCenter + fScale / 4), 0, iSrc - 1 );
		s.fWeight = s.i1 == s.i2 ? 1 : 1 - (fCenter - (s.i1 + 0.5f)) / (s.i2 - s.i1);
	}
	return table;
}
}

void RageSurfaceUtils::ZoomSurface( const RageSurface *pSrc, RageSurface *pDst )
{
	ASSERT( pSrc->format->BytesPerPixel == 4 && pDst->format->BytesPerPixel == 4 );
	const std::vector<Sample> cols = MakeSampleTable( pSrc->w, pDst->w );
	const std::vector<Sample> rows = MakeSampleTable( pSrc->h, pDst->h );
	for( int y = 0; y < pDst->h; ++y )
	{
		const Sample &r = rows[y];
		const uint8_t *pRow1 = pSrc->pixels + r.i1 * pSrc->pitch;
		const uint8_t *pRow2 = pSrc->pixels + r.i2 * pSrc->pitch;
		uint8_t *d = pDst->pixels + y * pDst->pitch;
		for( int x = 0; x < pDst->w; ++x, d += 4 )
		{
			const Sample &c = cols[x];
			// Bytes are blended by position, so both surfaces need the same channel layout; Zoom
			// passes the masks on for this.
			for( int b = 0; b < 4; ++b )
			{
				const float fTop = pRow1[c.i1 * 4 + b] * c.fWeight + pRow1[c.i2 * 4 + b] * (1 - c.fWeight);
				const float fBottom = pRow2[c.i1 * 4 + b] * c.fWeight + pRow2[c.i2 * 4 + b] * (1 - c.fWeight);
				d[b] = (uint8_t) (r.fWeight * fTop + (1 - r.fWeight) * fBottom + 0.5f);
			}
		}
	}
}

void RageSurfaceUtils::Zoom( RageSurface *&pImg, int iWidth, int iHeight )
{
	if( pImg == nullptr || (pImg->w == iWidth && pImg->h == iHeight) )
		return;
	ASSERT( iWidth > 0 && iHeight > 0 );
	if( pImg->format->BytesPerPixel != 4 )
		ConvertSurface( pImg, pImg->w, pImg->h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000 );

	while( pImg->w != iWidth || pImg->h != iHeight )
	{
		// The sides step independently: one that has arrived gets factor 1 and keeps its size
		// while the other goes on.
		const float fX = clamp( float( iWidth ) / pImg->w, 0.5f, 2.0f );
		const float fY = clamp( float( iHeight ) / pImg->h, 0.5f, 2.0f );
		// Halves to even, as the steps of 1000 -> 100 need.
		const int iStepW = std::max( (int) std::nearbyint( pImg->w * fX ), 1 );
		const int iStepH = std::max( (int) std::nearbyint( pImg->h * fY ), 1 );
		const RageSurfaceFormat &f = *pImg->format;
		RageSurface *pStep = CreateSurface( iStepW, iStepH, 32, f.Mask[0], f.Mask[1], f.Mask[2], f.Mask[3] );
		ZoomSurface( pImg, pStep );
		delete pImg;
		pImg = pStep;
	}
}
