// Texture identities, the frame grid of file names and the frame rectangles.
#include "display/RageTexture.h"
#include "display/RageTextureID.h"
#include <gtest/gtest.h>

namespace
{
// A texture with sizes of the test's choosing.
class SizedTexture: public RageTexture
{
public:
	SizedTexture( const CStdString &sName, int iImageW, int iImageH, int iTexW, int iTexH ): RageTexture( RageTextureID( sName ) )
	{
		// The sizes must be set before BuildFrameRects, which works the rectangles out from them
		// and from the grid in the name.
		m_iImageWidth = iImageW;
		m_iImageHeight = iImageH;
		m_iTextureWidth = iTexW;
		m_iTextureHeight = iTexH;
		BuildFrameRects();
	}
	// No texture is created on a display, so there is no real handle to return.
	unsigned GetTextureHandle() const override { return 0; }
};

void ExpectRect( const RectF &r, float l, float t, float rr, float b )
{
	EXPECT_FLOAT_EQ( r.left, l );
	EXPECT_FLOAT_EQ( r.top, t );
	EXPECT_FLOAT_EQ( r.right, rr );
	EXPECT_FLOAT_EQ( r.bottom, b );
}
}

TEST( RageTextureID, PolicyIsNotPartOfTheIdentityButCaseAndOptionsAre )
{
	RageTextureID a( "Textures/Foo.png" ), b( "Textures/Foo.png" );
	b.Policy = TEX_PERMANENT;
	EXPECT_TRUE( a == b );
	// Order has to agree with equality: if neither sorts before the other, an ordered container
	// treats both as one key.
	EXPECT_FALSE( a < b || b < a );

	EXPECT_FALSE( a == RageTextureID( "textures/foo.png" ) );
	RageTextureID c = a;
	c.bColorKey = true;
	// With equal file names the options decide, and false sorts before true.
	EXPECT_TRUE( a < c );
	c = a;
	c.AdditionalHints = "16bpp";
	EXPECT_FALSE( a == c );
	// The file name decides first; a proper prefix sorts first.
	EXPECT_TRUE( RageTextureID( "a.png" ) < RageTextureID( "a.pngx" ) );
}

TEST( RageTextureID, DefaultsAndSimplifiedPath )
{
	// The "." drops out and "b/.." cancels itself, leaving a/c.png.
	const RageTextureID id( "a/./b/../c.png" );
	EXPECT_EQ( id.filename, "a/c.png" );
	EXPECT_EQ( id.iMaxSize, 2048 );
	EXPECT_FALSE( id.bMipMaps );
	EXPECT_EQ( id.iAlphaBits, 4 );
	EXPECT_EQ( id.iGrayscaleBits, -1 );
	EXPECT_EQ( id.iColorDepth, -1 );
	EXPECT_EQ( id.Policy, TEX_DEFAULT );
}

TEST( RageTexture, FrameGridFromFileName )
{
	// The first usable grid wins, and one with a zero or too many frames is passed over for a
	// later one. The grid must stand apart as a word: "Set 2x3 Pack" counts even in a folder name,
	// while "2x3" between slashes and "4x4x2" do not. Without a usable grid the result is 1x1.
	const struct { const char *szPath; int iWide, iHigh; } aCases[] = {
		{ "Graphics/arrows 4x2.png", 4, 2 },
		{ "a 3x3 b 2x2.png", 3, 3 },
		{ "x 4x.png", 1, 1 },
		{ "font 15x0.png", 1, 1 }, // no frames: no grid
		{ "font 0x3 2x2.png", 2, 2 },
		{ "big 999999999999x2.png", 1, 1 },
		{ "huge 99999x99999 2x2.png", 2, 2 }, // a rectangle each: too many
		{ "4x4x2.png", 1, 1 },
		{ "Frames 4x4.PNG", 4, 4 },
		{ "Themes/Set 2x3 Pack/foo 4x4.png", 2, 3 },
		{ "Themes/2x3/foo.png", 1, 1 },
		{ "plain.png", 1, 1 },
		{ "glow 2x2", 2, 2 },
	};
	for( const auto &c : aCases )
	{
		// No case expects -1, so a call that left either output unset would fail.
		int iWide = -1, iHigh = -1;
		RageTexture::GetFrameDimensionsFromFileName( c.szPath, iWide, iHigh );
		EXPECT_EQ( iWide, c.iWide ) << c.szPath;
		EXPECT_EQ( iHigh, c.iHigh ) << c.szPath;
		EXPECT_EQ( RageTexture::GetFrameCountFromFileName( c.szPath ), c.iWide * c.iHigh ) << c.szPath;
	}
}

TEST( RageTexture, FrameRectanglesCoverTheImagePartAndClampOutsideTheGrid )
{
	// The image fills 200/256 = 100/128 = 0.78125 of the texture each way, and two columns split
	// that width at 100/256 = 0.390625. The padding beyond the image belongs to no frame.
	SizedTexture t( "sheet 2x1.png", 200, 100, 256, 128 );
	ASSERT_EQ( t.GetNumFrames(), 2 );
	ExpectRect( *t.GetTextureCoordRect( 0 ), 0, 0, 0.390625f, 0.78125f );
	ExpectRect( *t.GetTextureCoordRect( 1 ), 0.390625f, 0, 0.78125f, 0.78125f );
	// These compare pointers, not values: an index below the grid gives the first frame's own
	// rectangle and one past it the last's.
	EXPECT_EQ( t.GetTextureCoordRect( -3 ), t.GetTextureCoordRect( 0 ) );
	EXPECT_EQ( t.GetTextureCoordRect( 7 ), t.GetTextureCoordRect( 1 ) );
	// A new texture already counts one reference, its creator's.
	EXPECT_EQ( t.m_iRefCount, 1 );
	EXPECT_FALSE( t.m_bWasUsed );
	EXPECT_FALSE( t.IsMovie() );
}

TEST( RageTexture, PowerOfTwoLimit )
{
	// Rounds down to a power of two, so 1000 gives 512 and an exact power stays as it is. Zero has
	// no power of two below it and gives 1, the smallest result.
	EXPECT_EQ( RageTexture::PowerOfTwoLimit( 1000 ), 512 );
	EXPECT_EQ( RageTexture::PowerOfTwoLimit( 1024 ), 1024 );
	EXPECT_EQ( RageTexture::PowerOfTwoLimit( 1 ), 1 );
	EXPECT_EQ( RageTexture::PowerOfTwoLimit( 0 ), 1 );
}
