/*
 * Builds small images in memory and checks the pixels, palettes, masks and error texts that the
 * BMP, GIF and XPM readers, and the search across formats, give for them. File images go through a
 * test directory: bytes are written under a name, then read back by virtual path, while XPM data
 * is passed straight in as lines of text. A good image must come back as a surface that the test
 * then owns; a bad one must leave a null pointer and a reason. The GIF size test also puts a local
 * preferences object behind the global PREFSMAN pointer.
 */
#include "core/global.h"
#include "display/RageSurface_Load.h"
#include "display/RageSurface_Load_BMP.h"
#include "display/RageSurface_Load_GIF.h"
#include "display/RageSurface_Load_JPEG.h"
#include "display/RageSurface_Load_PNG.h"
#include "display/RageSurface_Load_XPM.h"
#include "display/RageSurface_Save_PNG.h"
#include "files/RageFile.h"
#include "config/PrefsManager.h"
#include "ImageFixtures.h"
#include "ImageTestUtil.h"
#include <memory>

using namespace ImageFixtures;
typedef std::unique_ptr<RageSurface> SurfacePtr;

namespace
{
// Returns a raw pointer that the caller must own, or null with the reason in sError. The extension
// in sName matters, because LoadSurface uses it to pick the first reader to try.
RageSurface *Load( const TestDir &dir, const std::string &sName, const std::string &sBytes, CStdString &sError, bool bHeaderOnly = false )
{
	dir.WriteFile( sName, sBytes );
	return LoadSurface( dir.VPath( sName ), sError, bHeaderOnly );
}

// Takes ints so that values above 0x7F can be listed without a narrowing error, and keeps zero
// bytes, which would end a plain C string.
std::string Row( std::initializer_list<int> bytes )
{
	std::string s;
	for( int b: bytes )
		s += char( b );
	return s;
}

std::string SmallPNG( const TestDir &dir )
{
	SurfacePtr p( ImageTest::MakeRGBA( 3, 2, []( int x, int y ) { return RageSurfaceColor( uint8_t( x * 80 ), uint8_t( y * 90 ), 7, 255 ); } ) );
	RageFile f;
	EXPECT_TRUE( f.Open( dir.VPath( "small.png" ), RageFile::WRITE ) );
	CStdString sError;
	EXPECT_TRUE( SavePNG( p.get(), f, sError ) ) << sError;
	// Closed before the read below, so that no written bytes are still waiting in a buffer.
	f.Close();
	return dir.ReadFile( "small.png" );
}
}

