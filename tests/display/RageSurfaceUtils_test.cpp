/*
 * Checks the basic surface operations on tiny images whose results can be worked out by hand:
 * packing pixels, converting formats, handling transparency, flipping, transforming and storing
 * raw files. Pixels are written by EncodePixel, MakeRGBA or directly into the buffer, and most
 * results are read back as packed values through PixelValue. In the 32-bit layout used here red is
 * the lowest byte, so an expected word reads alpha, blue, green, red from the left. A SurfacePtr
 * owns each surface, except around calls that may replace it through its pointer; there ownership
 * is released first or taken only afterwards.
 */
#include "core/global.h"
#include "display/RageSurfaceUtils.h"
#include "ImageTestUtil.h"
#include <memory>

using namespace RageSurfaceUtils;
using ImageTest::MakeRGBA;
typedef std::unique_ptr<RageSurface> SurfacePtr;

namespace
{
// Returns the packed value without any scaling. Rows are found through the pitch, which may be
// larger than the width times the pixel size.
uint32_t PixelValue( const RageSurface *p, int x, int y )
{
	return DecodePixel( p->pixels + y * p->pitch + x * p->format->BytesPerPixel, p->format->BytesPerPixel );
}
}

TEST( RageSurfaceUtils, PixelCodecs )
{
	const uint8_t b[4] = { 0x01, 0x02, 0x03, 0x04 };
	// The first byte is the least significant at every pixel size.
	EXPECT_EQ( DecodePixel( b, 1 ), 0x01u );
	EXPECT_EQ( DecodePixel( b, 2 ), 0x0201u );
	EXPECT_EQ( DecodePixel( b, 3 ), 0x030201u );
	EXPECT_EQ( DecodePixel( b, 4 ), 0x04030201u );
	// The fourth byte is a guard: a three-byte write must leave 0xEE alone and drop the 0x11 at
	// the top of the value.
	uint8_t out[4] = { 0, 0, 0, 0xEE };
	EncodePixel( out, 3, 0x11223344 );
	EXPECT_EQ( out[0], 0x44 );
	EXPECT_EQ( out[2], 0x22 );
	EXPECT_EQ( out[3], 0xEE );

	RageSurfaceFormat f;
	f.Setup( 16, 0x7C00, 0x3E0, 0x1F, 0 );
	const uint8_t full[4] = { 255, 128, 8, 255 };
	const uint32_t iVal = MakePixel( &f, full );
	// Each 8-bit channel keeps its top five bits: 255 gives 31, 128 gives 16 and 8 gives 1. Alpha
	// has no mask here and adds nothing.
	EXPECT_EQ( iVal, (31u << 10) | (16u << 5) | 1u );
	uint8_t raw[4];
	GetRawRGBA( iVal, &f, raw );
	EXPECT_EQ( raw[0], 31 );
	EXPECT_EQ( raw[1], 16 );
	EXPECT_EQ( MakeRawPixel( &f, raw ), iVal );
	uint32_t bits[4];
	GetBitsPerChannel( &f, bits );
	EXPECT_EQ( bits[0], 5u );
	EXPECT_EQ( bits[3], 0u );

	// Without alpha bits, scaled reads are opaque.
	SurfacePtr p( CreateSurface( 1, 1, 16, 0x7C00, 0x3E0, 0x1F, 0 ) );
	uint8_t v[4];
	GetRGBA( 0x7FFF, p.get(), v );
	// GetRGBA scales by shifting only, 31 << 3 = 248, so a full channel does not reach 255 here,
	// unlike in the blit test below.
	EXPECT_EQ( v[0], 248 );
	EXPECT_EQ( v[3], 255 );
}

