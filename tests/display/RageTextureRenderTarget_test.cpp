// Render-target textures: sizes and frames, and switching the render target
// and camera around the drawing.
#include "display/RageTextureRenderTarget.h"
#include "core/RageMath.h"
#include "TextureTestUtil.h"
#include <gtest/gtest.h>

using namespace TextureTest;

namespace
{
// Only the size and alpha are chosen here; the other fields keep whatever RenderTargetParam gives
// them.
RenderTargetParam Param( int w, int h )
{
	RenderTargetParam p;
	p.iWidth = w;
	p.iHeight = h;
	p.bWithAlpha = true;
	return p;
}

// Where a point lands in clip space.
RageVector3 Clip( const RageVector3 &v )
{
	// The matrix is read afresh on each call, so the result depends on the camera set at that
	// moment; calls must sit between the Begin and Finish they check.
	const RageMatrix m = DISPLAY->GetWorldToClipMatrix();
	RageVector3 out;
	RageVec3TransformCoord( &out, &v, &m );
	return out;
}
}

TEST( RageTextureRenderTarget, SizesAndFrames )
{
	ScopedRecordingDisplay display;
	ScopedTextureManager tm;
	RageTextureRenderTarget t( RageTextureID( "target" ), Param( 320, 240 ) );
	EXPECT_EQ( t.GetSourceWidth(), 320 );
	EXPECT_EQ( t.GetImageHeight(), 240 );
	// Each side grows to the next power of two, 320 to 512 and 240 to 256, so the single frame
	// ends at 320/512 = 0.625 and 240/256 = 0.9375.
	EXPECT_EQ( t.GetTextureWidth(), 512 );
	EXPECT_EQ( t.GetTextureHeight(), 256 );
	ASSERT_EQ( t.GetNumFrames(), 1 );
	EXPECT_FLOAT_EQ( t.GetTextureCoordRect( 0 )->right, 0.625f );
	EXPECT_FLOAT_EQ( t.GetTextureCoordRect( 0 )->bottom, 0.9375f );
	EXPECT_TRUE( display->GetTexture( t.GetTextureHandle() )->bRenderTarget );

	// The grid in a name applies to render targets too: 2x2 gives four frames.
	RageTextureRenderTarget glow( RageTextureID( "glow 2x2" ), Param( 64, 64 ) );
	EXPECT_EQ( glow.GetNumFrames(), 4 );
}

TEST( RageTextureRenderTarget, BeginAndFinishSwitchTargetAndCameraAndNest )
{
	ScopedRecordingDisplay display;
	ScopedTextureManager tm;
	RageTextureRenderTarget outer( RageTextureID( "outer" ), Param( 320, 240 ) );
	RageTextureRenderTarget inner( RageTextureID( "inner" ), Param( 64, 32 ) );
	// Kept so that the camera can be compared once both targets are finished.
	const RageMatrix before = DISPLAY->GetWorldToClipMatrix();

	outer.BeginRenderingTo( false );
	EXPECT_EQ( display->GetState().iRenderTarget, outer.GetTextureHandle() );
	EXPECT_FALSE( display->GetState().bPreserveTarget );
	// The target's own pixels span clip space, origin at the top left.
	RageVector3 v = Clip( RageVector3( 0, 0, 0 ) );
	EXPECT_NEAR( v.x, -1, 1e-5 );
	EXPECT_NEAR( v.y, 1, 1e-5 );
	v = Clip( RageVector3( 320, 240, 0 ) );
	EXPECT_NEAR( v.x, 1, 1e-5 );
	EXPECT_NEAR( v.y, -1, 1e-5 );

	// Begun while outer is still active, so the target and camera in use must be remembered for
	// the way back.
	inner.BeginRenderingTo( true );
	EXPECT_EQ( display->GetState().iRenderTarget, inner.GetTextureHandle() );
	EXPECT_NEAR( Clip( RageVector3( 64, 32, 0 ) ).x, 1, 1e-5 );
	inner.FinishRenderingTo();
	EXPECT_EQ( display->GetState().iRenderTarget, outer.GetTextureHandle() );
	// Outer was begun with false, yet coming back to it must preserve its contents, or what was
	// drawn before the nested pass would be lost.
	EXPECT_TRUE( display->GetState().bPreserveTarget );
	// Shows that outer's camera is back as well: under inner's 64-pixel width, x = 320 would land
	// at 9 instead of 1.
	EXPECT_NEAR( Clip( RageVector3( 320, 240, 0 ) ).x, 1, 1e-5 );

	outer.FinishRenderingTo();
	EXPECT_EQ( display->GetState().iRenderTarget, 0u );
	const RageMatrix after = DISPLAY->GetWorldToClipMatrix();
	// Walks the 4x4 matrix as 16 consecutive floats; the streamed index names the element that
	// differs.
	for( int i = 0; i < 16; ++i )
		EXPECT_FLOAT_EQ( (&after.m[0][0])[i], (&before.m[0][0])[i] ) << i;

	// Taken before Reload, which replaces the handle; the old texture must be deleted rather than
	// leaked.
	const unsigned iOld = outer.GetTextureHandle();
	outer.Reload();
	EXPECT_TRUE( display->GetTexture( iOld )->bDeleted );
	EXPECT_NE( outer.GetTextureHandle(), iOld );
}
