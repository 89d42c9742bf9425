/*
 * Converts, copies, repairs, limits and caches RageSurface images. A pixel goes through
 * DecodePixel to a 32-bit value, through the masks or palette to four channels, and back through
 * MakePixel or MakeRawPixel and EncodePixel. ConvertSurface allocates the target and lets Blit
 * choose a copy loop by format. The raw helpers keep each channel in its own range while GetRGBA
 * and MakePixel work in 8 bits, so the two kinds must not be mixed.
 */
#include "core/global.h"
#include "display/RageSurfaceUtils.h"
#include "files/RageFile.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "config/PrefsManager.h"
#include <algorithm>
#include <cmath>

// Bytes are taken lowest first whatever the machine's order, so 0x34, 0x12 gives 0x1234.
// Unsupported sizes give 0.
uint32_t RageSurfaceUtils::DecodePixel( const uint8_t *p, int iBytesPerPixel )
{
	switch( iBytesPerPixel )
	{
	case 1: return p[0];
	case 2: return p[0] | (p[1] << 8);
	case 3: return p[0] | (p[1] << 8) | (p[2] << 16);
	// Without the cast, a top byte of 0x80 or more would be shifted into the sign bit of an int.
	case 4: return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t( p[3] ) << 24);
	default: return 0;
	}
}

void RageSurfaceUtils::EncodePixel( uint8_t *p, int iBytesPerPixel, uint32_t iVal )
{
	for( int i = 0; i < iBytesPerPixel && i < 4; ++i )
		p[i] = (uint8_t) (iVal >> (8 * i));
}

// Packed channels come out unscaled, 0 to 31 for a 5-bit one, whereas palette colours are already
// 8-bit.
void RageSurfaceUtils::GetRawRGBA( uint32_t iVal, const RageSurfaceFormat *pFmt, uint8_t *v )
{
	if( pFmt->BytesPerPixel == 1 )
	{
		const RageSurfaceColor &c = pFmt->palette->colors[iVal & 0xFF];
		v[0] = c.r;
		v[1] = c.g;
		v[2] = c.b;
		v[3] = c.a;
		return;
	}
	for( int c = 0; c < 4; ++c )
		v[c] = (uint8_t) ((iVal & pFmt->Mask[c]) >> pFmt->Shift[c]);
}

void RageSurfaceUtils::GetRGBA( uint32_t iVal, const RageSurface *pImg, uint8_t *v )
{
	GetRawRGBA( iVal, pImg->format, v );
	for( int c = 0; c < 4; ++c )
		v[c] = (uint8_t) (v[c] << pImg->format->Loss[c]);
	// A loss of 8 means the format has no alpha bits. Paletted formats have loss 0, so the
	// palette's alpha survives.
	if( pImg->format->Loss[3] == 8 )
		v[3] = 255;
}

void RageSurfaceUtils::GetRGBA( const uint8_t *p, const RageSurface *pImg, uint8_t *v )
{
	GetRGBA( DecodePixel( p, pImg->format->BytesPerPixel ), pImg, v );
}

// Takes channels in the format's own range, as GetRawRGBA returns them. Nothing is masked: a value
// too large spills into other bits, and an absent channel must be 0.
uint32_t RageSurfaceUtils::MakeRawPixel( const RageSurfaceFormat *pFmt, const uint8_t *v )
{
	uint32_t iVal = 0;
	for( int c = 0; c < 4; ++c )
		iVal |= uint32_t( v[c] ) << pFmt->Shift[c];
	return iVal;
}

// Takes 8-bit channels: red 200 in a 5-bit channel becomes 200 >> 3 = 25. A loss of 8 turns an
// absent channel into 0.
uint32_t RageSurfaceUtils::MakePixel( const RageSurfaceFormat *pFmt, const uint8_t *v )
{
	uint32_t iVal = 0;
	for( int c = 0; c < 4; ++c )
		iVal |= (uint32_t( v[c] ) >> pFmt->Loss[c]) << pFmt->Shift[c];
	return iVal;
}

