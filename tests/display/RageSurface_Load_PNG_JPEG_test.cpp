// The library-backed readers, checked against ImageMagick as an independent
// writer and reader.
#include "core/global.h"
#include "display/RageSurface_Load.h"
#include "display/RageSurface_Load_JPEG.h"
#include "display/RageSurface_Load_PNG.h"
#include "ImageTestUtil.h"
#include <memory>
#include <zlib.h>
#include <cstdio>
extern "C" {
#include <jpeglib.h>
}

typedef std::unique_ptr<RageSurface> SurfacePtr;

namespace
{
// Appends the most significant byte first, the order PNG uses for its chunk lengths and checksums.
void BE32( std::string &s, uint32_t v )
{
	for( int i = 3; i >= 0; --i )
		s += char( v >> (8 * i) );
}

// Runs convert with the arguments, writing sOut in the folder.
void Convert( const TestDir &dir, const std::string &sArgs, const std::string &sOut )
{
	// sArgs reaches the shell as it is, so callers quote what needs it. A failed ASSERT returns
	// from this helper only, and the calling test goes on.
	int iExit = -1;
	const std::string sOutput = RunCommand( "convert " + sArgs + " " + ShellQuote( dir.HostPath( sOut ) ) + " 2>&1", &iExit );
	ASSERT_EQ( iExit, 0 ) << sArgs << ": " << sOutput;
	// The file was written by another process, so cached directory listings are dropped before the
	// test looks for it.
	FILEMAN->FlushDirCache();
}

// Compresses an image with every sample set to 100 and returns the file's bytes. The same colour
// space is used for input and storage, so no conversion takes place.
std::string EncodeJPEG( int iWidth, int iHeight, int iComponents, J_COLOR_SPACE space )
{
	jpeg_compress_struct cinfo;
	jpeg_error_mgr jerr;
	cinfo.err = jpeg_std_error( &jerr );
	jpeg_create_compress( &cinfo );
	unsigned char *pBuf = nullptr;
	unsigned long iSize = 0;
	// Starting from a null buffer, libjpeg allocates the memory itself and enlarges it as needed.
	// pBuf and iSize are final only after jpeg_finish_compress, and the caller has to free the
	// buffer.
	jpeg_mem_dest( &cinfo, &pBuf, &iSize );
	cinfo.image_width = iWidth;
	cinfo.image_height = iHeight;
	cinfo.input_components = iComponents;
	cinfo.in_color_space = space;
	// The defaults depend on the input colour space and component count, so those are set first.
	// For RGB they would choose YCbCr, which the next call overrides.
	jpeg_set_defaults( &cinfo );
	jpeg_set_colorspace( &cinfo, space );
	jpeg_start_compress( &cinfo, TRUE );
	std::vector<JSAMPLE> row( iWidth * iComponents, 100 );
	while( cinfo.next_scanline < cinfo.image_height )
	{
		JSAMPROW p = row.data();
		jpeg_write_scanlines( &cinfo, &p, 1 );
	}
	jpeg_finish_compress( &cinfo );
	jpeg_destroy_compress( &cinfo );
	const std::string s( (const char *) pBuf, iSize );
	free( pBuf );
	return s;
}

// ImageMagick writes CMYK as Adobe YCCK; libjpeg can write plain CMYK.
std::string CmykJPEG()
{
	return EncodeJPEG( 8, 8, 4, JCS_CMYK );
}

// A small JPEG whose frame header claims another size.
std::string JPEGClaiming( int iWidth, int iHeight )
{
	std::string s = EncodeJPEG( 8, 8, 3, JCS_RGB );
	// FF C0 starts the baseline frame header. After the marker come two bytes of length and one of
	// precision, so the height is at offset 5 and the width at 7, high byte first: 12808 is
	// 0x3208, stored as 0x32, 0x08. The compressed data stays that of an 8x8 image.
	const size_t iSOF = s.find( "\xFF\xC0" );
	EXPECT_NE( iSOF, std::string::npos );
	s[iSOF + 5] = char( iHeight >> 8 ); s[iSOF + 6] = char( iHeight );
	s[iSOF + 7] = char( iWidth >> 8 ); s[iSOF + 8] = char( iWidth );
	return s;
}

// An 8-bit source with every kind of pixel: a colour gradient, grey steps
// and a transparent corner.
const char *const SOURCE = "-size 17x13 gradient:red-blue \\( -size 17x13 gradient:white-black \\) -compose multiply -composite "
	"-fill 'rgba(0,255,0,0.5)' -draw 'rectangle 0,0 4,4' -fill none -draw 'color 16,12 reset'";
}

