// Whole pictures through the OpenGL renderer on Mesa's software renderer,
// compared with pictures computed here: blending, textures in every upload
// layout, a palette, the world matrix stack, and the same scene through a
// render target.
#include "OpenGLTestSupport.h"
#include "ImageCompare.h"
#include "TestSupport.h"
#include "core/RageUtil.h"

#include <GL/gl.h>
#include <cmath>
#include <sys/stat.h>

using ImageCompare::Image;

namespace
{
// A 2x2 picture's colours, left to right, top to bottom: every 8-bit value is
// a multiple of 17, so 4-bit layouts keep them exactly.
const uint32_t PICTURE[4] = { 0x8844FFFF, 0xFF0088FF, 0x00CC33FF, 0x44FF00FF };
// Colours are packed with red in the top byte, then green, blue and alpha. These two are opaque
// yellow and cyan, whose channels are all 0 or 255.
const uint32_t CHECKER[4] = { 0xFFFF00FF, 0x00FFFFFF, 0x00FFFFFF, 0xFFFF00FF };
// The alpha byte here serves only the expected picture: PalettedTexture writes 0xFF itself when it
// fills the surface's palette.
const uint32_t PALETTE[4] = { 0xFF8000FF, 0x0080FFFF, 0x80FF80FF, 0x404040FF };

// Ties an upload format to the depth its colours keep. DrawScene shows the texture made with pf,
// and ExpectedScene feeds iBits to Quantize, so both sides walk the same table by index.
struct Layout
{
	PixelFormat pf;
	int iBits; // per colour channel
};
const Layout LAYOUTS[3] = { { FMT_RGBA8, 8 }, { FMT_RGBA4, 4 }, { FMT_RGB5A1, 5 } };

// What a channel becomes when stored with fewer bits and read back.
uint32_t Quantize( uint32_t iRGBA, int iBits )
{
	// Alpha starts at 255 and the loop stops at shift 8, so the alpha of the input is ignored.
	// That is right only for opaque colours, which is what PICTURE holds.
	uint32_t iOut = 0xFF;
	for( int iShift = 24; iShift >= 8; iShift -= 8 )
	{
		// The low bits are dropped, then the rest is stretched back over 0 to 255. With 5 bits
		// 0x88 is 136, 136 >> 3 is 17, and 17 * 255 / 31 rounds to 140. With 4 bits it becomes 8
		// and returns to exactly 136; with 8 bits nothing changes.
		const int v = int( ( iRGBA >> iShift ) & 0xFF ) >> ( 8 - iBits );
		const int iMax = ( 1 << iBits ) - 1;
		iOut |= uint32_t( lround( v * 255.0 / iMax ) ) << iShift;
	}
	return iOut;
}

class GoldenImageTest: public OpenGLTest
{
protected:
	void SetUp() override
	{
		OpenGLTest::SetUp();
		// A fatal failure in the base SetUp only returns from that function, so it has to be asked
		// for here before a display is started.
		if( HasFatalFailure() )
			return;
		// The window has the size of the expected picture, so one unit of PixelSpace( 128, 128 )
		// is one pixel of the screenshot.
		Start( Mode( 128, 128 ) );
		m_iChecker = Texture2x2( FMT_RGBA8, CHECKER );
		for( int i = 0; i < 3; ++i )
			m_iLayouts[i] = Texture2x2( LAYOUTS[i].pf, PICTURE );
		m_iPaletted = PalettedTexture();
	}
	void TearDown() override
	{
		// TearDown runs even when SetUp gave up early, and then there may be no display to delete
		// textures from.
		if( m_pDisplay )
		{
			m_pDisplay->SetTexture( 0, 0 );
			// A handle of 0 means the texture was never made: the creating functions report that
			// without stopping the test. Deletion comes before the base TearDown because it needs
			// the display.
			for( unsigned i: { m_iChecker, m_iLayouts[0], m_iLayouts[1], m_iLayouts[2], m_iPaletted } )
				if( i != 0 )
					m_pDisplay->DeleteTexture( i );
		}
		OpenGLTest::TearDown();
	}

