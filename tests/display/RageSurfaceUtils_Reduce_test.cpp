// Dithering, palettes and zoom: the operations that shrink surfaces.
#include "core/global.h"
#include "display/RageSurfaceUtils_Dither.h"
#include "display/RageSurfaceUtils_Palettize.h"
#include "display/RageSurfaceUtils_Zoom.h"
#include "ImageTestUtil.h"
#include <map>
#include <memory>
#include <set>

using namespace RageSurfaceUtils;
using ImageTest::MakeRGBA;
typedef std::unique_ptr<RageSurface> SurfacePtr;

namespace
{
// Channel c of the 16-bit 4-4-4-4 pixel at (x, y).
int Channel4444( const RageSurface *p, int x, int y, int c )
{
	// GetPixel gives the stored channel value, not one scaled to 0-255, so a 4-bit channel reads
	// as 0 to 15.
	uint8_t v[4];
	GetPixel( p, x, y, v );
	return v[c];
}
}

TEST( Dither, FlatGreyTo4BitsAveragesTheSource )
{
	SurfacePtr grey( MakeRGBA( 16, 4, []( int, int ) { return RageSurfaceColor( 128, 128, 128, 255 ); } ) );
	// Method 0 is ordered dithering and method 1 error diffusion; both must meet the same
	// expectations.
	for( int iMethod = 0; iMethod < 2; ++iMethod )
	{
		SurfacePtr dst( CreateSurface( 16, 4, 16, 0xF000, 0x0F00, 0x00F0, 0x000F ) );
		if( iMethod == 0 )
			OrderedDither( grey.get(), dst.get() );
		else
			ErrorDiffusionDither( grey.get(), dst.get() );
		std::set<int> values;
		int iSum = 0;
		for( int x = 0; x < 16; ++x )
		{
			values.insert( Channel4444( dst.get(), x, 0, 0 ) );
			iSum += Channel4444( dst.get(), x, 0, 0 );
			EXPECT_EQ( Channel4444( dst.get(), x, 0, 3 ), 15 );
		}
		// Only the two levels on either side of 7.53 may appear. The tolerance of 0.1 on the mean
		// then lets 7 to 10 of the 16 pixels be 8, for means from 7.4375 to 7.625.
		EXPECT_EQ( values, (std::set<int>{ 7, 8 }) ) << iMethod;
		// 128/255 of 15 is 7.53: the row's mean must come out near it.
		EXPECT_NEAR( iSum / 16.0, 128 * 15 / 255.0, 0.1 ) << iMethod;
	}
}

// Full intensity is the destination's full value at every pixel, whatever
// the threshold or the carried error; black stays black.
TEST( Dither, FullIntensityGivesTheFullValue )
{
	struct Case { uint32_t masks[4]; int iMax; };
	// The second layout is 5-5-5-1, where a full colour channel is 31. Its alpha has a single bit,
	// and the loop below compares the three colour channels only.
	const Case aCases[] = {
		{ { 0xF000, 0x0F00, 0x00F0, 0x000F }, 15 },
		{ { 0xF800, 0x07C0, 0x003E, 0x0001 }, 31 },
	};
	for( uint8_t iLevel: { 255, 0 } )
	{
		SurfacePtr src( MakeRGBA( 8, 4, [iLevel]( int, int ) { return RageSurfaceColor( iLevel, iLevel, iLevel, 255 ); } ) );
		for( const Case &c: aCases )
			for( int iMethod = 0; iMethod < 2; ++iMethod )
			{
				SurfacePtr dst( CreateSurface( 8, 4, 16, c.masks[0], c.masks[1], c.masks[2], c.masks[3] ) );
				if( iMethod == 0 )
					OrderedDither( src.get(), dst.get() );
				else
					ErrorDiffusionDither( src.get(), dst.get() );
				for( int y = 0; y < 4; ++y )
					for( int x = 0; x < 8; ++x )
					{
						uint8_t v[4];
						// Reads the raw channels, since a value scaled to 0-255 could hide a pixel
						// that is one level short of the maximum.
						GetRawRGBA( DecodePixel( dst->pixels + y * dst->pitch + x * 2, 2 ), dst->format, v );
						for( int ch = 0; ch < 3; ++ch )
							EXPECT_EQ( v[ch], iLevel ? c.iMax : 0 ) << "max " << c.iMax << " method " << iMethod << " at " << x << "," << y;
					}
			}
	}
}

TEST( Dither, NoAlphaSourceGivesOpaque )
{
	SurfacePtr src( CreateSurface( 2, 1, 24, 0xFF, 0xFF00, 0xFF0000, 0 ) );
	memset( src->pixels, 255, 6 );
	SurfacePtr dst( CreateSurface( 2, 1, 16, 0xF000, 0x0F00, 0x00F0, 0x000F ) );
	OrderedDither( src.get(), dst.get() );
	// The low four bits are the destination's alpha mask, so 0xF means fully opaque.
	EXPECT_EQ( DecodePixel( dst->pixels, 2 ) & 0xF, 0xFu );
}

