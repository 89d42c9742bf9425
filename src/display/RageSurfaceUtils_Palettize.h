#ifndef RAGE_SURFACE_UTILS_PALETTIZE_H
#define RAGE_SURFACE_UTILS_PALETTIZE_H

// Quantising surfaces to 8-bit palettes.

struct RageSurface;

namespace RageSurfaceUtils
{
	// Replaces the surface by an 8-bit one of at most iColors colours
	// (median cut), optionally with Floyd-Steinberg dithering.
	void Palettize( RageSurface *&pImg, int iColors = 256, bool bDither = true );
	// A new 8-bit surface whose index holds iGrayBits of grey and
	// iAlphaBits of alpha; the source is unchanged.
	RageSurface *PalettizeToGrayscale( const RageSurface *pSrc, int iGrayBits, int iAlphaBits );
}

#endif
