#include "core/global.h"
#include "display/RageSurface_Save_BMP.h"
#include "display/RageSurface_Save_JPEG.h"
#include "display/RageSurface_Save_PNG.h"
#include "display/RageSurface_Load.h"
#include "files/RageFile.h"
#include "files/RageFileObj.h"
#include "ImageTestUtil.h"
#include <memory>

typedef std::unique_ptr<RageSurface> SurfacePtr;
using ImageTest::MakeRGBA;

namespace
{
// A file on a full disk: the first iRoom bytes go, then every write fails.
class FullDiskFile: public RageFileObj
{
public:
	explicit FullDiskFile( size_t iRoom ): m_iRoom( iRoom ) {}
	int GetFileSize() const override { return 0; }
protected:
	int ReadInternal( void *, size_t ) override { return 0; }
	// A write is taken whole or refused. With 100 bytes of room, 60 go and leave 40; a write of 50
	// then fails and uses none of them.
	int WriteInternal( const void *, size_t iBytes ) override
	{
		if( iBytes > m_iRoom )
		{
			// SavePNG must hand this same text to its caller, as the last test checks.
			SetError( "No space left on device" );
			return -1;
		}
		m_iRoom -= iBytes;
		return (int) iBytes;
	}
	// The copy starts with the room left now, not with the room first given. The caller owns it.
	RageFileObj *CopyInternal() const override { return new FullDiskFile( m_iRoom ); }
private:
	size_t m_iRoom;
};

// Red rises to the right and green downwards. The division is by w and h, so 255 is not reached:
// with w = 40 the last column is 39 * 255 / 40 = 248.
SurfacePtr Gradient( int w, int h, uint8_t iAlpha )
{
	return SurfacePtr( MakeRGBA( w, h, [&]( int x, int y ) { return RageSurfaceColor( uint8_t( x * 255 / w ), uint8_t( y * 255 / h ), 90, iAlpha ); } ) );
}

// Saves through a RageFile and reads the result back through the loaders.
template<class Saver>
SurfacePtr SaveAndLoad( const TestDir &dir, const std::string &sName, Saver save )
{
	RageFile f;
	EXPECT_TRUE( f.Open( dir.VPath( sName ), RageFile::WRITE ) );
	EXPECT_TRUE( save( f ) );
	// The file must be closed before it is loaded, so that its last bytes are written out.
	f.Close();
	// Drops the cached directory listing, which may date from before this file existed.
	FILEMAN->FlushDirCache();
	CStdString sError;
	SurfacePtr p( LoadSurface( dir.VPath( sName ), sError ) );
	EXPECT_TRUE( p ) << sError;
	return p;
}
}

TEST( SaveBMP, LayoutOfASmallImage )
{
	TestDir dir;
	SurfacePtr img( MakeRGBA( 3, 2, []( int x, int y ) { return RageSurfaceColor( uint8_t( 10 + x ), uint8_t( 20 + y ), 30, 255 ); } ) );
	SurfacePtr back = SaveAndLoad( dir, "a.bmp", [&]( RageFile &f ) { return SaveBMP( img.get(), f ); } );
	const std::string sFile = dir.ReadFile( "a.bmp" );
	// 14 bytes of file header, 40 of info header and two rows of 12: a row's 9 bytes are padded to
	// a multiple of four.
	ASSERT_EQ( sFile.size(), 78u );
	EXPECT_EQ( sFile.substr( 0, 2 ), "BM" );
	EXPECT_EQ( (uint8_t) sFile[2], 78 );
	EXPECT_EQ( (uint8_t) sFile[34], 24 ); // image size
	// The first stored row is the bottom one, blue first, padded to 12.
	EXPECT_EQ( sFile.substr( 54, 12 ), std::string( "\x1e\x15\x0a\x1e\x15\x0b\x1e\x15\x0c\0\0\0", 12 ) );
	ASSERT_TRUE( back );
	EXPECT_EQ( ImageTest::RGBABytes( back.get() ), ImageTest::RGBABytes( img.get() ) );
}

