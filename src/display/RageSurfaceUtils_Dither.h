#ifndef RAGE_SURFACE_UTILS_DITHER_H
#define RAGE_SURFACE_UTILS_DITHER_H

// Reducing channel depth without banding: the destination (same size, more
// than one byte per pixel) is filled from the source.

struct RageSurface;

namespace RageSurfaceUtils
{
	void OrderedDither( const RageSurface *pSrc, RageSurface *pDst );
	// The error of each pixel goes to the next one in its row.
	void ErrorDiffusionDither( const RageSurface *pSrc, RageSurface *pDst );
}

#endif