void RageSurfaceUtils::GetBitsPerChannel( const RageSurfaceFormat *pFmt, uint32_t iBits[4] )
{
	for( int c = 0; c < 4; ++c )
		iBits[c] = 8 - pFmt->Loss[c];
}

void RageSurfaceUtils::GetPixel( const RageSurface *pImg, int x, int y, uint8_t *v )
{
	const uint8_t *p = pImg->pixels + y * pImg->pitch + x * pImg->format->BytesPerPixel;
	GetRawRGBA( DecodePixel( p, pImg->format->BytesPerPixel ), pImg->format, v );
}

// Returns false with pOut null when size, pixel size and masks already match; otherwise pOut is a
// new surface the caller must delete. Nothing is scaled: a smaller target crops, and a larger one
// keeps uncleared pixels beyond the copied area and its border.
bool RageSurfaceUtils::ConvertSurface( const RageSurface *pSrc, RageSurface *&pOut, int iWidth, int iHeight, int iBitsPerPixel, uint32_t iRmask, uint32_t iGmask, uint32_t iBmask, uint32_t iAmask )
{
	pOut = CreateSurface( iWidth, iHeight, iBitsPerPixel, iRmask, iGmask, iBmask, iAmask );
	if( pSrc->w == iWidth && pSrc->h == iHeight && pSrc->format->Equivalent( *pOut->format ) )
	{
		delete pOut;
		pOut = nullptr;
		return false;
	}
	Blit( pSrc, pOut );
	return true;
}

// A conversion deletes the old surface, so other pointers to it, its format or its pixels must not
// be kept across the call.
void RageSurfaceUtils::ConvertSurface( RageSurface *&pImg, int iWidth, int iHeight, int iBitsPerPixel, uint32_t iRmask, uint32_t iGmask, uint32_t iBmask, uint32_t iAmask )
{
	RageSurface *pOut = nullptr;
	if( !ConvertSurface( pImg, pOut, iWidth, iHeight, iBitsPerPixel, iRmask, iGmask, iBmask, iAmask ) )
		return;
	delete pImg;
	pImg = pOut;
}