TEST( SavePNG, RGBAWritesOpaqueRGB )
{
	TestDir dir;
	SurfacePtr img = Gradient( 40, 30, 100 );
	CStdString sError;
	SurfacePtr back = SaveAndLoad( dir, "a.png", [&]( RageFile &f ) { return SavePNG( img.get(), f, sError ); } );
	ASSERT_TRUE( back );
	EXPECT_EQ( back->format->BitsPerPixel, 32 );
	EXPECT_EQ( back->format->Amask, 0u );
	// Colour type 2 (RGB) in the header.
	EXPECT_EQ( dir.ReadFile( "a.png" )[25], 2 );
	// The source had alpha 100. Equality with the same gradient at alpha 255 shows that alpha is
	// dropped and the colours are not scaled by it.
	SurfacePtr opaque = Gradient( 40, 30, 255 );
	EXPECT_EQ( ImageTest::RGBABytes( back.get() ), ImageTest::RGBABytes( opaque.get() ) );

	// A 16-bit source is converted first.
	SurfacePtr p16( CreateSurface( 2, 1, 16, 0x7C00, 0x3E0, 0x1F, 0 ) );
	// Full red, then full blue, in 5-5-5.
	RageSurfaceUtils::EncodePixel( p16->pixels, 2, 0x7C00 );
	RageSurfaceUtils::EncodePixel( p16->pixels + 2, 2, 0x001F );
	back = SaveAndLoad( dir, "b.png", [&]( RageFile &f ) { return SavePNG( p16.get(), f, sError ); } );
	ASSERT_TRUE( back );
	// The first pixel has red in the low byte. Its five-bit 31 must come back as 255, not as 31 *
	// 8 = 248.
	EXPECT_EQ( RageSurfaceUtils::DecodePixel( back->pixels, 4 ), 0xFF0000FFu ); // filler byte 0xFF
}

TEST( SaveJPEG, QualityAndReadBack )
{
	TestDir dir;
	SurfacePtr img = Gradient( 64, 48, 255 );
	SurfacePtr hi = SaveAndLoad( dir, "hi.jpg", [&]( RageFile &f ) { return SaveJPEG( img.get(), f, true ); } );
	SurfacePtr lo = SaveAndLoad( dir, "lo.jpg", [&]( RageFile &f ) { return SaveJPEG( img.get(), f, false ); } );
	ASSERT_TRUE( hi && lo );
	// The last argument of SaveJPEG selects high quality, which must cost more bytes for the same
	// picture.
	EXPECT_GT( dir.ReadFile( "hi.jpg" ).size(), dir.ReadFile( "lo.jpg" ).size() );
	const std::string sWant = ImageTest::RGBABytes( img.get() ), sGot = ImageTest::RGBABytes( hi.get() );
	ASSERT_EQ( sWant.size(), sGot.size() );
	int iMaxDiff = 0;
	// The casts come before the subtraction because char may be signed: 0x80 and 0x7F would
	// otherwise differ by 255 instead of 1.
	for( size_t i = 0; i < sWant.size(); ++i )
		iMaxDiff = std::max( iMaxDiff, abs( (uint8_t) sWant[i] - (uint8_t) sGot[i] ) );
	EXPECT_LE( iMaxDiff, 6 );
}

TEST( ImageWriters, FailingWritesAreReported )
{
	// Noise, so that no format squeezes it below the room given.
	SurfacePtr img( MakeRGBA( 64, 64, []( int x, int y ) { const uint32_t h = (x * 2654435761u) ^ (y * 40503u * 977u); return RageSurfaceColor( uint8_t( h ), uint8_t( h >> 8 ), uint8_t( h >> 16 ), 255 ); } ) );
	// No room fails at the first byte, and the larger sizes let a writer get started. Even 5000 is
	// too little for the BMP, which needs 54 + 64 * 192 = 12342 bytes.
	for( size_t iRoom: { size_t( 0 ), size_t( 100 ), size_t( 5000 ) } )
	{
		// One disk per writer, since each save uses up room.
		FullDiskFile jpeg( iRoom ), bmp( iRoom ), png( iRoom );
		EXPECT_FALSE( SaveJPEG( img.get(), jpeg, true ) ) << iRoom;
		EXPECT_FALSE( SaveBMP( img.get(), bmp ) ) << iRoom;
		CStdString sError;
		EXPECT_FALSE( SavePNG( img.get(), png, sError ) ) << iRoom;
		EXPECT_EQ( sError, "No space left on device" );
	}
	// With a megabyte of room the save works, so the failures above come from the space and not
	// from the image.
	FullDiskFile roomy( 1 << 20 );
	EXPECT_TRUE( SaveJPEG( img.get(), roomy, false ) );

	TestDir dir;
	// Must succeed first: the next line uses ok.raw as if it were a directory, which fails because
	// it is a file.
	ASSERT_TRUE( RageSurfaceUtils::SaveRawSurface( img.get(), dir.VPath( "ok.raw" ) ) );
	EXPECT_FALSE( RageSurfaceUtils::SaveRawSurface( img.get(), dir.VPath( "ok.raw/inside" ) ) );
}