TEST( LoadBMP, PalettedRowsAndBitFields )
{
	TestDir dir;
	CStdString sError;
	const std::string sPal16 = std::string( 16 * 4, '\x10' );

	BMPFields b4;
	// Four bits per pixel, high half first: 0x12 gives 1 and 2, 0x34 gives 3 and 4. The two zeros
	// pad the row to a multiple of four bytes.
	b4.iWidth = 4; b4.iBPP = 4; b4.sPalette = sPal16; b4.sPixels = Row( { 0x12, 0x34, 0, 0 } );
	SurfacePtr p( Load( dir, "a.bmp", MakeBMP( b4 ), sError ) );
	ASSERT_TRUE( p ) << sError;
	EXPECT_EQ( Row( { 1, 2, 3, 4 } ), std::string( (const char *) p->pixels, 4 ) );
	// The fourth byte of each palette entry is 0x10 too, yet alpha must be 255: that byte is not
	// read as alpha. Entry 16 lies past the 16 stored colours and must be transparent.
	EXPECT_EQ( p->fmt.palette->colors[15], RageSurfaceColor( 16, 16, 16, 255 ) );
	EXPECT_EQ( p->fmt.palette->colors[16].a, 0 );

	BMPFields b1;
	// One bit per pixel, highest bit first, so 0x80 sets just the leftmost of the eight pixels.
	// The palette is two entries of four bytes.
	b1.iWidth = 8; b1.iBPP = 1; b1.sPalette = std::string( 8, '\x20' ); b1.sPixels = Row( { 0x80, 0, 0, 0 } );
	p.reset( Load( dir, "b.bmp", MakeBMP( b1 ), sError ) );
	ASSERT_TRUE( p ) << sError;
	EXPECT_EQ( Row( { 1, 0, 0, 0, 0, 0, 0, 0 } ), std::string( (const char *) p->pixels, 8 ) );

	// OS/2 header: three-byte palette entries; rows bottom-up.
	BMPFields os2;
	os2.iWidth = 1; os2.iHeight = 2; os2.iBPP = 8; os2.iHeaderSize = 12;
	os2.sPalette = std::string( 256 * 3, '\0' );
	// Entries are stored blue, green, red, so the red of entry 1 is byte 3 * 1 + 2 = 5.
	os2.sPalette[3 * 1 + 2] = char( 200 ); // entry 1: red 200
	// Each one-pixel row is padded to four bytes. The first stored row is the bottom one, so its 1
	// must land at pixels[pitch].
	os2.sPixels = Row( { 1, 0, 0, 0, 0, 0, 0, 0 } );
	p.reset( Load( dir, "c.bmp", MakeBMP( os2 ), sError ) );
	ASSERT_TRUE( p ) << sError;
	EXPECT_EQ( p->pixels[p->pitch], 1 );
	EXPECT_EQ( p->fmt.palette->colors[1], RageSurfaceColor( 200, 0, 0, 255 ) );

	BMPFields b16;
	// With no compression value set, 16 bits per pixel must be read as 5-5-5, hence the red mask
	// 0x7C00.
	b16.iWidth = 2; b16.iBPP = 16; b16.sPixels = Row( { 0xFF, 0x7F, 0, 0 } );
	p.reset( Load( dir, "d.bmp", MakeBMP( b16 ), sError ) );
	ASSERT_TRUE( p ) << sError;
	EXPECT_EQ( p->fmt.Rmask, 0x7C00u );
	EXPECT_EQ( p->fmt.Bmask, 0x1Fu );
	// The same pixels again, now with the masks given in the file. These are 5-6-5, so the result
	// must differ from the 5-5-5 default above.
	b16.iCompression = 3;
	b16.sMasks.clear();
	for( uint32_t m: { 0xF800u, 0x7E0u, 0x1Fu } )
		LE32( b16.sMasks, m );
	p.reset( Load( dir, "e.bmp", MakeBMP( b16 ), sError ) );
	ASSERT_TRUE( p ) << sError;
	EXPECT_EQ( p->fmt.Rmask, 0xF800u );
	EXPECT_EQ( p->fmt.Gmask, 0x7E0u );
	EXPECT_EQ( p->fmt.Amask, 0u );

	BMPFields b24;
	// Stored as blue 1, green 2, red 3 and one padding byte, so GetRGBA must give red 3 first and
	// blue 1 third.
	b24.iWidth = 1; b24.iBPP = 24; b24.sPixels = Row( { 1, 2, 3, 0 } );
	p.reset( Load( dir, "f.bmp", MakeBMP( b24 ), sError ) );
	ASSERT_TRUE( p ) << sError;
	uint8_t v[4];
	RageSurfaceUtils::GetRGBA( p->pixels, p.get(), v );
	EXPECT_EQ( v[0], 3 );
	EXPECT_EQ( v[2], 1 );
}