	// Builds the surface with the bit masks of the requested format, so the pixels are already in
	// the layout under test when they are uploaded. The surface is deleted after the upload and
	// the caller is left with the handle.
	unsigned Texture2x2( PixelFormat pf, const uint32_t colours[4] )
	{
		const PixelFormatDesc *pDesc = DISPLAY->GetPixelFormatDesc( pf );
		RageSurface *pImg = CreateSurface( 2, 2, pDesc->bpp, pDesc->masks[0], pDesc->masks[1], pDesc->masks[2], pDesc->masks[3] );
		for( int i = 0; i < 4; ++i )
		{
			const uint8_t v[4] = { uint8_t( colours[i] >> 24 ), uint8_t( colours[i] >> 16 ), uint8_t( colours[i] >> 8 ), uint8_t( colours[i] ) };
			// i / 2 is the row and i % 2 the column, so i = 3 lands one pitch down and one pixel
			// across. Rows are stepped by pitch because they may be longer than two pixels.
			RageSurfaceUtils::EncodePixel( pImg->pixels + ( i / 2 ) * pImg->pitch + ( i % 2 ) * pImg->format->BytesPerPixel,
				pImg->format->BytesPerPixel, RageSurfaceUtils::MakePixel( pImg->format, v ) );
		}
		const unsigned iTex = DISPLAY->CreateTexture( pf, pImg, false );
		delete pImg;
		EXPECT_NE( iTex, 0u );
		return iTex;
	}
	// An 8-bit image with a palette, uploaded as RGBA through pixel maps
	// (the software renderer has no paletted textures).
	unsigned PalettedTexture()
	{
		RageSurface *pImg = CreateSurface( 2, 2, 8, 0, 0, 0, 0 );
		EXPECT_TRUE( pImg->format->palette != nullptr );
		for( int i = 0; i < 4; ++i )
		{
			// Only the first four palette entries are set, as the four pixels use no other index.
			pImg->format->palette->colors[i] = RageSurfaceColor( uint8_t( PALETTE[i] >> 24 ), uint8_t( PALETTE[i] >> 16 ), uint8_t( PALETTE[i] >> 8 ), 0xFF );
			// Indices in reverse, so a wrong mapping shows.
			pImg->pixels[( i / 2 ) * pImg->pitch + i % 2] = uint8_t( 3 - i );
		}
		const unsigned iTex = DISPLAY->CreateTexture( FMT_RGBA8, pImg, false );
		delete pImg;
		EXPECT_NE( iTex, 0u );
		return iTex;
	}

	// White vertices under modulation pass the texels through unchanged, and without filtering
	// each texel stays a hard-edged square. The texture is unbound at the end so that later plain
	// quads are not textured.
	static void TexturedQuad( unsigned iTex, float l, float t, float r, float b, bool bFlipV = false )
	{
		DISPLAY->SetTexture( 0, iTex );
		DISPLAY->SetTextureModeModulate();
		DISPLAY->SetTextureFiltering( false );
		Quad( l, t, r, b, RageColor( 1, 1, 1, 1 ), bFlipV );
		DISPLAY->SetTexture( 0, 0 );
	}

	void DrawScene()
	{
		PixelSpace( 128, 128 );
		DISPLAY->SetTexture( 0, 0 );
		DISPLAY->SetBlendMode( BLEND_NORMAL );
		Quad( 0, 0, 32, 32, RageColor( 1, 0, 0, 1 ) );
		// Half-transparent green over the black background gives 0.5 * 255, about 128, which is
		// the 0x80 in ExpectedScene.
		Quad( 32, 0, 64, 32, RageColor( 0, 1, 0, 0.5f ) );
		Quad( 64, 0, 96, 32, RageColor( 1, 0, 0, 1 ) );
		DISPLAY->SetBlendMode( BLEND_ADD );
		// Added to the red already there, blue gives magenta. Normal blending would have replaced
		// the red, so the two modes can be told apart.
		Quad( 64, 0, 96, 32, RageColor( 0, 0, 1, 1 ) );
		DISPLAY->SetBlendMode( BLEND_NORMAL );

		// The second row holds four squares of 32 pixels: the checker at x = 0, then the three
		// layouts at 32, 64 and 96.
		TexturedQuad( m_iChecker, 0, 32, 32, 64 );
		for( int i = 0; i < 3; ++i )
			TexturedQuad( m_iLayouts[i], 32 + 32 * i, 32, 64 + 32 * i, 64 );
		TexturedQuad( m_iPaletted, 0, 64, 32, 96 );

		// The scale reaches the vertices before the translation, so x = 8 becomes 64 + 2 * 8 = 80
		// and y = 4 becomes 64 + 2 * 4 = 72. In the other order x would be 2 * ( 8 + 64 ) = 144,
		// outside the picture.
		DISPLAY->PushMatrix();
		DISPLAY->Translate( 64, 64, 0 );
		DISPLAY->PushMatrix();
		DISPLAY->Scale( 2, 2, 1 );
		Quad( 8, 4, 16, 12, RageColor( 1, 1, 1, 1 ) ); // [80, 96) x [72, 88)
		DISPLAY->PopMatrix();
		DISPLAY->PopMatrix();
		Quad( 96, 96, 128, 128, RageColor( 0, 0, 1, 1 ) ); // the stack is back to the identity
	}

