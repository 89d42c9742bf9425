// Bitmap textures: sizes, pixel formats, hint words and the load line.
#include "display/RageBitmapTexture.h"
#include "display/RageTextureManager.h"
#include "display/RageSurfaceUtils.h"
#include "ImageFixtures.h"
#include "TextureTestUtil.h"
#include <gtest/gtest.h>

using namespace TextureTest;

namespace
{
// Loads real image files and uploads them to a recording display, so the tests can inspect both
// the sizes the texture reports and the surface that was handed over for upload.
class BitmapTextureTest: public ::testing::Test
{
protected:
	// Loads through a manager with these preferences.
	const RageTexture *Load( const RageTextureID &id, const RageTextureManagerPrefs &prefs = RageTextureManagerPrefs() )
	{
		// The old manager goes first; reset with a new object alone would build the second while
		// the first still existed, and both stand for the one TEXTUREMAN. A texture from an
		// earlier Load must not be used after this.
		m_pManager.reset();
		m_pManager.reset( new ScopedTextureManager( prefs ) );
		return TEXTUREMAN->LoadTexture( id );
	}
	const RageDisplay_Recording::Texture &Uploaded( const RageTexture *p ) const
	{
		const RageDisplay_Recording::Texture *t = m_Display->GetTexture( p->GetTextureHandle() );
		EXPECT_NE( t, nullptr );
		return *t;
	}

	TestDir m_Dir;
	LogCapture m_Log;
	ScopedRecordingDisplay m_Display;
	// Members are destroyed in reverse order, so the manager and its textures go while the display
	// and the log still exist.
	std::unique_ptr<ScopedTextureManager> m_pManager;
};

// Only the colour depth and the largest texture size vary between the tests.
RageTextureManagerPrefs Prefs( int iDepth, int iMaxRes = 2048 )
{
	return RageTextureManagerPrefs( iDepth, 16, false, iMaxRes, false );
}
}

TEST_F( BitmapTextureTest, SizesOfAPaddedImage )
{
	const RageTexture *p = Load( MakeImage( m_Dir, "a.png", "-size 300x200 xc:red" ) );
	EXPECT_EQ( p->GetImageWidth(), 300 );
	EXPECT_EQ( p->GetImageHeight(), 200 );
	EXPECT_EQ( p->GetTextureWidth(), 512 );
	EXPECT_EQ( p->GetTextureHeight(), 256 );
	EXPECT_EQ( p->GetSourceWidth(), 300 );
	EXPECT_EQ( p->GetSourceHeight(), 200 );
	const RectF &r = *p->GetTextureCoordRect( 0 );
	// The image fills only part of the padded texture: 300 / 512 = 0.5859375 and 200 / 256 =
	// 0.78125.
	EXPECT_FLOAT_EQ( r.right, 0.5859375f );
	EXPECT_FLOAT_EQ( r.bottom, 0.78125f );
	const RageDisplay_Recording::Texture &t = Uploaded( p );
	EXPECT_EQ( t.iWidth, 512 );
	EXPECT_EQ( t.iHeight, 256 );
	// The padding repeats the edge.
	uint8_t v[4];
	// Column 300 of the first row is the first one past the image, so red there was copied from
	// the edge.
	RageSurfaceUtils::GetRGBA( t.pLastUpload->pixels + 300 * t.pLastUpload->format->BytesPerPixel, t.pLastUpload.get(), v );
	EXPECT_EQ( v[0], 255 );
}

TEST_F( BitmapTextureTest, TinyOpaqueImageIsStretchedAndLogged )
{
	const CStdString sPath = MakeImage( m_Dir, "tiny.png", "-size 3x3 xc:blue" );
	// An opaque image at a depth of 16 gets the layout with 5 bits per colour and a single alpha
	// bit.
	const RageTexture *p = Load( sPath, Prefs( 16 ) );
	EXPECT_TRUE( m_Log.Has( "RageBitmapTexture: Loaded '" + sPath + "' (8x8); FMT_RGB5A1 opaque stretch, source 3,3;  image 8,8." ) )
		<< m_Log.Text();
	EXPECT_EQ( Uploaded( p ).pf, FMT_RGB5A1 );
}

