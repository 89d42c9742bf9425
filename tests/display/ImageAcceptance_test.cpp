// What the other image tests leave out: a GIF whose code table loops, and
// the steps a large shrink takes.
#include "core/global.h"
#include "display/RageSurface_Load.h"
#include "display/RageSurface_Load_GIF.h"
#include "display/RageSurfaceUtils_Zoom.h"
#include "ImageFixtures.h"
#include "ImageTestUtil.h"
#include <memory>

using namespace ImageFixtures;

TEST( LoadGIF, ACodeChainThatNeverEndsIsRefused )
{
	// Minimum code size 2 (clear 4, end 5). Clear, literal 1, then code 7
	// three times: the first two 7s lie beyond the table and so define
	// entry 7 as "entry 7 plus a value"; the third one walks that loop.
	GIFImage loop;
	loop.iWidth = 64; loop.iHeight = 64;
	loop.sData = std::string( "\x02\x02\xCC\x7F\x00", 5 );
	TestDir dir;
	dir.WriteFile( "loop.gif", MakeGIF( { loop } ) );

	RageSurface *pImg = nullptr;
	CStdString sError;
	EXPECT_EQ( LoadGIF( dir.VPath( "loop.gif" ), pImg, false, sError ), LOAD_FAILED );
	EXPECT_EQ( pImg, nullptr );
	EXPECT_EQ( sError, "corrupt LZW data: a code chain overflows the decoder's stack" );
	// A damaged GIF ends the search with its own reason.
	EXPECT_EQ( LoadSurface( dir.VPath( "loop.gif" ), sError ), nullptr );
	EXPECT_EQ( sError, "corrupt LZW data: a code chain overflows the decoder's stack" );
}

TEST( Zoom, AThousandPixelsShrinkToAHundredByHalvingFirst )
{
	// Noise, so that every way of resampling it gives other pixels.
	const auto Noise = []( int x, int y ) {
		const uint32_t h = (x * 2654435761u) ^ (y * 40503u);
		return RageSurfaceColor( uint8_t( h >> 3 ), uint8_t( h >> 11 ), uint8_t( h >> 19 ), 255 );
	};
	std::unique_ptr<RageSurface> pSource( ImageTest::MakeRGBA( 1000, 4, Noise ) );

	// The same shrink made by hand: 1000, 500, 250, 125, 100.
	std::unique_ptr<RageSurface> pByHand( new RageSurface( *pSource ) );
	for( int iWidth: { 500, 250, 125, 100 } )
	{
		const RageSurfaceFormat &f = *pByHand->format;
		std::unique_ptr<RageSurface> pStep( CreateSurface( iWidth, 4, 32, f.Mask[0], f.Mask[1], f.Mask[2], f.Mask[3] ) );
		RageSurfaceUtils::ZoomSurface( pByHand.get(), pStep.get() );
		pByHand = std::move( pStep );
	}
	std::unique_ptr<RageSurface> pDirect( CreateSurface( 100, 4, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000 ) );
	RageSurfaceUtils::ZoomSurface( pSource.get(), pDirect.get() );

	RageSurface *pZoomed = new RageSurface( *pSource );
	RageSurfaceUtils::Zoom( pZoomed, 100, 4 );
	std::unique_ptr<RageSurface> hold( pZoomed );
	EXPECT_EQ( ImageTest::RGBABytes( pZoomed ), ImageTest::RGBABytes( pByHand.get() ) );
	EXPECT_NE( ImageTest::RGBABytes( pZoomed ), ImageTest::RGBABytes( pDirect.get() ) );
}