namespace
{
using namespace RageSurfaceUtils;

void BlitSameFormat( const RageSurface *pSrc, RageSurface *pDst, int iWidth, int iHeight )
{
	if( iWidth == pSrc->w && iWidth == pDst->w && pSrc->pitch == pDst->pitch )
	{
		memcpy( pDst->pixels, pSrc->pixels, size_t( pSrc->pitch ) * iHeight );
		return;
	}
	const size_t iRowBytes = size_t( iWidth ) * pSrc->format->BytesPerPixel;
	for( int y = 0; y < iHeight; ++y )
		memcpy( pDst->pixels + y * pDst->pitch, pSrc->pixels + y * pSrc->pitch, iRowBytes );
}

// One lookup per channel from the source's channel range to the
// destination's.
void BlitRGBToRGB( const RageSurface *pSrc, RageSurface *pDst, int iWidth, int iHeight )
{
	const RageSurfaceFormat &sf = *pSrc->format, &df = *pDst->format;
	uint8_t aTable[4][256];
	for( int c = 0; c < 4; ++c )
	{
		const uint32_t max_src_val = sf.Mask[c] >> sf.Shift[c];
		const uint32_t max_dst_val = df.Mask[c] >> df.Shift[c];
		ASSERT( max_src_val <= 0xFF );
		ASSERT( max_dst_val <= 0xFF );
		if( sf.Mask[c] == 0 )
		{
			// An absent alpha is opaque; absent colours are black.
			aTable[c][0] = (uint8_t) (c == 3 ? max_dst_val : 0);
			continue;
		}
		// Narrowing divides the range into equal steps, so 8 to 5 bits maps 0-7 to 0 and 248-255
		// to 31. Widening stretches it so that the ends meet: 31 becomes 255 and 16 becomes 131. A
		// channel the destination lacks comes out as 0.
		for( uint32_t i = 0; i <= max_src_val; ++i )
		{
			if( max_dst_val < max_src_val )
				aTable[c][i] = (uint8_t) (i * (max_dst_val + 1) / (max_src_val + 1));
			else
				aTable[c][i] = (uint8_t) (i * max_dst_val / max_src_val);
		}
	}

	for( int y = 0; y < iHeight; ++y )
	{
		const uint8_t *s = pSrc->pixels + y * pSrc->pitch;
		uint8_t *d = pDst->pixels + y * pDst->pitch;
		for( int x = 0; x < iWidth; ++x, s += sf.BytesPerPixel, d += df.BytesPerPixel )
		{
			const uint32_t iIn = DecodePixel( s, sf.BytesPerPixel );
			uint32_t iOut = 0;
			for( int c = 0; c < 4; ++c )
				iOut |= uint32_t( aTable[c][(iIn & sf.Mask[c]) >> sf.Shift[c]] ) << df.Shift[c];
			EncodePixel( d, df.BytesPerPixel, iOut );
		}
	}
}

void BlitPalettedToRGB( const RageSurface *pSrc, RageSurface *pDst, int iWidth, int iHeight )
{
	const RageSurfaceFormat &df = *pDst->format;
	for( int y = 0; y < iHeight; ++y )
	{
		const uint8_t *s = pSrc->pixels + y * pSrc->pitch;
		uint8_t *d = pDst->pixels + y * pDst->pitch;
		for( int x = 0; x < iWidth; ++x, d += df.BytesPerPixel )
		{
			const RageSurfaceColor &c = pSrc->format->palette->colors[s[x]];
			const uint8_t v[4] = { c.r, c.g, c.b, c.a };
			EncodePixel( d, df.BytesPerPixel, MakePixel( &df, v ) );
		}
	}
}
}

// Copies the top left overlap of the two surfaces. Packed pixels cannot go to a paletted
// destination: no palette is built for them, and that case asserts.
void RageSurfaceUtils::Blit( const RageSurface *pSrc, RageSurface *pDst )
{
	const int iWidth = std::min( pSrc->w, pDst->w );
	const int iHeight = std::min( pSrc->h, pDst->h );
	const bool bSrcPaletted = pSrc->format->BytesPerPixel == 1;
	const bool bDstPaletted = pDst->format->BytesPerPixel == 1;

	// The indices are copied unchanged, so they need the source's palette to keep their meaning.
	if( bSrcPaletted && bDstPaletted )
	{
		ASSERT( pDst->fmt.palette );
		*pDst->fmt.palette = *pSrc->fmt.palette;
	}

	// Tested first: two paletted formats have zero masks and match here, which leaves only packed
	// to paletted for the last branch.
	if( pSrc->format->Equivalent( *pDst->format ) )
		BlitSameFormat( pSrc, pDst, iWidth, iHeight );
	else if( !bSrcPaletted && !bDstPaletted )
		BlitRGBToRGB( pSrc, pDst, iWidth, iHeight );
	else if( bSrcPaletted && !bDstPaletted )
		BlitPalettedToRGB( pSrc, pDst, iWidth, iHeight );
	else
		ASSERT( 0 );

	CorrectBorderPixels( pDst, iWidth, iHeight );
}

// Repeats the last copied column once to the right and the last row once below, so that filtering
// at the image's edge meets the same colour instead of leftover bytes.
void RageSurfaceUtils::CorrectBorderPixels( RageSurface *pImg, int iWidth, int iHeight )
{
	// An empty area has no last pixel to repeat, and iWidth - 1 would point before the row.
	if( iWidth <= 0 || iHeight <= 0 )
		return;
	const int iBpp = pImg->format->BytesPerPixel;
	if( iWidth * iBpp < pImg->pitch )
	{
		for( int y = 0; y < iHeight; ++y )
		{
			uint8_t *pRow = pImg->pixels + y * pImg->pitch;
			memcpy( pRow + iWidth * iBpp, pRow + (iWidth - 1) * iBpp, iBpp );
		}
	}
	// Done after the columns: the whole row is copied, so the corner pixel is filled too.
	if( iHeight < pImg->h )
		memcpy( pImg->pixels + iHeight * pImg->pitch, pImg->pixels + (iHeight - 1) * pImg->pitch, pImg->pitch );
}

