#include "core/global.h"
#include "BannerTestSupport.h"
#include "ImageCompare.h"
#include "../actors/ActorGLTestSupport.h"
#include "widgets/ScrollingList.h"

namespace
{
// The banner fixture brings its own preferences.
struct BannerMaskGLTest: GLFixtureOn<BannerFixture, true> {};
}

// A mask opaque over its left half only: drawn first into depth alone, it
// keeps the banner out where it is opaque, so the banner's colour shows in
// the right half and the background in the left. The plain list, without a
// mask, shows the whole banner.
TEST_F( BannerMaskGLTest, MaskCutsTheBannerInHalf )
{
	ScreenDimensions::ReloadMetrics();
	ImageCompare::Image mask( 256, 80, 0x00000000 );
	mask.Fill( 0, 0, 128, 80, 0xFFFFFFFF );
	ASSERT_EQ( ImageCompare::SavePNG( m_Root.HostPath( Graphic( "ScreenSelectMusic banner mask" ) ), mask ), "" );
	WriteImage( "red.png", 256, 80, 0xFF0000 );

	for( int iKind: { ScrollingList::SPRITE_TYPE_CROPPEDSPRITE, ScrollingList::SPRITE_TYPE_SPRITE } )
	{
		SCOPED_TRACE( iKind == ScrollingList::SPRITE_TYPE_SPRITE ? "plain" : "cropped" );
		ScrollingList list;
		list.UseSpriteKind( iKind );
		list.Load( { "/red.png" } );
		list.SetNumberVisible( 1 );
		list.SetXY( 320, 240 );
		std::unique_ptr<RageSurface> pShot = Shoot( list );
		ASSERT_NE( pShot, nullptr );
		const uint32_t iLeft = iKind == ScrollingList::SPRITE_TYPE_SPRITE ? 0xFF0000 : 0;
		// The banner spans x 192 .. 448, y 200 .. 280.
		for( int y: { 205, 240, 275 } )
		{
			for( int x: { 196, 250, 316 } )
				EXPECT_EQ( PixelAt( pShot.get(), x, y ), iLeft ) << x << "," << y;
			for( int x: { 324, 390, 444 } )
				EXPECT_EQ( PixelAt( pShot.get(), x, y ), 0xFF0000u ) << x << "," << y;
		}
		EXPECT_EQ( PixelAt( pShot.get(), 100, 240 ), 0x000000u ) << "outside the banner";
	}
}