TEST( LoadBMP, HostileHeadersAreRefused )
{
	TestDir dir;
	// The four zero bytes hold one padded row of a 1x1 image at up to 32 bits per pixel. Larger
	// sizes therefore claim data that is not there.
	const auto Fields = []( int32_t w, int32_t h, int bpp ) {
		BMPFields b;
		b.iWidth = w; b.iHeight = h; b.iBPP = bpp;
		b.sPixels = std::string( 4, '\0' );
		return b;
	};
	// Each mask is ten bits wide, more than an eight-bit channel holds.
	BMPFields wideMask = Fields( 1, 1, 32 );
	wideMask.iCompression = 3;
	for( uint32_t m: { 0x3FF00000u, 0xFFC00u, 0x3FFu } )
		LE32( wideMask.sMasks, m );
	BMPFields palettedFields = Fields( 1, 1, 8 );
	palettedFields.iCompression = 3;
	// Eight bits can index 256 colours at most, so a count of 300 must be refused.
	BMPFields tooManyColors = Fields( 1, 1, 8 );
	tooManyColors.iColors = 300;
	BMPFields rle = Fields( 1, 1, 8 );
	rle.iCompression = 1;

	// Each message is searched for as a part of the error. In the 1000x1000 case the header asks
	// for 3,000,000 bytes of pixels and four are present.
	const struct { BMPFields fields; const char *szError; } cases[] = {
		{ Fields( 4, -4, 24 ), "unsupported image size" },
		{ Fields( 4, 100000, 24 ), "unsupported image size" },
		{ Fields( 20000, 1, 24 ), "unsupported image size" },
		{ Fields( 0, 1, 24 ), "unsupported image size" },
		{ Fields( 1000, 1000, 24 ), "pixel data extends past the end of the file" },
		{ Fields( 1, 1, 7 ), "unsupported bpp 7" },
		{ wideMask, "unsupported bit field mask" },
		{ palettedFields, "BI_BITFIELDS unexpected with bpp 8" },
		{ tooManyColors, "unexpected colors 300" },
		{ rle, "unsupported compression 1" },
	};
	for( const auto &c: cases )
	{
		dir.WriteFile( "x.bmp", MakeBMP( c.fields ) );
		// Starts as null so that the check after the call shows a failed load leaves no surface
		// behind.
		RageSurface *p = nullptr;
		CStdString sError;
		EXPECT_EQ( LoadBMP( dir.VPath( "x.bmp" ), p, false, sError ), LOAD_FAILED ) << c.szError;
		EXPECT_EQ( p, nullptr );
		EXPECT_NE( sError.find( c.szError ), std::string::npos ) << sError;
	}

	// A header size the reader does not know, and data cut short.
	std::string sBad = MakeBMP( Fields( 1, 1, 24 ) );
	// Byte 14 follows the 14-byte file header and is the low byte of the info header's size, which
	// turns 40 into 64.
	sBad[14] = 64;
	dir.WriteFile( "y.bmp", sBad );
	CStdString sError;
	RageSurface *p = nullptr;
	EXPECT_EQ( LoadBMP( dir.VPath( "y.bmp" ), p, false, sError ), LOAD_FAILED );
	EXPECT_EQ( sError, "expected header size of 40, got 64" );
	// Thirty bytes end the file 16 bytes into the 40-byte info header.
	dir.WriteFile( "z.bmp", MakeBMP( Fields( 1, 1, 24 ) ).substr( 0, 30 ) );
	EXPECT_EQ( LoadBMP( dir.VPath( "z.bmp" ), p, false, sError ), LOAD_FAILED );
	EXPECT_EQ( sError, "Unexpected end of file" );
	// A wrong signature gives LOAD_UNKNOWN_FORMAT rather than LOAD_FAILED. The difference matters
	// to LoadSurface, which goes on to other readers after the first and stops at the second.
	dir.WriteFile( "n.bmp", "PK\x03\x04 not a bitmap" );
	EXPECT_EQ( LoadBMP( dir.VPath( "n.bmp" ), p, false, sError ), LOAD_UNKNOWN_FORMAT );
	EXPECT_EQ( sError, "not a BMP" );
}