	// A 2x2 texture on a 32 pixel quad gives each texel a 16 pixel square, placed in the same row
	// and column order as Texture2x2 writes them.
	static void Fill2x2( Image &img, int l, int t, const uint32_t colours[4] )
	{
		for( int i = 0; i < 4; ++i )
			img.Fill( l + ( i % 2 ) * 16, t + ( i / 2 ) * 16, l + ( i % 2 ) * 16 + 16, t + ( i / 2 ) * 16 + 16, colours[i] );
	}
	// Repeats DrawScene as plain fills, with the blending worked out by hand. A change to a
	// rectangle or colour in one must be made in the other.
	static Image ExpectedScene()
	{
		Image img( 128, 128, 0x000000FF );
		img.Fill( 0, 0, 32, 32, 0xFF0000FF );
		img.Fill( 32, 0, 64, 32, 0x008000FF );
		img.Fill( 64, 0, 96, 32, 0xFF00FFFF );
		Fill2x2( img, 0, 32, CHECKER );
		for( int i = 0; i < 3; ++i )
		{
			uint32_t quantized[4];
			for( int j = 0; j < 4; ++j )
				quantized[j] = Quantize( PICTURE[j], LAYOUTS[i].iBits );
			Fill2x2( img, 32 + 32 * i, 32, quantized );
		}
		// Pixel i was given index 3 - i, so the palette shows in reverse order.
		const uint32_t paletted[4] = { PALETTE[3], PALETTE[2], PALETTE[1], PALETTE[0] };
		Fill2x2( img, 0, 64, paletted );
		img.Fill( 80, 72, 96, 88, 0xFFFFFFFF );
		img.Fill( 96, 96, 128, 128, 0x0000FFFF );
		return img;
	}
	// The expected picture goes through a PNG file, as a stored one would.
	Image ExpectedThroughPNG()
	{
		const std::string sPath = m_Dir.HostPath( "expected.png" );
		// ASSERT macros need a function returning void, so failures here are only recorded. An
		// image that could not be loaded then fails the comparison in the caller as well.
		EXPECT_EQ( ImageCompare::SavePNG( sPath, ExpectedScene() ), "" );
		Image img;
		EXPECT_EQ( ImageCompare::LoadPNG( sPath, img ), "" );
		return img;
	}
	Image Screenshot()
	{
		std::unique_ptr<RageSurface> pShot( DISPLAY->CreateScreenshot() );
		return ImageCompare::FromSurface( pShot.get() );
	}

	TestDir m_Dir;
	unsigned m_iChecker = 0, m_iLayouts[3] = {}, m_iPaletted = 0;
};
}

TEST_F( GoldenImageTest, SceneMatchesTheComputedPicture )
{
	ASSERT_TRUE( m_pDisplay->BeginFrame() );
	DrawScene();
	// The picture is read back while the frame is still open, before EndFrame can present the back
	// buffer.
	const Image shot = Screenshot();
	m_pDisplay->EndFrame();
	// A channel may be off by up to 2, which absorbs rounding such as 127 against 128 in the
	// blended green.
	EXPECT_TRUE( ImageCompare::Matches( shot, ExpectedThroughPNG(), "opengl-scene", 2 ) );
}