void RageSurfaceUtils::FlipVertically( RageSurface *pImg )
{
	std::vector<uint8_t> row( pImg->pitch );
	// With 5 rows, 0 swaps with 4 and 1 with 3; the middle row stays.
	for( int y = 0; y < pImg->h / 2; ++y )
	{
		uint8_t *a = pImg->pixels + y * pImg->pitch;
		uint8_t *b = pImg->pixels + (pImg->h - 1 - y) * pImg->pitch;
		memcpy( row.data(), a, pImg->pitch );
		memcpy( a, b, pImg->pitch );
		memcpy( b, row.data(), pImg->pitch );
	}
}

int RageSurfaceUtils::FindSurfaceTraits( const RageSurface *pImg )
{
	const RageSurfaceFormat &f = *pImg->format;
	const bool bPaletted = f.BytesPerPixel == 1;
	uint32_t iFull;
	if( bPaletted )
	{
		// An all-opaque palette settles it without a scan. A clear entry does not, since it may be
		// one that no pixel uses.
		bool bAllOpaque = true;
		for( int i = 0; i < f.palette->ncolors; ++i )
			bAllOpaque &= f.palette->colors[i].a == 255;
		if( bAllOpaque )
			return TRAIT_NO_TRANSPARENCY;
		iFull = 255;
	}
	else
	{
		if( f.Amask == 0 )
			return TRAIT_NO_TRANSPARENCY;
		iFull = f.Amask;
	}

	// Level 0 means every pixel so far is opaque, 1 that some are fully clear, 2 that one is
	// partly clear. It never drops, so the scan can stop after the row that reaches 2.
	int iLevel = 0;
	for( int y = 0; y < pImg->h && iLevel < 2; ++y )
	{
		const uint8_t *p = pImg->pixels + y * pImg->pitch;
		for( int x = 0; x < pImg->w; ++x, p += f.BytesPerPixel )
		{
			const uint32_t iVal = DecodePixel( p, f.BytesPerPixel );
			// Packed alpha is compared in place, unshifted, so opaque equals the whole mask.
			const uint32_t iAlpha = bPaletted ? f.palette->colors[iVal].a : iVal & f.Amask;
			if( iAlpha == 0 )
				iLevel = std::max( iLevel, 1 );
			else if( iAlpha != iFull )
				iLevel = 2;
		}
	}
	switch( iLevel )
	{
	case 0: return TRAIT_NO_TRANSPARENCY;
	case 1: return TRAIT_BOOL_TRANSPARENCY;
	default: return 0;
	}
}

namespace
{
bool IsOpaqueEnough( const RageSurface *pImg, uint32_t iVal )
{
	const RageSurfaceFormat &f = *pImg->format;
	if( f.BytesPerPixel == 1 )
		return f.palette->colors[iVal & 0xFF].a != 0;
	return (iVal & f.Amask) != 0;
}

// The colour of the first pixel that is not fully transparent, scanning
// from the top left forwards or from the bottom right backwards; black
// when there is none.
RageSurfaceColor FirstVisibleColor( const RageSurface *pImg, bool bBackwards )
{
	const int iBpp = pImg->format->BytesPerPixel;
	for( int i = 0; i < pImg->h; ++i )
	{
		const int y = bBackwards ? pImg->h - 1 - i : i;
		for( int j = 0; j < pImg->w; ++j )
		{
			const int x = bBackwards ? pImg->w - 1 - j : j;
			const uint32_t iVal = DecodePixel( pImg->pixels + y * pImg->pitch + x * iBpp, iBpp );
			if( !IsOpaqueEnough( pImg, iVal ) )
				continue;
			// Alpha stays 0: the result is meant for clear pixels, and the two scans then compare
			// by colour alone.
			RageSurfaceColor c( 0, 0, 0, 0 );
			pImg->format->GetRGB( iVal, &c.r, &c.g, &c.b );
			return c;
		}
	}
	return RageSurfaceColor( 0, 0, 0, 0 );
}
}

