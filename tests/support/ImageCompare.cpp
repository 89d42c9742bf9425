#include "ImageCompare.h"
#include <png.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

bool ReadRgbaPng( const std::string &sPath, RgbaImage &out )
{
	png_image image;
	memset( &image, 0, sizeof( image ) );
	image.version = PNG_IMAGE_VERSION;
	if( !png_image_begin_read_from_file( &image, sPath.c_str() ) )
		return false;
	image.format = PNG_FORMAT_RGBA;
	out.iWidth = (int) image.width;
	out.iHeight = (int) image.height;
	out.aPixels.assign( PNG_IMAGE_SIZE( image ), 0 );
	if( !png_image_finish_read( &image, nullptr, out.aPixels.data(), 0, nullptr ) )
	{
		png_image_free( &image );
		return false;
	}
	return true;
}

bool WriteRgbaPng( const std::string &sPath, const RgbaImage &img )
{
	png_image image;
	memset( &image, 0, sizeof( image ) );
	image.version = PNG_IMAGE_VERSION;
	image.width = (png_uint_32) img.iWidth;
	image.height = (png_uint_32) img.iHeight;
	image.format = PNG_FORMAT_RGBA;
	return png_image_write_to_file( &image, sPath.c_str(), 0, img.aPixels.data(), 0, nullptr ) != 0;
}

ImageDifference ImageCompare( const RgbaImage &actual, const RgbaImage &expected, int iTolerance, const std::string &sDiffPath )
{
	ImageDifference d;
	d.bSameSize = actual.iWidth == expected.iWidth && actual.iHeight == expected.iHeight;
	if( !d.bSameSize )
	{
		d.iPixelsOverTolerance = std::max( actual.iWidth * actual.iHeight, expected.iWidth * expected.iHeight );
		d.iMaxChannelDifference = 255;
		return d;
	}
	RgbaImage diff = expected;
	for( int y = 0; y < expected.iHeight; ++y )
		for( int x = 0; x < expected.iWidth; ++x )
		{
			const uint8_t *a = actual.At( x, y ), *e = expected.At( x, y );
			int iMax = 0;
			for( int c = 0; c < 4; ++c )
				iMax = std::max( iMax, abs( a[c] - e[c] ) );
			d.iMaxChannelDifference = std::max( d.iMaxChannelDifference, iMax );
			uint8_t *p = diff.At( x, y );
			if( iMax > iTolerance )
			{
				++d.iPixelsOverTolerance;
				p[0] = 255, p[1] = 0, p[2] = 0;
			}
			else
				p[0] /= 4, p[1] /= 4, p[2] /= 4;
			p[3] = 255;
		}
	if( d.iPixelsOverTolerance > 0 && !sDiffPath.empty() )
		WriteRgbaPng( sDiffPath, diff );
	return d;
}