TEST( LoadPNG, EveryDepthAndColourTypeMatchesImageMagick )
{
	REQUIRE_CONVERT();
	TestDir dir;
	Convert( dir, SOURCE, "src.png" );
	const std::string sSrc = ShellQuote( dir.HostPath( "src.png" ) );
	// The color-type numbers are PNG's own: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB
	// with alpha. The trns cases mark one colour as transparent instead of storing an alpha
	// channel.
	const struct { const char *szName, *szArgs; } cases[] = {
		{ "gray1", "-alpha off -colorspace gray -threshold 50% -depth 1 -define png:color-type=0" },
		{ "gray2", "-alpha off -colorspace gray -depth 2 -define png:color-type=0" },
		{ "gray4", "-alpha off -colorspace gray -depth 4 -define png:color-type=0" },
		{ "gray8", "-alpha off -colorspace gray -depth 8 -define png:color-type=0" },
		{ "gray16", "-alpha off -colorspace gray -depth 16 -define png:color-type=0" },
		{ "gray8-trns", "-background black -alpha remove -colorspace gray -depth 8 -transparent black -define png:color-type=0" },
		{ "gray2-trns", "-background black -alpha remove -colorspace gray -depth 2 -transparent black -define png:color-type=0 -define png:bit-depth=2" },
		{ "graya8", "-colorspace gray -depth 8 -define png:color-type=4" },
		{ "graya16", "-colorspace gray -depth 16 -define png:color-type=4" },
		{ "pal1", "-alpha off -colors 2 -define png:color-type=3 -define png:bit-depth=1" },
		{ "pal2", "-alpha off -colors 4 -define png:color-type=3 -define png:bit-depth=2" },
		{ "pal4", "-alpha off -colors 16 -define png:color-type=3 -define png:bit-depth=4" },
		{ "pal8", "-alpha off -colors 200 -define png:color-type=3 -define png:bit-depth=8" },
		{ "pal8-trns", "-colors 60 -define png:color-type=3" },
		{ "rgb8", "-alpha off -depth 8 -define png:color-type=2" },
		{ "rgb16", "-alpha off -depth 16 -define png:color-type=2" },
		{ "rgb8-trns", "-background black -alpha remove -transparent black -depth 8 -define png:color-type=2" },
		{ "rgba8", "-depth 8 -define png:color-type=6" },
		{ "rgba16", "-depth 16 -define png:color-type=6" },
		{ "rgb8-interlaced", "-alpha off -depth 8 -interlace PNG -define png:color-type=2" },
		{ "rgba8-interlaced", "-depth 8 -interlace PNG -define png:color-type=6" },
	};
	for( const auto &c: cases )
	{
		const std::string sFile = std::string( c.szName ) + ".png";
		Convert( dir, sSrc + " " + c.szArgs, sFile );
		CStdString sError;
		SurfacePtr p( LoadSurface( dir.VPath( sFile ), sError ) );
		ASSERT_TRUE( p ) << c.szName << ": " << sError;
		const std::string sOurs = ImageTest::RGBABytes( p.get() );
		// ImageMagick reads back the very file our reader was given, so whatever was lost in
		// making that file affects both sides equally.
		const std::string sTheirs = ImageTest::ConvertRGBA( dir.HostPath( sFile ) );
		ASSERT_EQ( sTheirs.size(), sOurs.size() ) << c.szName;
		// Comparing hashes keeps a failure message short, where the strings would print 17 * 13 *
		// 4 = 884 bytes. The loop below then finds the first differing byte: byte 70, for example,
		// is channel 2 of pixel 17, the first in row 1. Sizes were checked before, so the index is
		// valid in both strings.
		EXPECT_EQ( std::hash<std::string>()( sOurs ), std::hash<std::string>()( sTheirs ) ) << c.szName;
		if( sOurs != sTheirs )
			for( size_t i = 0; i < sOurs.size(); ++i )
				if( sOurs[i] != sTheirs[i] )
				{
					ADD_FAILURE() << c.szName << ": first difference at byte " << i << ": " << int( (uint8_t) sOurs[i] ) << " vs " << int( (uint8_t) sTheirs[i] );
					break;
				}
	}
}

TEST( LoadPNG, SurfaceKinds )
{
	REQUIRE_CONVERT();
	TestDir dir;
	Convert( dir, std::string( SOURCE ) + " -alpha off -depth 16 -define png:color-type=2", "rgb16.png" );
	Convert( dir, "-size 2x1 xc:red -fill black -draw 'point 1,0' -transparent black -define png:color-type=2", "rgbt.png" );

	CStdString sError;
	SurfacePtr p( LoadSurface( dir.VPath( "rgb16.png" ), sError ) );
	ASSERT_TRUE( p ) << sError;
	// 16-bit channels are reduced to 8 bits each. The surface still uses 32 bits per pixel, but
	// without an alpha mask.
	EXPECT_EQ( p->format->BitsPerPixel, 32 );
	EXPECT_EQ( p->format->Rmask, 0xFFu );
	EXPECT_EQ( p->format->Amask, 0u );

	p.reset( LoadSurface( dir.VPath( "rgbt.png" ), sError ) );
	ASSERT_TRUE( p ) << sError;
	// Here black is marked as transparent, and that alone makes the reader provide an alpha
	// channel.
	EXPECT_EQ( p->format->Amask, 0xFF000000u );
}