TEST( LoadGIF, InterlaceTransparencyAndFirstImage )
{
	TestDir dir;
	CStdString sError;
	GIFImage inter;
	inter.iWidth = 2; inter.iHeight = 8; inter.bInterlaced = true; inter.iTransparent = 5;
	// Row i of the stream holds i and 100 + i, so a pixel tells which stream row it came from.
	for( int i = 0; i < 8; ++i )
		inter.values.insert( inter.values.end(), { uint8_t( i ), uint8_t( 100 + i ) } );
	// All nines, so that pixels taken from the second image would show up in the checks on the
	// first.
	GIFImage second;
	second.iWidth = 2; second.iHeight = 8; second.values.assign( 16, 9 );

	SurfacePtr p( Load( dir, "a.gif", MakeGIF( { inter, second } ), sError ) );
	ASSERT_TRUE( p ) << sError;
	// Interlaced rows come in four passes: every eighth from 0, every eighth from 4, every fourth
	// from 2, every second from 1.
	const int aRowOrder[8] = { 0, 4, 2, 6, 1, 3, 5, 7 };
	for( int i = 0; i < 8; ++i )
	{
		EXPECT_EQ( p->pixels[aRowOrder[i] * p->pitch], i ) << "stream row " << i;
		EXPECT_EQ( p->pixels[aRowOrder[i] * p->pitch + 1], 100 + i );
	}
	for( int i = 0; i < 256; ++i )
		EXPECT_EQ( p->fmt.palette->colors[i].a, i == 5 ? 0 : 255 ) << i;
	EXPECT_EQ( p->fmt.palette->colors[10], RageSurfaceColor( 10, 245, 5, 255 ) );

	// An interlaced image shorter than the passes still fills every row.
	GIFImage shortImg;
	// With three rows the pass from row 4 is empty. Stream rows 7, 8, 9 go to rows 0, 2 and 1,
	// which reads 7, 9, 8 from the top.
	shortImg.iWidth = 1; shortImg.iHeight = 3; shortImg.bInterlaced = true;
	shortImg.values = { 7, 8, 9 };
	p.reset( Load( dir, "b.gif", MakeGIF( { shortImg } ), sError ) );
	ASSERT_TRUE( p ) << sError;
	EXPECT_EQ( Row( { 7, 9, 8 } ), std::string( (const char *) p->pixels, 3 ) );

	// A long stream across many clear codes and data blocks.
	GIFImage big;
	big.iWidth = 100; big.iHeight = 30;
	for( int i = 0; i < 3000; ++i )
		big.values.push_back( uint8_t( i * 7 ) );
	p.reset( Load( dir, "c.gif", MakeGIF( { big } ), sError ) );
	ASSERT_TRUE( p ) << sError;
	// One compare covers the whole image because the rows lie without padding, with a pitch of
	// 100.
	EXPECT_EQ( 0, memcmp( p->pixels, big.values.data(), 3000 ) );
}

TEST( LoadGIF, CompressedStreamAndErrors )
{
	TestDir dir;
	CStdString sError;
	// Min code size 2: clear, 1, 6 (= "1 1", a code not yet in the table),
	// 6, end: pixels 1 1 1 1 1.
	GIFImage kwk;
	kwk.iWidth = 5; kwk.iHeight = 1;
	// Code size 2, a block of two bytes, then the end of the blocks. Read in threes from the low
	// bit, 0x8C 0x2D begins 4 (clear), 1, 6, 6. Code 6 is used while it is being defined, as the
	// previous string plus its own first pixel, so the pixels are 1, then 1 1, then 1 1.
	kwk.sData = Row( { 2, 2, 0x8C, 0x2D, 0 } );
	SurfacePtr p( Load( dir, "k.gif", MakeGIF( { kwk } ), sError ) );
	ASSERT_TRUE( p ) << sError;
	EXPECT_EQ( Row( { 1, 1, 1, 1, 1 } ), std::string( (const char *) p->pixels, 5 ) );

	// Garbage codes with the widest code size end decoding cleanly.
	GIFImage junk;
	junk.iWidth = 64; junk.iHeight = 64;
	// A minimum code size of 11 makes the first codes 12 bits wide, the limit for GIF.
	junk.sData = std::string( 1, char( 11 ) );
	for( int i = 0; i < 40; ++i )
		junk.sData += char( 255 ) + std::string( 255, char( 0xFF - i ) );
	// The zero-length block that ends the data. It is built with a count because a "\0" literal
	// would append nothing.
	junk.sData += std::string( 1, '\0' );
	p.reset( Load( dir, "j.gif", MakeGIF( { junk } ), sError ) );
	EXPECT_TRUE( p );

	// These messages must match exactly. The second file has its seven descriptor bytes, so the
	// version is what fails; the cut at 785 bytes falls inside the image descriptor.
	const struct { std::string sFile; const char *szError; } cases[] = {
		{ "GIF89a", "failed to read screen descriptor" },
		{ "GIF88a1234567", "bad version number, not '87a' or '89a'" },
		{ MakeGIF( {} ), "only 0 image found in file" },
		{ MakeGIF( { kwk } ).substr( 0, 785 ), "couldn't read left/top/width/height" },
	};
	for( const auto &c: cases )
	{
		dir.WriteFile( "x.gif", c.sFile );
		RageSurface *pImg = nullptr;
		EXPECT_EQ( LoadGIF( dir.VPath( "x.gif" ), pImg, false, sError ), LOAD_FAILED ) << c.szError;
		EXPECT_EQ( sError, c.szError );
		EXPECT_EQ( pImg, nullptr );
	}
}

