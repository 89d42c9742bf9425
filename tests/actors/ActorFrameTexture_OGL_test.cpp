// Frame textures and proxies drawn by the OpenGL renderer, read back as pixels.
#include "core/global.h"
#include "ActorGLTestSupport.h"
#include "actors/ActorFrame.h"
#include "actors/ActorFrameTexture.h"
#include "actors/Quad.h"
#include "actors/Sprite.h"
#include "display/RageTextureRenderTarget.h"

namespace
{
struct FrameTextureGLTest: ActorGLFixture
{
	// A 16x16 quad with its top-left corner at (x, y).
	static void Place( Quad &q, float x, float y, const RageColor &c )
	{
		// Left and top alignment make (x, y) the corner instead of the centre, so a quad at (40,
		// 40) covers pixels 40 to 55 both ways.
		q.SetHorizAlign( align_left );
		q.SetVertAlign( align_top );
		q.ZoomToWidth( 16 );
		q.ZoomToHeight( 16 );
		q.SetXY( x, y );
		q.SetDiffuse( c );
	}
};
}

TEST_F( FrameTextureGLTest, SpriteShowsTheQuadDrawnIntoTheFrame )
{
	ActorFrameTexture frame;
	frame.SetWidth( 64 );
	frame.SetHeight( 64 );
	Quad quad;
	Place( quad, 0, 0, RageColor( 1, 0, 0, 1 ) );
	// Replaces the size of 16 that Place has just set, so the quad fills the whole 64x64 frame.
	quad.ZoomToWidth( 64 );
	quad.ZoomToHeight( 64 );
	frame.AddChild( &quad );
	frame.Create();
	ASSERT_NE( frame.GetTexture(), nullptr );

	Sprite sprite;
	// A fresh process numbers its first frame texture 1.
	EXPECT_EQ( frame.GetTextureName(), "ActorFrameTexture 1" );
	sprite.Load( RageTextureID( "ActorFrameTexture 1" ) );
	ASSERT_EQ( sprite.GetTexture(), static_cast<RageTexture *>( frame.GetTexture() ) );
	sprite.SetXY( 320, 240 );
	ActorFrame scene;
	// The frame comes before the sprite, so each shot fills the texture first and the sprite then
	// shows that same shot's content.
	scene.AddChild( &frame );
	scene.AddChild( &sprite );

	auto pShot = Shoot( scene );
	EXPECT_EQ( PixelAt( pShot.get(), 320, 240 ), 0xFF0000u );
	// Centred at (320, 240), the sprite covers 288 to 351 across: 28 from the centre is still
	// inside, 40 is not.
	EXPECT_EQ( PixelAt( pShot.get(), 320 + 28, 240 + 28 ), 0xFF0000u );
	EXPECT_EQ( PixelAt( pShot.get(), 320 + 40, 240 ), 0x000000u ) << "the sprite is 64 wide";
	sprite.UnloadTexture();
}

TEST_F( FrameTextureGLTest, PreserveKeepsEarlierFramesAsTrails )
{
	for( const bool bPreserve: { true, false } )
	{
		SCOPED_TRACE( bPreserve ? "preserved" : "cleared" );
		ActorFrameTexture frame;
		frame.SetWidth( 64 );
		frame.SetHeight( 64 );
		frame.EnablePreserveTexture( bPreserve );
		Quad quad;
		frame.AddChild( &quad );
		frame.Create();
		Sprite sprite;
		sprite.Load( RageTextureID( frame.GetTextureName() ) );
		sprite.SetXY( 320, 240 );
		ActorFrame scene;
		scene.AddChild( &frame );
		scene.AddChild( &sprite );

		Place( quad, 0, 0, RageColor( 0, 1, 0, 1 ) );
		Shoot( scene );
		// The quad leaves the top-left corner between the shots, so nothing paints there the
		// second time: green can only remain from the first shot, and a cleared texture shows
		// black.
		Place( quad, 40, 40, RageColor( 0, 0, 1, 1 ) );
		auto pShot = Shoot( scene );
		// The sprite's top-left is (288, 208); the quads' centres are 8 in.
		EXPECT_EQ( PixelAt( pShot.get(), 288 + 48, 208 + 48 ), 0x0000FFu );
		EXPECT_EQ( PixelAt( pShot.get(), 288 + 8, 208 + 8 ), bPreserve ? 0x00FF00u : 0x000000u );
		sprite.UnloadTexture();
	}
}