// Gives fully transparent pixels a fitting colour, because filtering blends their hidden colour
// into visible edges. When the first and last visible pixels agree, that colour is used, so white
// text gets clear white surroundings; otherwise black is.
void RageSurfaceUtils::FixTransparentColor( RageSurface *pImg )
{
	RageSurfaceFormat &f = *pImg->format;
	const bool bPaletted = f.BytesPerPixel == 1;
	if( !bPaletted && f.Amask == 0 )
		return;

	RageSurfaceColor color = FirstVisibleColor( pImg, false );
	if( color != FirstVisibleColor( pImg, true ) )
		color = RageSurfaceColor( 0, 0, 0, 0 );

	if( bPaletted )
	{
		for( int i = 0; i < f.palette->ncolors; ++i )
		{
			RageSurfaceColor &c = f.palette->colors[i];
			if( c.a == 0 )
				c = color;
		}
		return;
	}

	uint32_t iClear;
	// MapRGBA fails only for paletted formats, which have returned by now, so iClear is set.
	f.MapRGBA( color.r, color.g, color.b, 0, iClear );
	for( int y = 0; y < pImg->h; ++y )
	{
		uint8_t *p = pImg->pixels + y * pImg->pitch;
		for( int x = 0; x < pImg->w; ++x, p += f.BytesPerPixel )
		{
			const uint32_t iVal = DecodePixel( p, f.BytesPerPixel );
			if( (iVal & f.Amask) == 0 && iVal != iClear )
				EncodePixel( p, f.BytesPerPixel, iClear );
		}
	}
}

RageSurface *RageSurfaceUtils::MakePlaceholderSurface( int iWidth, int iHeight )
{
	RageSurface *pImg = CreateSurface( iWidth, iHeight, 8, 0, 0, 0, 0 );
	pImg->fmt.palette->colors[0] = RageSurfaceColor( 255, 16, 255, 255 );
	memset( pImg->pixels, 0, size_t( pImg->pitch ) * pImg->h );
	return pImg;
}

// Makes magenta transparent. A paletted image loses both (248, 0, 248) and (255, 0, 255), a packed
// one just the single key chosen below, and only exact opaque matches count. An image without
// alpha is replaced by a 32-bit surface, so callers must use pImg as it stands afterwards.
void RageSurfaceUtils::ApplyMagentaColorKey( RageSurface *&pImg )
{
	if( pImg->format->BytesPerPixel == 1 )
	{
		RageSurfacePalette &pal = *pImg->fmt.palette;
		for( const RageSurfaceColor &key: { RageSurfaceColor( 248, 0, 248, 255 ), RageSurfaceColor( 255, 0, 255, 255 ) } )
		{
			const int32_t i = pal.FindColor( key );
			if( i != -1 )
				pal.colors[i].a = 0;
		}
		return;
	}

	if( pImg->format->Amask == 0 )
		ConvertSurface( pImg, pImg->w, pImg->h, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF );

	// Taken after the conversion, which may have deleted the old surface. Pixels without alpha
	// became opaque there, so they can equal keys built with alpha 255.
	const RageSurfaceFormat &f = *pImg->format;
	uint32_t iDarkKey, iKey;
	f.MapRGBA( 248, 0, 248, 255, iDarkKey );
	f.MapRGBA( 255, 0, 255, 255, iKey );

	// The darker key wins when an edge row uses it.
	for( int y: { 0, pImg->h - 1 } )
	{
		if( y < 0 )
			continue;
		const uint8_t *p = pImg->pixels + y * pImg->pitch;
		for( int x = 0; x < pImg->w; ++x, p += f.BytesPerPixel )
			if( DecodePixel( p, f.BytesPerPixel ) == iDarkKey )
				iKey = iDarkKey;
	}

	// The whole pixel is zeroed, colour included, which leaves transparent black.
	for( int y = 0; y < pImg->h; ++y )
	{
		uint8_t *p = pImg->pixels + y * pImg->pitch;
		for( int x = 0; x < pImg->w; ++x, p += f.BytesPerPixel )
			if( DecodePixel( p, f.BytesPerPixel ) == iKey )
				EncodePixel( p, f.BytesPerPixel, 0 );
	}
}

