#ifndef RAGE_SURFACE_UTILS_H
#define RAGE_SURFACE_UTILS_H

// Pixel access and whole-surface operations on RageSurface, and the raw
// surface files of the banner cache.  Operations taking a surface by
// reference replace it (deleting the old one).

#include "display/RageSurface.h"

namespace RageSurfaceUtils
{
	// Pixel values: the pixel's bytes read as a little-endian integer.
	uint32_t DecodePixel( const uint8_t *p, int iBytesPerPixel );
	void EncodePixel( uint8_t *p, int iBytesPerPixel, uint32_t iVal );

	// Each channel's bits unscaled; a paletted value gives its entry.
	void GetRawRGBA( uint32_t iVal, const RageSurfaceFormat *pFmt, uint8_t *v );
	// Scaled to 8 bits; a format without alpha gives alpha 255.
	void GetRGBA( uint32_t iVal, const RageSurface *pImg, uint8_t *v );
	void GetRGBA( const uint8_t *p, const RageSurface *pImg, uint8_t *v );
	uint32_t MakeRawPixel( const RageSurfaceFormat *pFmt, const uint8_t *v );
	uint32_t MakePixel( const RageSurfaceFormat *pFmt, const uint8_t *v );
	void GetBitsPerChannel( const RageSurfaceFormat *pFmt, uint32_t iBits[4] );
	// Raw channels of the pixel at (x, y).
	void GetPixel( const RageSurface *pImg, int x, int y, uint8_t *v );

	// False (and pOut null) when the surface already has that size and format.
	bool ConvertSurface( const RageSurface *pSrc, RageSurface *&pOut, int iWidth, int iHeight, int iBitsPerPixel, uint32_t iRmask, uint32_t iGmask, uint32_t iBmask, uint32_t iAmask );
	void ConvertSurface( RageSurface *&pImg, int iWidth, int iHeight, int iBitsPerPixel, uint32_t iRmask, uint32_t iGmask, uint32_t iBmask, uint32_t iAmask );

	// Copies the overlap, converting the format, then repeats the edge.
	void Blit( const RageSurface *pSrc, RageSurface *pDst );
	// Copies the last column and row of the width x height area into the
	// padding beyond it, so texture filtering samples the edge.
	void CorrectBorderPixels( RageSurface *pImg, int iWidth, int iHeight );
	void FlipVertically( RageSurface *pImg );

	enum
	{
		TRAIT_NO_TRANSPARENCY = 0x0001,   // every pixel opaque
		TRAIT_BOOL_TRANSPARENCY = 0x0002, // every pixel opaque or clear
	};
	int FindSurfaceTraits( const RageSurface *pImg );

	// Gives fully transparent pixels the colour of the opaque ones, so that
	// filtering does not bleed a stray colour in at the edges.
	void FixTransparentColor( RageSurface *pImg );
	// A magenta 8-bit surface for images that failed to load.
	RageSurface *MakePlaceholderSurface( int iWidth, int iHeight );
	// Makes (248,0,248) or (255,0,255) pixels transparent.
	void ApplyMagentaColorKey( RageSurface *&pImg );
	// Samples the source quadrilateral given by four corners (top-left,
	// bottom-left, bottom-right, top-right, in units of the source size)
	// bilinearly into the whole destination.
	void BlitTransform( const RageSurface *pSrc, RageSurface *pDst, const float fCoords[8] );

	// The banner cache's files: a header, the palette, the rows.
	bool SaveRawSurface( const RageSurface *pImg, const CStdString &sPath );
	RageSurface *LoadRawSurface( const CStdString &sPath );

	// The largest side the engine accepts from a file; bigger ones are
	// refused before anything is allocated.
	const int MAX_SURFACE_DIMENSION = 16384;
	// The decoded-size budget of every image reader, checked from the header
	// before pixel memory is allocated: a side of at most
	// MAX_SURFACE_DIMENSION, and at most GetMaxImagePixels() pixels.
	bool DimensionsAcceptable( int64_t iWidth, int64_t iHeight, CStdString &sError );
	// Whether a channel mask read from a file fits the surface model: its
	// bits span at most a byte (the blitters' tables have 256 entries).
	inline bool ChannelMaskFits( uint32_t iMask ) { return iMask == 0 || (iMask >> __builtin_ctz( iMask )) <= 0xFF; }
	// The preference "MaxImagePixels" (its default before the preferences
	// exist).
	int64_t GetMaxImagePixels();
	// Refuses a picture that the iBytes of data left in its file could not
	// hold even at its format's best compression, iMaxPixelsPerByte; a
	// negative iBytes (size unknown) passes.
	bool DataCanHold( int64_t iWidth, int64_t iHeight, int64_t iBytes, int64_t iMaxPixelsPerByte, CStdString &sError );
}

#endif