TEST( Palettize, FewColoursAreKeptExactly )
{
	// Ten distinct colours, two of them with alpha below 255, so alpha has to count as part of a
	// colour.
	static const RageSurfaceColor aColors[10] = {
		{ 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 }, { 10, 20, 30, 255 }, { 200, 200, 200, 255 },
		{ 0, 0, 0, 0 }, { 255, 255, 255, 255 }, { 1, 2, 3, 128 }, { 90, 90, 0, 255 }, { 33, 66, 99, 255 } };
	for( bool bDither: { false, true } )
	{
		// Stepping by 3 modulo 10 passes through all ten residues, so each row of 20 pixels holds
		// every colour twice.
		RageSurface *p = MakeRGBA( 20, 7, []( int x, int y ) { return aColors[(x * 3 + y) % 10]; } );
		const std::string sBefore = ImageTest::RGBABytes( p );
		Palettize( p, 256, bDither );
		// Ownership is taken only after Palettize has run, so the pointer held is the one p has
		// once the call is over.
		SurfacePtr hold( p );
		ASSERT_EQ( p->format->BytesPerPixel, 1 );
		EXPECT_EQ( p->fmt.palette->ncolors, 10 );
		std::set<std::string> entries;
		// Copies each entry as four bytes with an explicit length, because a colour may contain
		// zeros. Ten different strings mean that no palette slot is wasted on a duplicate.
		for( int i = 0; i < 10; ++i )
			entries.insert( std::string( (const char *) &p->fmt.palette->colors[i], 4 ) );
		EXPECT_EQ( entries.size(), 10u );
		// When every colour has its own entry there is no error to spread, so dithering must not
		// change a single byte.
		EXPECT_EQ( ImageTest::RGBABytes( p ), sBefore ) << "dither " << bDither;
	}
}

TEST( Palettize, OneColourIsTheWeightedAverage )
{
	// Three pixels of 0 and one of 200 in each channel.
	RageSurface *p = MakeRGBA( 4, 1, []( int x, int ) { return x == 3 ? RageSurfaceColor( 200, 200, 200, 255 ) : RageSurfaceColor( 0, 0, 0, 255 ); } );
	Palettize( p, 1, false );
	SurfacePtr hold( p );
	EXPECT_EQ( p->fmt.palette->ncolors, 1 );
	// Weighted by pixel count the average is (3 * 0 + 200) / 4 = 50; averaging the two distinct
	// colours would give 100.
	EXPECT_EQ( p->fmt.palette->colors[0], RageSurfaceColor( 50, 50, 50, 255 ) );
}

TEST( Palettize, ManyColoursStayCloseAndUseThePalette )
{
	// No two of the 65536 pixels share a colour, since x and y are themselves the red and green
	// values. The palette therefore has to merge colours heavily.
	RageSurface *p = MakeRGBA( 256, 256, []( int x, int y ) { return RageSurfaceColor( uint8_t( x ), uint8_t( y ), uint8_t( x ^ y ), 255 ); } );
	const std::string sBefore = ImageTest::RGBABytes( p );
	Palettize( p, 64, true );
	SurfacePtr hold( p );
	EXPECT_EQ( p->fmt.palette->ncolors, 64 );
	const std::string sAfter = ImageTest::RGBABytes( p );
	double fError = 0;
	for( size_t i = 0; i < sBefore.size(); ++i )
		fError += abs( (uint8_t) sBefore[i] - (uint8_t) sAfter[i] );
	// The limit applies to the mean absolute difference per byte, so single pixels may be further
	// off.
	EXPECT_LT( fError / sBefore.size(), 24.0 );
	// Every index must name one of the 64 valid entries. The loop treats the pixels as one run,
	// which relies on the pitch being equal to the width.
	for( int i = 0; i < p->w * p->h; ++i )
		ASSERT_LT( p->pixels[i], 64 );
}