TEST( LoadPNG, HostileFilesAreRefused )
{
	TestDir dir;
	// IHDR 1x1 grey 16-bit, then a tRNS key of 0x1234: outside the palette.
	const auto Chunk = []( const std::string &sType, const std::string &sData ) {
		std::string s;
		BE32( s, sData.size() );
		s += sType + sData;
		BE32( s, crc32( crc32( 0, nullptr, 0 ), (const Bytef *) (sType + sData).data(), (uInt) (sType + sData).size() ) );
		return s;
	};
	const std::string sSig = "\x89PNG\r\n\x1a\n";
	// The explicit lengths are needed because the data contains zero bytes, at which a plain C
	// string would end.
	const std::string sIHDR16 = Chunk( "IHDR", std::string( "\0\0\0\1\0\0\0\1\x10\0\0\0\0", 13 ) );
	const std::string sTRNS = Chunk( "tRNS", std::string( "\x12\x34", 2 ) );
	const std::string sIDAT = Chunk( "IDAT", std::string( "\x78\x9c\x63\x60\x60\x00\x00\x00\x04\x00\x01", 11 ) );
	const std::string sIEND = Chunk( "IEND", "" );
	const std::string sIHDRHuge = Chunk( "IHDR", std::string( "\0\1\0\0\0\0\0\1\x08\0\0\0\0", 13 ) );
	// 8192 * 8192 is 67108864 pixels, exactly the limit. This size therefore passes the pixel
	// limit and is refused because so little data follows. The next header doubles both sides and
	// exceeds the limit.
	const std::string sIHDRBig = Chunk( "IHDR", std::string( "\0\0\x20\0\0\0\x20\0\x08\6\0\0\0", 13 ) );
	const std::string sIHDROverBudget = Chunk( "IHDR", std::string( "\0\0\x40\0\0\0\x40\0\x08\6\0\0\0", 13 ) );

	// A key no palette entry can hold is dropped; the image loads.
	{
		// The one row: filter 0 and one 16-bit sample.
		const Bytef aRow[3] = { 0, 0x12, 0x34 };
		Bytef aPacked[64];
		// compress takes the buffer's capacity in iPacked and replaces it with the packed length.
		uLongf iPacked = sizeof( aPacked );
		ASSERT_EQ( compress( aPacked, &iPacked, aRow, sizeof( aRow ) ), Z_OK );
		const std::string sRowIDAT = Chunk( "IDAT", std::string( (const char *) aPacked, iPacked ) );
		dir.WriteFile( "key.png", sSig + sIHDR16 + sTRNS + sRowIDAT + sIEND );
		RageSurface *p = nullptr;
		CStdString sError;
		ASSERT_EQ( LoadPNG( dir.VPath( "key.png" ), p, false, sError ), LOAD_OK ) << sError;
		ASSERT_NE( p, nullptr );
		// The sample equals the key, so the pixel would be the transparent one if the key were
		// applied. All 256 entries must stay opaque.
		for( int i = 0; i < 256; ++i )
			EXPECT_EQ( p->fmt.palette->colors[i].a, 255 ) << i;
		delete p;
	}
	// The refused sizes give LOAD_FAILED, while a file that ends right after its header is
	// reported as an unknown format, just like plain text.
	const struct { std::string sFile; ImageLoadResult result; const char *szError; } cases[] = {
		{ sSig + sIHDRHuge + sIDAT + sIEND, LOAD_FAILED, "unsupported image size 65536x1" },
		{ sSig + sIHDRBig + sIDAT + sIEND, LOAD_FAILED, "pixel data larger than the file can hold" },
		{ sSig + sIHDROverBudget + sIDAT + sIEND, LOAD_FAILED, "image size 16384x16384 is 268435456 pixels, more than the 67108864 allowed" },
		{ sSig + sIHDR16, LOAD_UNKNOWN_FORMAT, "Unexpected EOF" },
		{ "not a png", LOAD_UNKNOWN_FORMAT, "Not a PNG file" },
	};
	for( const auto &c: cases )
	{
		dir.WriteFile( "x.png", c.sFile );
		RageSurface *p = nullptr;
		CStdString sError;
		EXPECT_EQ( LoadPNG( dir.VPath( "x.png" ), p, false, sError ), c.result ) << c.szError;
		// A refused file leaves the pointer null, so the caller has nothing to delete.
		EXPECT_EQ( p, nullptr );
		EXPECT_NE( sError.find( c.szError ), std::string::npos ) << sError;
	}
}

