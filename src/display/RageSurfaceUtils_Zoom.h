#ifndef RAGE_SURFACE_UTILS_ZOOM_H
#define RAGE_SURFACE_UTILS_ZOOM_H

// Linear-filtered scaling, in steps of at most a factor of two so that
// shrinking averages every source pixel.

struct RageSurface;

namespace RageSurfaceUtils
{
	// Replaces the surface by a 32-bit one of the size; a null surface or
	// one of that size already is left as it is.
	void Zoom( RageSurface *&pImg, int iWidth, int iHeight );
	// Both 32 bits per pixel; fills the destination at its own size.
	void ZoomSurface( const RageSurface *pSrc, RageSurface *pDst );
}

#endif
