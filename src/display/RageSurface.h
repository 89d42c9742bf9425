#ifndef RAGE_SURFACE_H
#define RAGE_SURFACE_H

// The engine's in-memory image: packed pixels described by masks and shifts,
// with a 256-entry palette for 8-bit surfaces.

#include "core/global.h"
#include <memory>

struct RageSurfaceColor
{
	RageSurfaceColor() = default;
	RageSurfaceColor( uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ ): r( r_ ), g( g_ ), b( b_ ), a( a_ ) {}
	bool operator==( const RageSurfaceColor &o ) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
	bool operator!=( const RageSurfaceColor &o ) const { return !operator==( o ); }

	uint8_t r = 0, g = 0, b = 0, a = 0;
};

// 1028 bytes: the raw cache and the readers copy it as one block.
struct RageSurfacePalette
{
	// The first of the ncolors entries equal to the colour, or -1.
	int32_t FindColor( const RageSurfaceColor &color ) const;

	RageSurfaceColor colors[256];
	int32_t ncolors = 256;
};

struct RageSurfaceFormat
{
	RageSurfaceFormat();
	RageSurfaceFormat( const RageSurfaceFormat &cpy );
	RageSurfaceFormat &operator=( const RageSurfaceFormat &cpy );

	// A palette exactly for one byte per pixel.
	void Setup( int iBitsPerPixel, uint32_t iRmask, uint32_t iGmask, uint32_t iBmask, uint32_t iAmask );

	// Red, green and blue of a pixel value; alpha is not returned.
	void GetRGB( uint32_t iVal, uint8_t *pR, uint8_t *pG, uint8_t *pB ) const;
	// False when a paletted format lacks the exact colour.
	bool MapRGBA( uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint32_t &iVal ) const;
	// Same bytes per pixel and masks; palettes are not compared.
	bool Equivalent( const RageSurfaceFormat &other ) const;

	int32_t BytesPerPixel = 0;
	int32_t BitsPerPixel = 0;
	uint32_t Mask[4] = {};
	uint32_t Shift[4] = {};
	uint8_t Loss[4] = {};
	uint32_t &Rmask = Mask[0], &Gmask = Mask[1], &Bmask = Mask[2], &Amask = Mask[3];
	uint32_t &Rshift = Shift[0], &Gshift = Shift[1], &Bshift = Shift[2], &Ashift = Shift[3];
	std::unique_ptr<RageSurfacePalette> palette;
};

struct RageSurface
{
	RageSurface();
	// Copies the pixels, which the copy then owns.
	RageSurface( const RageSurface &cpy );
	RageSurface &operator=( const RageSurface & ) = delete;
	~RageSurface();

	RageSurfaceFormat *format; // always &fmt
	RageSurfaceFormat fmt;
	uint8_t *pixels = nullptr;
	bool bOwnsPixels = true;
	int32_t w = 0, h = 0;
	int32_t pitch = 0;
};

// Rows are not padded: pitch = width x bits / 8.  The pixels are not cleared.
RageSurface *CreateSurface( int iWidth, int iHeight, int iBitsPerPixel, uint32_t iRmask, uint32_t iGmask, uint32_t iBmask, uint32_t iAmask );
// Over the caller's buffer (may be null for a surface that only describes a
// size and format); the surface does not free it.
RageSurface *CreateSurfaceFrom( int iWidth, int iHeight, int iBitsPerPixel, uint32_t iRmask, uint32_t iGmask, uint32_t iBmask, uint32_t iAmask, uint8_t *pPixels, int iPitch );

#endif