// Fills pDst from the quadrilateral of pSrc whose corners fCoords lists as x, y pairs: top left,
// bottom left, bottom right, top right, in fractions of the source size. Channels are mixed in
// their raw range without rescaling, so both formats need equal colour widths, which the assert on
// bytes per pixel does not ensure.
void RageSurfaceUtils::BlitTransform( const RageSurface *pSrc, RageSurface *pDst, const float fCoords[8] )
{
	ASSERT( pSrc->format->BytesPerPixel == pDst->format->BytesPerPixel );
	const float fW = (float) pSrc->w, fH = (float) pSrc->h;
	const float TLx = fCoords[0] * fW, TLy = fCoords[1] * fH;
	const float BLx = fCoords[2] * fW, BLy = fCoords[3] * fH;
	const float BRx = fCoords[4] * fW, BRy = fCoords[5] * fH;
	const float TRx = fCoords[6] * fW, TRy = fCoords[7] * fH;
	const int iBpp = pDst->format->BytesPerPixel;

	for( int y = 0; y < pDst->h; ++y )
	{
		const float t = float( y ) / pDst->h;
		const float Lx = TLx + (BLx - TLx) * t, Ly = TLy + (BLy - TLy) * t;
		const float Rx = TRx + (BRx - TRx) * t, Ry = TRy + (BRy - TRy) * t;
		for( int x = 0; x < pDst->w; ++x )
		{
			const float s = float( x ) / pDst->w;
			const float Px = Lx + (Rx - Lx) * s, Py = Ly + (Ry - Ly) * s;

			// Pixel centres lie at .5: position 2.75 gives x0i 2 and fx 0.25, so pixel 2 weighs
			// 75% and pixel 3 weighs 25%.
			const int x0i = (int) (Px - 0.5f), y0i = (int) (Py - 0.5f);
			const float fx = Px - (x0i + 0.5f), fy = Py - (y0i + 0.5f);
			// Neighbours outside the source fall back to its edge pixels, as GetPixel checks no
			// coordinates.
			const int x0 = clamp( x0i, 0, pSrc->w - 1 ), x1 = clamp( x0i + 1, 0, pSrc->w - 1 );
			const int y0 = clamp( y0i, 0, pSrc->h - 1 ), y1 = clamp( y0i + 1, 0, pSrc->h - 1 );

			uint8_t c00[4], c01[4], c10[4], c11[4];
			GetPixel( pSrc, x0, y0, c00 );
			GetPixel( pSrc, x0, y1, c01 );
			GetPixel( pSrc, x1, y0, c10 );
			GetPixel( pSrc, x1, y1, c11 );

			uint8_t out[4];
			for( int c = 0; c < 4; ++c )
			{
				const float v = c00[c] * (1 - fx) * (1 - fy) + c01[c] * (1 - fx) * fy + c10[c] * fx * (1 - fy) + c11[c] * fx * fy;
				out[c] = (uint8_t) clamp( std::nearbyint( v ), 0.0f, 255.0f );
			}
			// The missing alpha was read as 0; the destination's largest alpha makes the pixel
			// opaque, and is 0 when it has no alpha either.
			if( pSrc->format->Amask == 0 )
				out[3] = (uint8_t) (pDst->format->Amask >> pDst->format->Ashift);
			EncodePixel( pDst->pixels + y * pDst->pitch + x * iBpp, iBpp, MakeRawPixel( pDst->format, out ) );
		}
	}
}