TEST( RageSurfaceUtils, BlitConvertsChannelRanges )
{
	SurfacePtr p555( CreateSurface( 2, 1, 16, 0x7C00, 0x3E0, 0x1F, 0 ) );
	EncodePixel( p555->pixels, 2, (31 << 10) | (16 << 5) | 0 );
	EncodePixel( p555->pixels + 2, 2, 0 );

	RageSurface *p32 = nullptr;
	ASSERT_TRUE( ConvertSurface( p555.get(), p32, 2, 1, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 ) );
	SurfacePtr hold( p32 );
	// Blit scales by range and rounds down: 16 * 255 / 31 = 131.6, which becomes 131 or 0x83. A
	// source without alpha comes out opaque.
	EXPECT_EQ( PixelValue( p32, 0, 0 ), 0xFF0083FFu ); // 31 -> 255, 16 -> 131, alpha opaque
	EXPECT_EQ( PixelValue( p32, 1, 0 ), 0xFF000000u );

	SurfacePtr back( CreateSurface( 2, 1, 16, 0x7C00, 0x3E0, 0x1F, 0 ) );
	Blit( p32, back.get() );
	// Going back loses nothing: 131 falls on level 16 again and 255 on level 31.
	EXPECT_EQ( PixelValue( back.get(), 0, 0 ), (31u << 10) | (16u << 5) );

	// No conversion needed: nothing made.
	RageSurface *pSame = p32;
	// A false result means that size and format already match. The output pointer is cleared even
	// though it pointed to the source, so a caller must test the result and go on using the
	// source.
	EXPECT_FALSE( ConvertSurface( p32, pSame, 2, 1, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 ) );
	EXPECT_EQ( pSame, nullptr );

	// A paletted source maps through its palette.
	SurfacePtr pal( CreateSurface( 1, 1, 8, 0, 0, 0, 0 ) );
	pal->fmt.palette->colors[3] = RageSurfaceColor( 10, 20, 30, 40 );
	pal->pixels[0] = 3;
	SurfacePtr out( CreateSurface( 1, 1, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 ) );
	Blit( pal.get(), out.get() );
	// The palette entry's alpha travels with its colour: 40, 30, 20, 10 are 0x28, 0x1E, 0x14,
	// 0x0A.
	EXPECT_EQ( PixelValue( out.get(), 0, 0 ), 0x281E140Au );
}

TEST( RageSurfaceUtils, BlitRepeatsEdgeIntoPadding )
{
	SurfacePtr src( MakeRGBA( 3, 3, []( int x, int y ) { return RageSurfaceColor( uint8_t( x ), uint8_t( y ), 0, 255 ); } ) );
	RageSurface *pImg = src.release();
	// This form replaces the surface through the pointer, which is why src gave up ownership
	// first. The image is not stretched to the larger size: it keeps its place at the top left,
	// and the added column and row repeat their neighbours.
	ConvertSurface( pImg, 4, 4, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 );
	SurfacePtr hold( pImg );
	ASSERT_EQ( pImg->w, 4 );
	for( int y = 0; y < 3; ++y )
		EXPECT_EQ( PixelValue( pImg, 3, y ), PixelValue( pImg, 2, y ) ) << y;
	for( int x = 0; x < 3; ++x )
		EXPECT_EQ( PixelValue( pImg, x, 3 ), PixelValue( pImg, x, 2 ) ) << x;
}

TEST( RageSurfaceUtils, TraitsAndTransparentColor )
{
	// Only the top left pixel uses a1. Alphas of just 0 and 255 count as boolean transparency,
	// while a value in between, such as 128, leaves no trait set.
	const struct { uint8_t a1, a2; int traits; } cases[] = {
		{ 255, 255, TRAIT_NO_TRANSPARENCY },
		{ 0, 255, TRAIT_BOOL_TRANSPARENCY },
		{ 0, 128, 0 },
	};
	for( const auto &c: cases )
	{
		SurfacePtr p( MakeRGBA( 2, 2, [&]( int x, int y ) { return RageSurfaceColor( 9, 9, 9, x == 0 && y == 0 ? c.a1 : c.a2 ); } ) );
		EXPECT_EQ( FindSurfaceTraits( p.get() ), c.traits ) << int( c.a1 ) << "," << int( c.a2 );
	}
	SurfacePtr rgb( CreateSurface( 1, 1, 24, 0xFF, 0xFF00, 0xFF0000, 0 ) );
	EXPECT_EQ( FindSurfaceTraits( rgb.get() ), TRAIT_NO_TRANSPARENCY );

	// Transparent pixels take the colour of the opaque ones when both scans
	// agree, black otherwise.
	SurfacePtr p( MakeRGBA( 3, 1, []( int x, int ) { return x == 1 ? RageSurfaceColor( 50, 60, 70, 255 ) : RageSurfaceColor( 1, 2, 3, 0 ); } ) );
	FixTransparentColor( p.get() );
	// The colour 50, 60, 70 is copied as 0x32, 0x3C, 0x46 and the alpha stays 0, so the pixel is
	// still invisible.
	EXPECT_EQ( PixelValue( p.get(), 0, 0 ), 0x00463C32u );
	// The opaque pixels on either side have red 0 and 2, so there is no agreed colour and the
	// transparent one turns black.
	SurfacePtr two( MakeRGBA( 3, 1, []( int x, int ) { return x == 1 ? RageSurfaceColor( 1, 2, 3, 0 ) : RageSurfaceColor( uint8_t( x ), 0, 0, 255 ); } ) );
	FixTransparentColor( two.get() );
	EXPECT_EQ( PixelValue( two.get(), 1, 0 ), 0u );
}

