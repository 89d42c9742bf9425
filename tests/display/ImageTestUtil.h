#ifndef IMAGE_TEST_UTIL_H
#define IMAGE_TEST_UTIL_H

// Shared by the image tests: a file system over the host root (so the paths
// of TestDir reach the readers), surfaces built from bytes, and ImageMagick
// as an independent reader and writer.

#include "core/global.h"
#include "files/RageFileManager.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>

namespace ImageTest
{
class FileSystemEnvironment: public ::testing::Environment
{
public:
	void SetUp() override
	{
		FILEMAN = new RageFileManager( "image-tests" );
		FILEMAN->Mount( "dir", "/", "/" );
	}
	void TearDown() override { SAFE_DELETE( FILEMAN ); }
};
inline ::testing::Environment *const g_pFileSystem = ::testing::AddGlobalTestEnvironment( new FileSystemEnvironment );

// 32-bit, bytes red, green, blue, alpha in memory.
inline RageSurface *MakeRGBA( int w, int h, const std::function<RageSurfaceColor( int x, int y )> &fn )
{
	RageSurface *pImg = CreateSurface( w, h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000 );
	for( int y = 0; y < h; ++y )
		for( int x = 0; x < w; ++x )
		{
			const RageSurfaceColor c = fn( x, y );
			const uint8_t v[4] = { c.r, c.g, c.b, c.a };
			memcpy( pImg->pixels + y * pImg->pitch + x * 4, v, 4 );
		}
	return pImg;
}

// Every pixel as 8-bit red, green, blue, alpha, row after row.
inline std::string RGBABytes( const RageSurface *pImg )
{
	std::string s;
	for( int y = 0; y < pImg->h; ++y )
		for( int x = 0; x < pImg->w; ++x )
		{
			uint8_t v[4];
			RageSurfaceUtils::GetRGBA( pImg->pixels + y * pImg->pitch + x * pImg->format->BytesPerPixel, pImg, v );
			s.append( (const char *) v, 4 );
		}
	return s;
}

inline bool HaveConvert()
{
	int iExit = -1;
	RunCommand( "convert -version >/dev/null 2>&1", &iExit );
	return iExit == 0;
}

// ImageMagick's reading of a file, as 8-bit RGBA rows.
inline std::string ConvertRGBA( const std::string &sHostPath )
{
	return RunCommand( "convert " + ShellQuote( sHostPath ) + " -depth 8 rgba:- 2>/dev/null" );
}

#define REQUIRE_CONVERT() do { if( !ImageTest::HaveConvert() ) GTEST_SKIP() << "ImageMagick's convert is not installed (scripts/install-deps)"; } while(0)
}

#endif