TEST_F( GoldenImageTest, SceneThroughARenderTargetMatchesToo )
{
	RenderTargetParam param;
	param.iWidth = 128;
	param.iHeight = 128;
	int iTexWidth = 0, iTexHeight = 0;
	const unsigned iTarget = m_pDisplay->CreateRenderTarget( param, iTexWidth, iTexHeight );
	ASSERT_NE( iTarget, 0u );
	// 128 is a power of two, so the target needs no padding. With a larger texture the full quad
	// drawn below would show the scene shrunk into a corner.
	ASSERT_EQ( iTexWidth, 128 );

	ASSERT_TRUE( m_pDisplay->BeginFrame() );
	m_pDisplay->SetRenderTarget( iTarget, false );
	DrawScene();
	m_pDisplay->SetRenderTarget( 0 );
	// The target shares the back buffer: clear it, so only the copy shows.
	glClearColor( 0, 0, 0, 1 );
	glClear( GL_COLOR_BUFFER_BIT );
	PixelSpace( 128, 128 );
	m_pDisplay->SetBlendMode( BLEND_NORMAL );
	// Drawing into the target is flipped, so the copy shows upright.
	TexturedQuad( iTarget, 0, 0, 128, 128 );
	const Image shot = Screenshot();
	m_pDisplay->EndFrame();
	// The fixture's TearDown knows only its own five textures, so the target is deleted here.
	m_pDisplay->DeleteTexture( iTarget );
	EXPECT_TRUE( ImageCompare::Matches( shot, ExpectedThroughPNG(), "opengl-scene-render-target", 2 ) );
}

TEST( ImageCompareTest, AFailureKeepsTheActualAndADifferencePicture )
{
	TestDir dir;
	// The comparison writes its pictures into the directory this variable names, which lets the
	// test look for them in its own temporary directory.
	setenv( "TREVALION_IMAGE_FAILURES", dir.HostPath().c_str(), 1 );
	Image expected( 8, 8, 0x102030FF ), actual = expected;
	// Red goes from 0x10 to 0x13, a difference of exactly 3, so the tolerance includes its limit.
	// A match leaves no difference picture behind.
	actual.Set( 2, 3, 0x132030FF ); // within 3
	EXPECT_TRUE( ImageCompare::Matches( actual, expected, "near", 3 ) );
	EXPECT_FALSE( dir.Exists( "near.diff.png" ) );

	// Blue goes from 0x30 to 0xFF, 207 apart. The pixel at (2, 3) still differs by 3, so a count
	// of 1 also shows that tolerated pixels are not counted.
	actual.Set( 5, 6, 0x1020FFFF );
	const ::testing::AssertionResult r = ImageCompare::Matches( actual, expected, "far", 3 );
	EXPECT_FALSE( r );
	EXPECT_NE( std::string( r.message() ).find( "1 pixels differ" ), std::string::npos ) << r.message();
	// The last argument is how many pixels may exceed the tolerance, so the same pair passes when
	// one is allowed.
	EXPECT_TRUE( ImageCompare::Matches( actual, expected, "allowed", 3, 1 ) );
	Image diff, kept;
	ASSERT_EQ( ImageCompare::LoadPNG( dir.HostPath( "far.diff.png" ), diff ), "" );
	ASSERT_EQ( ImageCompare::LoadPNG( dir.HostPath( "far.actual.png" ), kept ), "" );
	EXPECT_EQ( kept.vRGBA, actual.vRGBA );
	// A pixel over the tolerance is marked with strong red in the difference picture.
	EXPECT_GE( diff.At( 5, 6 )[0], 128 );
	EXPECT_EQ( diff.At( 2, 3 )[0], diff.At( 2, 3 )[1] ); // grey where within tolerance

	// A tolerance of 255 would accept any colour, so only the differing size can make this fail.
	EXPECT_FALSE( ImageCompare::Matches( Image( 4, 8 ), expected, "size", 255 ) );
	EXPECT_FALSE( ImageCompare::MatchesPNG( actual, dir.HostPath( "missing.png" ), "missing", 3 ) );
	// The environment belongs to the whole process, so the variable is removed before other tests
	// run.
	unsetenv( "TREVALION_IMAGE_FAILURES" );
}