TEST( RageSurfaceUtils, MagentaColorKey )
{
	// (255,0,255) keyed unless an edge row holds (248,0,248).
	SurfacePtr src( CreateSurface( 2, 3, 24, 0xFF, 0xFF00, 0xFF0000, 0 ) );
	const uint32_t kMagenta = 0xFF00FF, kDark = 0xF800F8, kGrey = 0x808080;
	// Six pixels in three rows of two. Both cases have the same middle row with both magentas;
	// only the second also has the dark one in the top row, which makes it the key. In the first
	// case the dark pixel is not in an edge row and does not count.
	const uint32_t aPixels[2][6] = {
		{ kGrey, kGrey, kMagenta, kDark, kGrey, kGrey },
		{ kDark, kGrey, kMagenta, kDark, kGrey, kGrey },
	};
	for( int iCase = 0; iCase < 2; ++iCase )
	{
		RageSurface *p = new RageSurface( *src );
		for( int i = 0; i < 6; ++i )
			EncodePixel( p->pixels + (i / 2) * p->pitch + (i % 2) * 3, 3, aPixels[iCase][i] );
		ApplyMagentaColorKey( p );
		SurfacePtr hold( p );
		// A 24-bit image has nowhere to store transparency, so applying the key turns it into a
		// 32-bit one.
		ASSERT_EQ( p->format->BytesPerPixel, 4 );
		const bool bDarkKey = iCase == 1;
		EXPECT_EQ( PixelValue( p, 0, 1 ) == 0, !bDarkKey ) << iCase;
		EXPECT_EQ( PixelValue( p, 1, 1 ) == 0, bDarkKey ) << iCase;
		EXPECT_NE( PixelValue( p, 1, 0 ), 0u );
	}

	SurfacePtr pal( MakePlaceholderSurface( 2, 2 ) );
	// Green 16 keeps the placeholder's colour from matching the key, so its alpha is still 255 at
	// the end. In a paletted image the key changes the alpha of the matching palette entry.
	EXPECT_EQ( pal->fmt.palette->colors[0], RageSurfaceColor( 255, 16, 255, 255 ) );
	EXPECT_EQ( pal->pixels[3], 0 );
	pal->fmt.palette->colors[1] = RageSurfaceColor( 255, 0, 255, 255 );
	RageSurface *p = pal.release();
	ApplyMagentaColorKey( p );
	pal.reset( p );
	EXPECT_EQ( p->fmt.palette->colors[1].a, 0 );
	EXPECT_EQ( p->fmt.palette->colors[0].a, 255 );
}

TEST( RageSurfaceUtils, FlipAndBlitTransform )
{
	SurfacePtr p( MakeRGBA( 2, 3, []( int x, int y ) { return RageSurfaceColor( uint8_t( x * 100 ), uint8_t( y * 100 ), 0, 255 ); } ) );
	SurfacePtr flipped( new RageSurface( *p ) );
	FlipVertically( flipped.get() );
	for( int y = 0; y < 3; ++y )
		EXPECT_EQ( PixelValue( flipped.get(), 1, y ), PixelValue( p.get(), 1, 2 - y ) );

	// Samples fall on pixel corners: column 1 of an unrotated copy blends
	// source columns 0 and 1 evenly.
	SurfacePtr dst( CreateSurface( 2, 3, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 ) );
	// Four x,y pairs in fractions of the source, for the destination's top left, bottom left,
	// bottom right and top right corners.
	const float fIdentity[8] = { 0, 0, 0, 1, 1, 1, 1, 0 };
	BlitTransform( p.get(), dst.get(), fIdentity );
	EXPECT_EQ( dst->pixels[1 * 4], 50 );

	// Turned half a turn: the corners swap.
	const float fRotated[8] = { 1, 1, 1, 0, 0, 0, 0, 1 };
	BlitTransform( p.get(), dst.get(), fRotated );
	EXPECT_EQ( PixelValue( dst.get(), 0, 0 ), PixelValue( p.get(), 1, 2 ) );

	// A source without alpha gives the destination's full alpha.
	SurfacePtr rgb( CreateSurface( 2, 2, 32, 0xFF, 0xFF00, 0xFF0000, 0 ) );
	// The fill also puts 0x40 in the fourth byte, which no mask covers. It must not be taken for
	// alpha, and the even colour keeps blending from changing the result.
	memset( rgb->pixels, 0x40, rgb->pitch * 2 );
	SurfacePtr out( CreateSurface( 2, 2, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 ) );
	BlitTransform( rgb.get(), out.get(), fIdentity );
	EXPECT_EQ( PixelValue( out.get(), 1, 1 ), 0xFF404040u );
}