TEST( PalettizeToGrayscale, GreyAndAlphaBits )
{
	SurfacePtr src( MakeRGBA( 3, 1, []( int x, int ) {
		static const RageSurfaceColor c[3] = { { 10, 20, 31, 255 }, { 255, 255, 255, 0 }, { 90, 90, 90, 0x37 } };
		return c[x]; } ) );

	SurfacePtr g8( PalettizeToGrayscale( src.get(), 8, 0 ) );
	EXPECT_EQ( g8->fmt.palette->colors[77], RageSurfaceColor( 77, 77, 77, 255 ) );
	// Grey is the plain mean of the three channels with integer division, 61 / 3 = 20, and with 8
	// grey bits it is used directly as the palette index.
	EXPECT_EQ( g8->pixels[0], (10 + 20 + 31) / 3 );
	EXPECT_EQ( g8->pixels[1], 255 );

	SurfacePtr a4( PalettizeToGrayscale( src.get(), 0, 4 ) );
	// With alpha bits only, every entry is white and the index sets the alpha: 15 gives 255 and 1
	// gives 255 / 15 = 17. A pixel keeps the top four bits of its alpha, so 0x37 becomes index 3.
	EXPECT_EQ( a4->fmt.palette->colors[15], RageSurfaceColor( 255, 255, 255, 255 ) );
	EXPECT_EQ( a4->fmt.palette->colors[1], RageSurfaceColor( 255, 255, 255, 17 ) );
	EXPECT_EQ( a4->pixels[2], 0x37 >> 4 );

	SurfacePtr none( PalettizeToGrayscale( src.get(), 0, 0 ) );
	// With no bits at all one opaque white entry remains. OR-ing the pixels gives 0 only if each
	// of them is 0.
	EXPECT_EQ( none->fmt.palette->colors[0], RageSurfaceColor( 255, 255, 255, 255 ) );
	EXPECT_EQ( none->pixels[0] | none->pixels[1] | none->pixels[2], 0 );

	// A source without alpha cannot give alpha bits.
	SurfacePtr rgb( CreateSurface( 1, 1, 24, 0xFF, 0xFF00, 0xFF0000, 0 ) );
	memset( rgb->pixels, 200, 3 );
	SurfacePtr g( PalettizeToGrayscale( rgb.get(), 4, 4 ) );
	// The alpha bits asked for are dropped, not filled in, so the index is the grey value alone:
	// 200 >> 4 = 12.
	EXPECT_EQ( g->pixels[0], 200 >> 4 );
}

TEST( Zoom, SampleWeights )
{
	SurfacePtr row( MakeRGBA( 4, 1, []( int x, int ) { static const uint8_t v[4] = { 0, 100, 200, 250 }; return RageSurfaceColor( v[x], 0, 0, 255 ); } ) );
	SurfacePtr half( CreateSurface( 2, 1, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 ) );
	ZoomSurface( row.get(), half.get() );
	// Halving averages pairs: (0 + 100) / 2 = 50 and (200 + 250) / 2 = 225. Byte 4 is the red of
	// the second pixel.
	EXPECT_EQ( half->pixels[0], 50 );
	EXPECT_EQ( half->pixels[4], 225 );

	SurfacePtr two( MakeRGBA( 2, 1, []( int x, int ) { return RageSurfaceColor( x ? 90 : 0, 0, 0, 255 ); } ) );
	SurfacePtr four( CreateSurface( 4, 1, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 ) );
	ZoomSurface( two.get(), four.get() );
	// Enlarging lines up the end pixels, so destination x reads source position x / 3 and the
	// steps between 0 and 90 are even.
	const int aExpect[4] = { 0, 30, 60, 90 };
	for( int x = 0; x < 4; ++x )
		EXPECT_EQ( four->pixels[x * 4], aExpect[x] ) << x;
}

TEST( Zoom, StepsOfAtMostTwo )
{
	// Watch the steps through the sizes of the surfaces the zoom makes: a
	// 1000-wide image shrinks through 500, 250 and 125 to 100.
	RageSurface *p = MakeRGBA( 1000, 10, []( int x, int ) { return RageSurfaceColor( uint8_t( x ), 0, 0, 255 ); } );
	std::vector<int> widths;
	for( int iTarget: { 500, 250, 125, 100 } )
	{
		RageSurface *pStep = new RageSurface( *p );
		Zoom( pStep, 100, 10 );
		// Each entry is a final width. The copies start from 1000, 500, 250 and 125, because p
		// itself shrinks by one step per pass, and each must end at 100.
		widths.push_back( pStep->w );
		delete pStep;
		Zoom( p, iTarget, 10 );
		EXPECT_EQ( p->w, iTarget );
	}
	delete p;
	EXPECT_EQ( widths, (std::vector<int>{ 100, 100, 100, 100 }) );

	// A 16-bit surface comes back as 32 bits; the same size is left alone.
	RageSurface *p16 = CreateSurface( 4, 4, 16, 0x7C00, 0x3E0, 0x1F, 0 );
	memset( p16->pixels, 0, p16->pitch * 4 );
	Zoom( p16, 4, 4 );
	EXPECT_EQ( p16->format->BytesPerPixel, 2 );
	Zoom( p16, 6, 4 );
	EXPECT_EQ( p16->format->BytesPerPixel, 4 );
	EXPECT_EQ( p16->w, 6 );
	delete p16;

	RageSurface *pNull = nullptr;
	// A null surface is accepted and the pointer stays null.
	Zoom( pNull, 5, 5 );
	EXPECT_EQ( pNull, nullptr );
}
