// Actor files and sprites drawn by the OpenGL renderer, read back as pixels.
#include "core/global.h"
#include "ActorGLTestSupport.h"

namespace
{
struct SpriteGLTest: ActorGLFixture {};
}

TEST_F( SpriteGLTest, BrokenFileShowsAMagentaPlaceholderAtTheCentre )
{
	// The tag is never closed, so parsing fails and the maker returns a placeholder actor instead
	// of null.
	auto p = MakeXml( "broken.xml", "<Actor" );
	ASSERT_TRUE( IsVisiblePlaceholder( p.get() ) );
	auto pShot = Shoot( *p );
	ASSERT_EQ( pShot->w, 640 );
	EXPECT_EQ( PixelAt( pShot.get(), 320, 240 ), 0xFF00FFu );
	// The placeholder reaches 32 pixels from the centre: 28 is still inside, 40 is outside.
	EXPECT_EQ( PixelAt( pShot.get(), 320 + 28, 240 - 28 ), 0xFF00FFu );
	EXPECT_EQ( PixelAt( pShot.get(), 320 + 40, 240 ), 0x000000u ) << "64 wide, no more";
}

TEST_F( SpriteGLTest, FourColourSpriteShowsEachColourInItsQuarter )
{
	// In the order top left, top right, bottom left, bottom right.
	const uint32_t aQuarters[4] = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF };
	WriteImage( "four.png", 64, 64, 0, aQuarters );
	auto p = MakeXml( "four.xml", "<Sprite Texture='four.png' InitCommand='x,320;y,240'/>" );
	auto pShot = Shoot( *p );
	// 16 pixels from the centre is the middle of each 32 pixel quarter, well away from the seams
	// where filtering could mix colours.
	const int x0 = 320 - 16, x1 = 320 + 16, y0 = 240 - 16, y1 = 240 + 16;
	EXPECT_EQ( PixelAt( pShot.get(), x0, y0 ), 0xFF0000u );
	EXPECT_EQ( PixelAt( pShot.get(), x1, y0 ), 0x00FF00u );
	EXPECT_EQ( PixelAt( pShot.get(), x0, y1 ), 0x0000FFu );
	EXPECT_EQ( PixelAt( pShot.get(), x1, y1 ), 0xFFFFFFu );
	EXPECT_EQ( PixelAt( pShot.get(), 320 - 40, 240 ), 0x000000u );
}