// Sizes are checked from the header before pixel memory is allocated: a
// side too long, more pixels than "MaxImagePixels", or far more than the
// rest of the file could hold (a 124-byte file once asked for 210 MB).
TEST( LoadGIF, PictureSizeIsCheckedFromTheHeader )
{
	TestDir dir;
	PrefsManager prefs;
	// The reader takes its pixel limit from this global, so it must be set before the first load.
	PREFSMAN = &prefs;
	// Whatever size the header claims, the data holds a single pixel.
	const auto Sized = []( int iWidth, int iHeight ) {
		GIFImage img;
		img.iWidth = iWidth; img.iHeight = iHeight; img.values = { 1 };
		return MakeGIF( { img } );
	};
	// The cases separate the checks. 60000x60000 fails on its sides, and its 3,600,000,000 pixels
	// would not fit a signed 32-bit int. 3000x3000 is below the limit of 67,108,864 but too much
	// for seven bytes. 30x30 is 900 pixels against a limit of 800.
	const struct { std::string sFile; int iMaxPixels; const char *szError; } cases[] = {
		{ Sized( 60000, 60000 ), 64 << 20, "unsupported image size 60000x60000" },
		{ Sized( 14344, 14392 ), 64 << 20, "image size 14344x14392 is 206438848 pixels, more than the 67108864 allowed (\"MaxImagePixels\")" },
		{ Sized( 3000, 3000 ), 64 << 20, "pixel data larger than the file can hold (3000x3000 from 7 bytes)" },
		{ Sized( 30, 30 ), 800, "more than the 800 allowed" },
	};
	for( const auto &c: cases )
	{
		prefs.m_iMaxImagePixels.Set( c.iMaxPixels );
		dir.WriteFile( "h.gif", c.sFile );
		RageSurface *pImg = nullptr;
		CStdString sError;
		EXPECT_EQ( LoadGIF( dir.VPath( "h.gif" ), pImg, false, sError ), LOAD_FAILED ) << c.szError;
		EXPECT_EQ( pImg, nullptr );
		EXPECT_NE( sError.find( c.szError ), std::string::npos ) << sError;
	}
	// A file that could be the start of its picture decodes in part.
	prefs.m_iMaxImagePixels.Set( 64 << 20 );
	CStdString sError;
	// 4,000,000 pixels from the same data are accepted where 9,000,000 were not. The one stored
	// pixel is decoded and the next reads as 0.
	SurfacePtr p( Load( dir, "partial.gif", Sized( 2000, 2000 ), sError ) );
	ASSERT_TRUE( p ) << sError;
	EXPECT_EQ( p->pixels[0], 1 );
	EXPECT_EQ( p->pixels[1], 0 );
	// prefs is about to be destroyed, and code run later would otherwise follow a dangling
	// pointer.
	PREFSMAN = nullptr;
}