TEST( LoadJPEG, GreyColourAndUnsupported )
{
	REQUIRE_CONVERT();
	TestDir dir;
	// The turn makes the image 256 wide, with black at the left and white at the right, so the
	// first row covers the whole grey range.
	Convert( dir, "-size 4x256 gradient:black-white -rotate -90 -colorspace gray -quality 100", "grey.jpg" );
	Convert( dir, "-size 8x8 'xc:rgb(200,30,10)' -quality 100", "colour.jpg" );
	Convert( dir, "-size 64x64 gradient:red-blue -quality 90", "long.jpg" );
	dir.WriteFile( "cmyk.jpg", CmykJPEG() );

	CStdString sError;
	SurfacePtr p( LoadSurface( dir.VPath( "grey.jpg" ), sError ) );
	ASSERT_TRUE( p ) << sError;
	ASSERT_EQ( p->format->BytesPerPixel, 1 );
	// Grey images are loaded as palette indices, with entry i being grey i, so a pixel's byte is
	// its brightness.
	for( int i = 0; i < 256; ++i )
		ASSERT_EQ( p->fmt.palette->colors[i], RageSurfaceColor( uint8_t( i ), uint8_t( i ), uint8_t( i ), 255 ) );
	// JPEG is lossy even at quality 100, so the ends of the range get a small margin.
	EXPECT_LE( p->pixels[0], 2 );
	EXPECT_GE( p->pixels[255], 253 );

	p.reset( LoadSurface( dir.VPath( "colour.jpg" ), sError ) );
	ASSERT_TRUE( p ) << sError;
	EXPECT_EQ( p->format->BitsPerPixel, 24 );
	EXPECT_EQ( p->format->Rmask, 0xFFu );
	EXPECT_NEAR( p->pixels[0], 200, 3 );
	EXPECT_NEAR( p->pixels[2], 10, 3 );

	RageSurface *pImg = nullptr;
	EXPECT_EQ( LoadJPEG( dir.VPath( "cmyk.jpg" ), pImg, false, sError ), LOAD_UNKNOWN_FORMAT );
	EXPECT_EQ( sError, "Color format \"CMYK\" not supported" );
	// LoadJPEG itself names the colour format, but its unknown-format result makes LoadSurface end
	// with the general message, so the detail is lost on that path.
	EXPECT_EQ( LoadSurface( dir.VPath( "cmyk.jpg" ), sError ), nullptr );
	EXPECT_EQ( sError, "Unknown file format" );

	dir.WriteFile( "empty.jpg", "" );
	EXPECT_EQ( LoadJPEG( dir.VPath( "empty.jpg" ), pImg, false, sError ), LOAD_UNKNOWN_FORMAT );
	EXPECT_EQ( sError, "Empty input file" );

	// Cut short: decoded to the end with what libjpeg makes of it.
	const std::string sLong = dir.ReadFile( "long.jpg" );
	dir.WriteFile( "cut.jpg", sLong.substr( 0, sLong.size() * 3 / 4 ) );
	p.reset( LoadSurface( dir.VPath( "cut.jpg" ), sError ) );
	EXPECT_TRUE( p ) << sError;
}

// A header that claims a picture far larger than the file is refused before
// any pixel memory is allocated (a 234-byte file once asked for 614 MB).
TEST( LoadJPEG, PictureSizeIsCheckedFromTheHeader )
{
	TestDir dir;
	// The first claim is 12808 * 16128 = 206567424 pixels, over the limit. The second is 16000000,
	// within the limit but far more than the data of an 8x8 image can hold.
	const struct { std::string sFile; const char *szError; } cases[] = {
		{ JPEGClaiming( 12808, 16128 ), "more than the 67108864 allowed (\"MaxImagePixels\")" },
		{ JPEGClaiming( 4000, 4000 ), "pixel data larger than the file can hold" },
	};
	for( const auto &c: cases )
	{
		dir.WriteFile( "x.jpg", c.sFile );
		RageSurface *p = nullptr;
		CStdString sError;
		EXPECT_EQ( LoadJPEG( dir.VPath( "x.jpg" ), p, false, sError ), LOAD_FAILED ) << c.szError;
		EXPECT_EQ( p, nullptr );
		EXPECT_NE( sError.find( c.szError ), std::string::npos ) << sError;
	}
	// A plausible size for the data still decodes, cut short or not.
	dir.WriteFile( "ok.jpg", JPEGClaiming( 200, 100 ) );
	CStdString sError;
	SurfacePtr p( LoadSurface( dir.VPath( "ok.jpg" ), sError ) );
	ASSERT_TRUE( p ) << sError;
	// The width comes from the header, although the compressed data was made for 8x8 pixels.
	EXPECT_EQ( p->w, 200 );
}
