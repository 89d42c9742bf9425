/*
 * Loads, saves and compares RGBA pictures for golden-image tests. MatchesPNG loads the stored
 * picture and passes it to Matches, which has Compare count the pixels past the tolerance and, if
 * there are too many, writes the actual, expected and difference pictures and names them in the
 * assertion message. Compare and DifferenceImage both judge a pixel by PixelDelta, so the red
 * marks are the same pixels that were counted.
 */
#include "ImageCompare.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"

#include <png.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace ImageCompare
{
Image::Image( int w, int h, uint32_t iRGBA ): iWidth( w ), iHeight( h ), vRGBA( size_t( w ) * h * 4 )
{
	Fill( 0, 0, w, h, iRGBA );
}

void Image::Set( int x, int y, uint32_t iRGBA )
{
	// No clipping here, unlike in Fill: x and y must lie inside the image.
	uint8_t *p = At( x, y );
	p[0] = uint8_t( iRGBA >> 24 );
	p[1] = uint8_t( iRGBA >> 16 );
	p[2] = uint8_t( iRGBA >> 8 );
	p[3] = uint8_t( iRGBA );
}

void Image::Fill( int l, int t, int r, int b, uint32_t iRGBA )
{
	for( int y = std::max( t, 0 ); y < std::min( b, iHeight ); ++y )
		for( int x = std::max( l, 0 ); x < std::min( r, iWidth ); ++x )
			Set( x, y, iRGBA );
}

Image FromSurface( const RageSurface *pImg )
{
	// Image rows are packed at four bytes a pixel, while the surface is stepped by its own pitch
	// and pixel size, which may differ.
	Image img( pImg->w, pImg->h );
	for( int y = 0; y < pImg->h; ++y )
		for( int x = 0; x < pImg->w; ++x )
			RageSurfaceUtils::GetRGBA( pImg->pixels + y * pImg->pitch + x * pImg->format->BytesPerPixel, pImg, img.At( x, y ) );
	return img;
}

std::string LoadPNG( const std::string &sHostPath, Image &out )
{
	png_image png;
	memset( &png, 0, sizeof( png ) );
	png.version = PNG_IMAGE_VERSION;
	if( !png_image_begin_read_from_file( &png, sHostPath.c_str() ) )
		return sHostPath + ": " + png.message;
	// Asking for this format makes libpng convert whatever the file holds to four 8-bit channels,
	// the layout Image allocates for.
	png.format = PNG_FORMAT_RGBA;
	Image img( int( png.width ), int( png.height ) );
	if( !png_image_finish_read( &png, nullptr, img.vRGBA.data(), 0, nullptr ) )
	{
		const std::string sError = sHostPath + ": " + png.message;
		png_image_free( &png );
		return sError;
	}
	out = std::move( img );
	return "";
}

std::string SavePNG( const std::string &sHostPath, const Image &img )
{
	png_image png;
	memset( &png, 0, sizeof( png ) );
	png.version = PNG_IMAGE_VERSION;
	png.width = png_uint_32( img.iWidth );
	png.height = png_uint_32( img.iHeight );
	png.format = PNG_FORMAT_RGBA;
	if( !png_image_write_to_file( &png, sHostPath.c_str(), 0, img.vRGBA.data(), 0, nullptr ) )
		return sHostPath + ": " + png.message;
	return "";
}

namespace
{
// The largest step of a single channel, not the sum: 10, 20, 30 against 13, 18, 30 gives 3.
int PixelDelta( const uint8_t *a, const uint8_t *b, bool bCompareAlpha )
{
	int iMax = 0;
	for( int c = 0; c < ( bCompareAlpha ? 4 : 3 ); ++c )
		iMax = std::max( iMax, std::abs( int( a[c] ) - int( b[c] ) ) );
	return iMax;
}
}

Difference Compare( const Image &actual, const Image &expected, int iTolerance, bool bCompareAlpha )
{
	Difference d;
	if( actual.iWidth != expected.iWidth || actual.iHeight != expected.iHeight )
	{
		d.bSameSize = false;
		return d;
	}
	for( int y = 0; y < actual.iHeight; ++y )
		for( int x = 0; x < actual.iWidth; ++x )
		{
			const int iDelta = PixelDelta( actual.At( x, y ), expected.At( x, y ), bCompareAlpha );
			d.iMaxDelta = std::max( d.iMaxDelta, iDelta );
			if( iDelta <= iTolerance )
				continue;
			// The count is still 0 only at the first differing pixel, going row by row from the
			// top, so later ones don't move the position.
			if( d.iDiffering++ == 0 )
			{
				d.iFirstX = x;
				d.iFirstY = y;
			}
		}
	return d;
}

Image DifferenceImage( const Image &actual, const Image &expected, int iTolerance, bool bCompareAlpha )
{
	const int w = std::max( actual.iWidth, expected.iWidth ), h = std::max( actual.iHeight, expected.iHeight );
	Image diff( w, h, 0xFF00FFFF ); // magenta where only one picture reaches
	for( int y = 0; y < h; ++y )
		for( int x = 0; x < w; ++x )
		{
			if( x >= actual.iWidth || y >= actual.iHeight || x >= expected.iWidth || y >= expected.iHeight )
				continue;
			const uint8_t *e = expected.At( x, y );
			const int iDelta = PixelDelta( actual.At( x, y ), e, bCompareAlpha );
			// Red starts at 128 so that even a step of 1 shows clearly, and it stays at 255 from a
			// step of 127 on.
			if( iDelta > iTolerance )
				diff.Set( x, y, ( uint32_t( std::min( 255, 128 + iDelta ) ) << 24 ) | 0xFF );
			else
			{
				// Dividing the sum by 12 averages the three channels and takes a quarter of that:
				// 240, 240, 240 gives 60. The grey never passes 63, so the red pixels stand out.
				const uint32_t iGrey = ( uint32_t( e[0] ) + e[1] + e[2] ) / 12;
				diff.Set( x, y, ( iGrey << 24 ) | ( iGrey << 16 ) | ( iGrey << 8 ) | 0xFF );
			}
		}
	return diff;
}

std::string FailureFolder()
{
	const char *szDir = getenv( "TREVALION_IMAGE_FAILURES" );
	std::string sDir = szDir && *szDir ? szDir : ::testing::TempDir() + "trevalion-image-failures";
	// An existing folder just makes this call fail, which does no harm. Only the last level is
	// made, so the parent must exist; otherwise SavePNG returns the error.
	mkdir( sDir.c_str(), 0777 );
	return sDir;
}

::testing::AssertionResult Matches( const Image &actual, const Image &expected, const std::string &sName,
	int iTolerance, int iMaxDiffering, bool bCompareAlpha )
{
	const Difference d = Compare( actual, expected, iTolerance, bCompareAlpha );
	// Compare leaves iDiffering at 0 when the sizes differ, so the count alone would let such a
	// pair pass.
	if( d.bSameSize && d.iDiffering <= iMaxDiffering )
		return ::testing::AssertionSuccess();

	::testing::AssertionResult r = ::testing::AssertionFailure();
	if( !d.bSameSize )
		r << sName << ": " << actual.iWidth << "x" << actual.iHeight << " where " << expected.iWidth << "x" << expected.iHeight << " was expected";
	else
		r << sName << ": " << d.iDiffering << " pixels differ by more than " << iTolerance << " (at most " << iMaxDiffering
		  << " allowed), largest step " << d.iMaxDelta << ", first at " << d.iFirstX << "," << d.iFirstY;
	const std::string sStem = FailureFolder() + "/" + sName;
	// Each picture is written only if those before it were, so sError holds the first error. The
	// result is a failure either way.
	std::string sError = SavePNG( sStem + ".actual.png", actual );
	if( sError.empty() )
		sError = SavePNG( sStem + ".expected.png", expected );
	if( sError.empty() )
		sError = SavePNG( sStem + ".diff.png", DifferenceImage( actual, expected, iTolerance, bCompareAlpha ) );
	if( sError.empty() )
		r << "; see " << sStem << ".{actual,expected,diff}.png";
	else
		r << "; the failure pictures could not be written: " << sError;
	return r;
}

::testing::AssertionResult MatchesPNG( const Image &actual, const std::string &sExpectedHostPath, const std::string &sName,
	int iTolerance, int iMaxDiffering, bool bCompareAlpha )
{
	Image expected;
	const std::string sError = LoadPNG( sExpectedHostPath, expected );
	if( !sError.empty() )
	{
		SavePNG( FailureFolder() + "/" + sName + ".actual.png", actual );
		return ::testing::AssertionFailure() << "no stored picture: " << sError << "; the actual one is in "
			<< FailureFolder() << "/" << sName << ".actual.png";
	}
	return Matches( actual, expected, sName, iTolerance, iMaxDiffering, bCompareAlpha );
}
}