TEST( RageSurfaceUtils, RawSurfaceRoundTripAndDamage )
{
	TestDir dir;
	SurfacePtr pal( CreateSurface( 3, 2, 8, 0, 0, 0, 0 ) );
	pal->fmt.palette->ncolors = 5;
	for( int i = 0; i < 5; ++i )
		pal->fmt.palette->colors[i] = RageSurfaceColor( uint8_t( i ), uint8_t( i * 2 ), uint8_t( i * 3 ), 255 );
	for( int i = 0; i < 6; ++i )
		pal->pixels[i] = uint8_t( i % 5 );
	SurfacePtr rgb( MakeRGBA( 3, 2, []( int x, int y ) { return RageSurfaceColor( uint8_t( x ), uint8_t( y ), 7, 200 ); } ) );

	for( const RageSurface *pImg: { pal.get(), rgb.get() } )
	{
		ASSERT_TRUE( SaveRawSurface( pImg, dir.VPath( "raw" ) ) );
		FILEMAN->FlushDirCache();
		SurfacePtr back( LoadRawSurface( dir.VPath( "raw" ) ) );
		ASSERT_TRUE( back );
		EXPECT_EQ( back->w, pImg->w );
		EXPECT_EQ( back->h, pImg->h );
		EXPECT_TRUE( back->format->Equivalent( *pImg->format ) );
		// Comparing whole rows works only if the reloaded surface has the same pitch as the saved
		// one.
		EXPECT_EQ( 0, memcmp( back->pixels, pImg->pixels, pImg->pitch * pImg->h ) );
		if( pImg->format->BytesPerPixel == 1 )
		{
			EXPECT_EQ( back->fmt.palette->ncolors, 5 );
			EXPECT_EQ( 0, memcmp( back->fmt.palette->colors, pImg->fmt.palette->colors, 5 * 4 ) );
		}
	}

	// A wrong pitch, a short file, a bad colour count and a garbage size are
	// all refused.
	const std::string sGood = dir.ReadFile( "raw" );
	std::string sBadPitch = sGood;
	// The header is a row of 32-bit integers, so byte 8 is the low byte of the third, the pitch.
	// sGood holds the RGBA image saved last, whose pitch is 3 * 4 = 12.
	sBadPitch[8] = 11;
	std::string sBadCount = dir.ReadFile( "raw" );
	// Builds a header in the order width, height, pitch, four channel masks and bits per pixel.
	const auto Header = []( int32_t w, int32_t h, int32_t pitch, int32_t bpp ) {
		const int32_t v[8] = { w, h, pitch, 0xFF, 0xFF00, 0xFF0000, 0, bpp };
		return std::string( (const char *) v, sizeof(v) );
	};
	// The colour count in the third case is 0x0101 = 257, one more than a palette holds. The last
	// two have a negative width and a depth of 7 bits.
	const std::string aBad[] = {
		sBadPitch,
		sGood.substr( 0, sGood.size() - 1 ),
		Header( 1, 1, 1, 8 ) + std::string( "\x01\x01\x00\x00", 4 ),
		Header( -5, 1000000, 0, 24 ),
		Header( 1, 1, 3, 7 ) + "abc",
	};
	for( const std::string &sBad: aBad )
	{
		dir.WriteFile( "bad", sBad );
		EXPECT_EQ( LoadRawSurface( dir.VPath( "bad" ) ), nullptr );
	}
	EXPECT_EQ( LoadRawSurface( dir.VPath( "missing" ) ), nullptr );
}