TEST_F( BitmapTextureTest, LargeImagesScaleToTheLimitAndOddLimitsLowerToAPowerOfTwo )
{
	RageTextureID id( MakeImage( m_Dir, "big.png", "-size 4096x4096 xc:green" ) );
	const RageTexture *p = Load( id, Prefs( 32 ) );
	// Only the texture and image sizes shrink. The source size stays at 4096, so whatever relies
	// on it sees the original dimensions.
	EXPECT_EQ( p->GetTextureWidth(), 2048 );
	EXPECT_EQ( p->GetImageWidth(), 2048 );
	EXPECT_EQ( p->GetSourceWidth(), 4096 );
	EXPECT_EQ( p->GetSourceHeight(), 4096 );

	id.filename = MakeImage( m_Dir, "mid.png", "-size 900x600 xc:green" );
	// The limit of 1000 is lowered to 512, and both sides are then fitted to it separately:
	// 900x600 becomes 512x512, so the proportions are not kept.
	p = Load( id, Prefs( 32, 1000 ) );
	EXPECT_EQ( p->GetTextureWidth(), 512 );
	EXPECT_EQ( p->GetTextureHeight(), 512 );
	EXPECT_EQ( p->GetImageWidth(), 512 );
	EXPECT_EQ( p->GetSourceWidth(), 900 );
}

TEST_F( BitmapTextureTest, NameHintsSetDepthAndSourceSize )
{
	// The hint in the name wins over the preferred depth of 16, and the res hint replaces the
	// source size without regard to the real 640x480.
	const RageTexture *p = Load( MakeImage( m_Dir, "foo 32bpp (res 320x240).png", "-size 640x480 xc:red" ), Prefs( 16 ) );
	EXPECT_EQ( Uploaded( p ).pf, FMT_RGBA8 );
	EXPECT_EQ( p->GetSourceWidth(), 320 );
	EXPECT_EQ( p->GetSourceHeight(), 240 );

	p = Load( MakeImage( m_Dir, "bar doubleres.png", "-size 640x480 xc:red" ), Prefs( 16 ) );
	// This hint halves the source size, 640 / 2 = 320, while the image keeps all its pixels.
	EXPECT_EQ( p->GetSourceWidth(), 320 );
	EXPECT_EQ( p->GetSourceHeight(), 240 );
	EXPECT_EQ( p->GetImageWidth(), 640 );
}

// A hint no texture could have is ignored with a warning: the image's own
// size stands.
TEST_F( BitmapTextureTest, OutOfRangeSizeHintsAreIgnored )
{
	// The rows cover a number too large for 32 bits, zeros, and both sides of the upper limit. One
	// bad dimension discards the whole hint: 20x0 leaves the width at 40, not 20.
	const struct { const char *szName; int iWidth, iHeight; } aCases[] = {
		{ "a (res 99999999999x3).png", 40, 30 },
		{ "b (res 0x0).png", 40, 30 },
		{ "c (res 20x0).png", 40, 30 },
		{ "d (res 70000x10).png", 40, 30 },
		{ "e (res 65536x1).png", 65536, 1 },
	};
	for( const auto &c: aCases )
	{
		const CStdString sPath = MakeImage( m_Dir, c.szName, "-size 40x30 xc:red" );
		const RageTexture *p = Load( sPath, Prefs( 16 ) );
		EXPECT_EQ( p->GetSourceWidth(), c.iWidth ) << c.szName;
		EXPECT_EQ( p->GetSourceHeight(), c.iHeight ) << c.szName;
		// A warning is due exactly when the hint was refused, which a width of 40 marks. The log
		// is shared by all rows, but each path is different.
		EXPECT_EQ( m_Log.Has( "of '" + sPath + "' (sizes are 1 to 65536)" ), c.iWidth == 40 ) << c.szName << m_Log.Text();
	}
}

