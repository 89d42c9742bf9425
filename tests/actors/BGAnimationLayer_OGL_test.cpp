// Background-animation layers drawn by the OpenGL renderer, read back as
// pixels.
#include "core/global.h"
#include "ActorGLTestSupport.h"
#include "actors/BGAnimation.h"

namespace
{
struct BGAnimationGLTest: ActorGLFixture {};
}

// Left half red, right half blue, stretched over the screen: after a second
// of scrolling left by half a texture a second, the halves have swapped.
TEST_F( BGAnimationGLTest, StretchScrollLeftShiftsTheTextureByHalfItsWidthInASecond )
{
	const uint32_t aHalves[4] = { 0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF };
	WriteImage( "scroll/s_stretchscrollleft.png", 64, 64, 0, aHalves );
	BGAnimation bg;
	bg.LoadFromAniDir( "/scroll" );
	auto pBefore = Shoot( bg );
	EXPECT_EQ( PixelAt( pBefore.get(), 160, 240 ), 0xFF0000u );
	EXPECT_EQ( PixelAt( pBefore.get(), 480, 240 ), 0x0000FFu );
	Step( bg, 16 );
	auto pAfter = Shoot( bg );
	EXPECT_EQ( PixelAt( pAfter.get(), 160, 240 ), 0x0000FFu );
	EXPECT_EQ( PixelAt( pAfter.get(), 480, 240 ), 0xFF0000u );
}