// Without PREFSMAN the limit is 67108864 pixels, as in 8192x8192; a preference below 1 counts as
// 1.
int64_t RageSurfaceUtils::GetMaxImagePixels()
{
	static const int64_t DEFAULT_MAX_PIXELS = 64 * 1024 * 1024;
	return PREFSMAN ? std::max( PREFSMAN->m_iMaxImagePixels.Get(), 1 ) : DEFAULT_MAX_PIXELS;
}

bool RageSurfaceUtils::DimensionsAcceptable( int64_t iWidth, int64_t iHeight, CStdString &sError )
{
	// The sides are checked before they are multiplied, which keeps the product within 64 bits.
	if( iWidth <= 0 || iHeight <= 0 || iWidth > MAX_SURFACE_DIMENSION || iHeight > MAX_SURFACE_DIMENSION )
	{
		sError = ssprintf( "unsupported image size %lldx%lld (at most %i on a side)", (long long) iWidth, (long long) iHeight, MAX_SURFACE_DIMENSION );
		return false;
	}
	const int64_t iMax = GetMaxImagePixels();
	if( iWidth * iHeight > iMax )
	{
		sError = ssprintf( "image size %lldx%lld is %lld pixels, more than the %lld allowed (\"MaxImagePixels\")",
			(long long) iWidth, (long long) iHeight, (long long) (iWidth * iHeight), (long long) iMax );
		return false;
	}
	return true;
}

// Refuses a size that promises more pixels than the data could encode. At 1 pixel per byte, 100
// bytes allow 1124 pixels: 32x32 passes and 40x40 fails. The product is not range-checked, so the
// sides should have passed DimensionsAcceptable.
bool RageSurfaceUtils::DataCanHold( int64_t iWidth, int64_t iHeight, int64_t iBytes, int64_t iMaxPixelsPerByte, CStdString &sError )
{
	// A size that is not known (negative) is not held against the file; a
	// little slack covers headers counted in iBytes.
	if( iBytes < 0 || iWidth * iHeight <= (iBytes + 1024) * iMaxPixelsPerByte )
		return true;
	sError = ssprintf( "pixel data larger than the file can hold (%lldx%lld from %lld bytes)",
		(long long) iWidth, (long long) iHeight, (long long) iBytes );
	return false;
}

namespace
{
// bOK latches: after one short write the later calls do nothing, so the caller can test it at the
// end.
void WriteLE32( RageFileBasic &f, uint32_t iVal, bool &bOK )
{
	const uint8_t buf[4] = { uint8_t( iVal ), uint8_t( iVal >> 8 ), uint8_t( iVal >> 16 ), uint8_t( iVal >> 24 ) };
	if( bOK && f.Write( buf, 4 ) != 4 )
		bOK = false;
}
}

// Writes eight little-endian words, for 8-bit images the palette count and entries, then the rows;
// LoadRawSurface reads the same order. A false return can leave a partial file behind.
bool RageSurfaceUtils::SaveRawSurface( const RageSurface *pImg, const CStdString &sPath )
{
	RageFile f;
	if( !f.Open( sPath, RageFile::WRITE ) )
		return false;

	// Every write is checked: a cache entry cut short by a full disk must not
	// be taken for a good one.
	bool bOK = true;
	const RageSurfaceFormat &fmt = *pImg->format;
	const uint32_t aHeader[8] = { uint32_t( pImg->w ), uint32_t( pImg->h ), uint32_t( pImg->pitch ),
		fmt.Mask[0], fmt.Mask[1], fmt.Mask[2], fmt.Mask[3], uint32_t( fmt.BitsPerPixel ) };
	for( uint32_t i: aHeader )
		WriteLE32( f, i, bOK );
	if( fmt.BitsPerPixel == 8 )
	{
		WriteLE32( f, fmt.palette->ncolors, bOK );
		const size_t iBytes = 4 * size_t( fmt.palette->ncolors );
		if( bOK && f.Write( fmt.palette->colors, iBytes ) != (int) iBytes )
			bOK = false;
	}
	const size_t iBytes = size_t( pImg->pitch ) * pImg->h;
	if( bOK && iBytes && f.Write( pImg->pixels, iBytes ) != (int) iBytes )
		bOK = false;
	// Buffered data may meet a full disk only when it is flushed.
	if( bOK && f.Flush() == -1 )
		bOK = false;
	f.Close();
	if( !bOK && LOG )
		LOG->Trace( "Error saving \"%s\": %s", sPath.c_str(), f.GetError().c_str() );
	return bOK;
}

