/*
 * Checks how surfaces and pixel formats are set up from bit masks, how colours map to pixel
 * values, and what a copy shares with its source. Formats with masks are worked out by Setup,
 * while eight-bit surfaces carry a palette instead. The tests also fix who owns the pixels.
 */
#include "core/global.h"
#include "display/RageSurface.h"
#include <gtest/gtest.h>
#include <memory>

TEST( RageSurface, FormatSetupFromMasks )
{
	std::unique_ptr<RageSurface> p( CreateSurface( 3, 2, 24, 0xFF0000, 0xFF00, 0xFF, 0 ) );
	EXPECT_EQ( p->pitch, 9 );
	EXPECT_EQ( p->format, &p->fmt );
	EXPECT_EQ( p->fmt.BytesPerPixel, 3 );
	EXPECT_FALSE( p->fmt.palette );

	RageSurfaceFormat f;
	// Red's lowest bit is bit 10, so its shift is 10. Five bits lose 8 - 5 = 3, and the empty
	// alpha mask loses all 8.
	f.Setup( 16, 0x7C00, 0x3E0, 0x1F, 0 );
	EXPECT_EQ( f.Rshift, 10u );
	EXPECT_EQ( f.Shift[1], 5u );
	const uint8_t aLoss[4] = { 3, 3, 3, 8 };
	EXPECT_EQ( 0, memcmp( f.Loss, aLoss, 4 ) );
	uint8_t r, g, b;
	// Each channel is 31, shifted up by its loss: 31 << 3 = 248, with the low bits left at zero.
	f.GetRGB( 0x7FFF, &r, &g, &b );
	EXPECT_EQ( r, 248 );
	EXPECT_EQ( g, 248 );
	EXPECT_EQ( b, 248 );

	f.Setup( 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF );
	EXPECT_EQ( f.Rshift, 24u );
	EXPECT_EQ( f.Loss[0], 0 );

	// No alpha mask: the alpha bits are dropped.
	f.Setup( 32, 0xFF, 0xFF00, 0xFF0000, 0 );
	uint32_t iVal = 0;
	ASSERT_TRUE( f.MapRGBA( 1, 2, 3, 200, iVal ) );
	EXPECT_EQ( iVal, 0x030201u );
}

TEST( RageSurface, PalettedMapAndCopies )
{
	std::unique_ptr<RageSurface> p( CreateSurface( 4, 4, 8, 0, 0, 0, 0 ) );
	ASSERT_TRUE( p->fmt.palette );
	EXPECT_EQ( p->fmt.palette->ncolors, 256 );
	EXPECT_EQ( p->pitch, 4 );
	for( RageSurfaceColor &c: p->fmt.palette->colors )
		c = RageSurfaceColor( 0, 0, 0, 255 );
	// Two equal entries: the mapping must give the first, 7. A colour not in the palette fails
	// instead of giving the nearest.
	p->fmt.palette->colors[7] = RageSurfaceColor( 1, 2, 3, 4 );
	p->fmt.palette->colors[9] = RageSurfaceColor( 1, 2, 3, 4 );

	uint32_t iVal = 0;
	ASSERT_TRUE( p->fmt.MapRGBA( 1, 2, 3, 4, iVal ) );
	EXPECT_EQ( iVal, 7u );
	EXPECT_FALSE( p->fmt.MapRGBA( 9, 9, 9, 9, iVal ) );

	// A copied format owns its own palette; the masks alias their arrays.
	RageSurfaceFormat copy( p->fmt );
	copy.palette->colors[7].r = 99;
	EXPECT_EQ( p->fmt.palette->colors[7].r, 1 );
	copy.Setup( 16, 0x7C00, 0x3E0, 0x1F, 0 );
	// Gmask and Mask[1] are the same storage, so a write to one shows in the other.
	copy.Gmask = 0x3F0;
	EXPECT_EQ( copy.Mask[1], 0x3F0u );
	EXPECT_TRUE( copy.Equivalent( copy ) );
	EXPECT_FALSE( copy.Equivalent( p->fmt ) );

	memset( p->pixels, 5, 16 );
	RageSurface dup( *p );
	EXPECT_NE( dup.pixels, p->pixels );
	EXPECT_EQ( dup.pixels[15], 5 );
	// A copied pointer would still lead to the source's format, so the copy must point format at
	// its own member.
	EXPECT_EQ( dup.format, &dup.fmt );

	uint8_t buf[8] = {};
	// The surface borrows buf and must not free it. buf is declared first, so it outlives the
	// surface.
	std::unique_ptr<RageSurface> over( CreateSurfaceFrom( 2, 1, 32, 0xFF, 0xFF00, 0xFF0000, 0, buf, 8 ) );
	EXPECT_FALSE( over->bOwnsPixels );
	EXPECT_EQ( over->pixels, buf );
}