TEST( LoadSurface, ExtensionFirstThenTheOthers )
{
	TestDir dir;
	const std::string sPNG = SmallPNG( dir );
	CStdString sError;

	SurfacePtr p, tga;
	std::string sLog;
	{
		// Captures the log of these two loads alone; the text is copied out before the capture
		// ends.
		LogCapture log;
		p.reset( Load( dir, "x.jpg", sPNG, sError ) );
		tga.reset( Load( dir, "x.tga", sPNG, sError ) );
		sLog = log.Text();
	}
	ASSERT_TRUE( p ) << sError;
	ASSERT_TRUE( tga ) << sError;
	EXPECT_EQ( p->w, 3 );

	EXPECT_NE( sLog.find( "File \"" + dir.VPath( "x.jpg" ) + "\" is really png" ), std::string::npos ) << sLog;
	// The tga is tried as bmp, gif, jpg, then png.
	const size_t iTga = sLog.find( "Format bmp failed: not a BMP", sLog.find( "is really png" ) );
	ASSERT_NE( iTga, std::string::npos ) << sLog;
	const size_t iGif = sLog.find( "Format gif failed: not a GIF file", iTga );
	const size_t iJpg = sLog.find( "Format jpg failed", iGif );
	const size_t iWarn = sLog.find( "x.tga\" is really png", iJpg );
	EXPECT_TRUE( iGif != std::string::npos && iJpg != std::string::npos && iWarn != std::string::npos ) << sLog;

	// A damaged bitmap stops the search with its own reason; junk runs out
	// of readers; a missing file gives the file's error.
	EXPECT_EQ( Load( dir, "bad.png", MakeBMP( BMPFields() ).substr( 0, 40 ), sError ), nullptr );
	EXPECT_EQ( sError, "Unexpected end of file" );
	EXPECT_EQ( Load( dir, "junk.png", "just some text", sError ), nullptr );
	EXPECT_EQ( sError, "Unknown file format" );
	EXPECT_EQ( LoadSurface( dir.VPath( "missing.png" ), sError ), nullptr );
	EXPECT_FALSE( sError.empty() );

	// Header only: the size, no pixels.
	SurfacePtr hdr( Load( dir, "h.png", sPNG, sError, true ) );
	ASSERT_TRUE( hdr );
	EXPECT_EQ( hdr->w, 3 );
	EXPECT_EQ( hdr->h, 2 );
	EXPECT_EQ( hdr->pixels, nullptr );
}

TEST( LoadXPM, ColoursRowsAndErrors )
{
	// The first line is width, height, number of colours and characters per pixel; colours and
	// rows follow, and a null ends the list. Colours are numbered in order, a = 0 and b = 1, so
	// the rows read 0 1 and 1 0.
	const char *const good[] = { "2 2 2 1", "a c #FF0000", "b c #00ff00", "ab", "ba", nullptr };
	CStdString sError;
	SurfacePtr p( LoadXPM( good, sError ) );
	ASSERT_TRUE( p ) << sError;
	EXPECT_EQ( p->fmt.palette->colors[1], RageSurfaceColor( 0, 255, 0, 255 ) );
	EXPECT_EQ( Row( { 0, 1, 1, 0 } ), std::string( (const char *) p->pixels, 4 ) );

	const char *const fiveChars[] = { "1 1 1 5", nullptr };
	const char *const shortRow[] = { "2 1 1 1", "a c #000000", "a", nullptr };
	const char *const unknown[] = { "1 1 1 1", "a c #000000", "z", nullptr };
	// Two rows are promised and one is given, so the reader must stop at the null rather than step
	// past it.
	const char *const missing[] = { "1 2 1 1", "a c #000000", "a", nullptr };
	const char *const threeValues[] = { "1 1 1", nullptr };
	const struct { const char *const *lines; const char *szError; } cases[] = {
		{ fiveChars, "spec error" },
		{ threeValues, "parse error reading specs" },
		{ shortRow, "row 0 is not expected length (1 != 2)" },
		{ unknown, "0x0 is unknown color \"z\"" },
		{ missing, "short file" },
	};
	for( const auto &c: cases )
	{
		EXPECT_EQ( LoadXPM( c.lines, sError ), nullptr );
		EXPECT_EQ( sError, c.szError );
	}
}