TEST_F( BitmapTextureTest, DitheredSixteenBitUploadsInTheFormatsExactLayout )
{
	// The alpha runs from 0.2 to 0.9, so a single alpha bit would not do and the 4-bit layout is
	// chosen.
	const CStdString sPath = MakeImage( m_Dir, "glass dither.png", "-size 16x16 gradient:'rgba(255,0,0,0.2)'-'rgba(0,0,255,0.9)'", "PNG32:" );
	const RageTexture *p = Load( sPath, Prefs( 16 ) );
	const RageDisplay_Recording::Texture &t = Uploaded( p );
	EXPECT_EQ( t.pf, FMT_RGBA4 );
	const PixelFormatDesc *pDesc = m_Display->GetPixelFormatDesc( FMT_RGBA4 );
	const RageSurfaceFormat &fmt = *t.pLastUpload->format;
	EXPECT_EQ( (uint32_t) fmt.BitsPerPixel, pDesc->bpp );
	// The depth alone would not tell two 16-bit layouts apart, so the masks of all four channels
	// are compared.
	for( int i = 0; i < 4; ++i )
		EXPECT_EQ( fmt.Mask[i], pDesc->masks[i] ) << i;
	EXPECT_TRUE( m_Log.Has( "FMT_RGBA4 dither, source 16,16" ) ) << m_Log.Text();
}

TEST_F( BitmapTextureTest, PalettedImagesStayPalettedAndNoMipMapsWins )
{
	ImageFixtures::GIFImage img;
	img.iWidth = img.iHeight = 8;
	img.values.assign( 64, 7 );
	m_Dir.WriteFile( "pal.gif", ImageFixtures::MakeGIF( { img } ) );
	// The preferred depth has no say here: the palette is kept at 16 and at 32.
	for( int iDepth : { 16, 32 } )
		EXPECT_EQ( Uploaded( Load( m_Dir.VPath( "pal.gif" ), Prefs( iDepth ) ) ).pf, FMT_PAL ) << iDepth;

	RageTextureID id( MakeImage( m_Dir, "mipmaps.png", "-size 16x16 xc:red" ) );
	EXPECT_TRUE( Uploaded( Load( id ) ).bMipMaps );
	// The file's name still asks for mipmaps, so both hints are present and the refusal has to
	// win.
	id.AdditionalHints = "nomipmaps";
	EXPECT_FALSE( Uploaded( Load( id ) ).bMipMaps );
}

TEST_F( BitmapTextureTest, UnreadableImageBecomesAPlaceholder )
{
	m_Dir.WriteFile( "broken.png", "not a png" );
	// A file that cannot be decoded still gives a usable texture. Its source is a single pixel,
	// enlarged to the 8x8 texture.
	const RageTexture *p = Load( m_Dir.VPath( "broken.png" ) );
	EXPECT_EQ( p->GetTextureWidth(), 8 );
	EXPECT_EQ( p->GetSourceWidth(), 1 );
	uint8_t v[4];
	const RageDisplay_Recording::Texture &t = Uploaded( p );
	RageSurfaceUtils::GetRGBA( t.pLastUpload->pixels, t.pLastUpload.get(), v );
	EXPECT_EQ( v[0], 255 );
	EXPECT_EQ( v[1], 16 );
	EXPECT_EQ( v[2], 255 );
}

TEST_F( BitmapTextureTest, DisplaytoolTextureShowsSizesFormatAndFrames )
{
	MakeImage( m_Dir, "sheet 2x1.png", "-size 300x200 xc:red" );
	int iExit = -1;
	// The quoting keeps the space in the file name from splitting the argument.
	const std::string sOut = RunTool( "displaytool", "texture " + ShellQuote( m_Dir.HostPath( "sheet 2x1.png" ) ) + " --depth 32 --maxsize 256", &iExit );
	EXPECT_EQ( iExit, 0 );
	// The width is cut from 300 to the limit of 256 while the height stays at 200 and is padded to
	// 256. Each of the two frames is half the width, and 200 / 256 gives the 0.78125.
	EXPECT_EQ( sOut, "source 300x200\nimage 256x200\ntexture 256x256\nformat FMT_RGBA8 opaque\nframes 2x1\n"
		"frame 0 (0,0,0.5,0.78125)\nframe 1 (0.5,0,1,0.78125)\n" );
	// The tool accepts no depth of 24 and reports the bad argument with status 2.
	RunTool( "displaytool", "texture x --depth 24", &iExit );
	EXPECT_EQ( iExit, 2 );
}