// Returns a new surface that the caller owns, or null on any failure.
RageSurface *RageSurfaceUtils::LoadRawSurface( const CStdString &sPath )
{
	RageFile f;
	if( !f.Open( sPath, RageFile::READ ) )
		return nullptr;

	CStdString sError;
	// The header in one read: a copy is read for every song of a library.
	uint8_t aBytes[32] = {};
	ReadExact( f, aBytes, sizeof(aBytes), sError );
	int32_t aHeader[8];
	for( int i = 0; i < 8; ++i )
		aHeader[i] = (int32_t) LE32From( aBytes + 4 * i );
	const int32_t iWidth = aHeader[0], iHeight = aHeader[1], iPitch = aHeader[2], iBpp = aHeader[7];

	RageSurfacePalette palette;
	if( sError.empty() && iBpp == 8 )
	{
		palette.ncolors = (int32_t) ReadLE32( f, sError );
		// colors holds 256 entries, so the count is checked before it sizes the read.
		if( palette.ncolors < 0 || palette.ncolors > 256 )
			return nullptr;
		ReadExact( f, palette.colors, 4 * size_t( palette.ncolors ), sError );
	}
	if( !sError.empty() )
		return nullptr;

	// A damaged cache file must not make us allocate from garbage.
	if( (iBpp != 8 && iBpp != 16 && iBpp != 24 && iBpp != 32) || !DimensionsAcceptable( iWidth, iHeight, sError ) )
	{
		if( LOG )
			LOG->Trace( "Error loading \"%s\": bad header (%ibpp, %ix%i)", sPath.c_str(), iBpp, iWidth, iHeight );
		return nullptr;
	}
	// Nor hand the blitters a channel wider than their 8-bit tables.
	for( int c = 0; c < 4; ++c )
	{
		const uint32_t uMask = (uint32_t) aHeader[3 + c];
		if( !ChannelMaskFits( uMask ) )
		{
			if( LOG )
				LOG->Trace( "Error loading \"%s\": bad header (mask %08x is wider than 8 bits)", sPath.c_str(), uMask );
			return nullptr;
		}
	}

	RageSurface *pImg = CreateSurface( iWidth, iHeight, iBpp, aHeader[3], aHeader[4], aHeader[5], aHeader[6] );
	// CreateSurface never pads, so only unpadded files load: 10 pixels at 24 bits need pitch 30.
	// The match also guarantees that the read below fits the allocation.
	if( pImg->pitch != iPitch )
	{
		if( LOG )
			LOG->Trace( "Error loading \"%s\": expected pitch %i, got %i (%ibpp, %i width)", sPath.c_str(), iPitch, pImg->pitch, iBpp, iWidth );
		delete pImg;
		return nullptr;
	}
	ReadExact( f, pImg->pixels, size_t( iPitch ) * iHeight, sError );
	if( !sError.empty() )
	{
		delete pImg;
		return nullptr;
	}
	// The new surface has only a blank palette until the one read earlier replaces it, count
	// included.
	if( iBpp == 8 )
		*pImg->fmt.palette = palette;
	return pImg;
}
