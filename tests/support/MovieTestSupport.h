#ifndef MOVIE_TEST_SUPPORT_H
#define MOVIE_TEST_SUPPORT_H

// Test movies made by Debian's ffmpeg tool from solid-colour frames, and the
// colour a texture's last upload shows: what movie tests compare.

#include "TestSupport.h"
#include "core/RageUtil.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace MovieTestSupport
{
const RageSurfaceColor COLORS[] = {
	{ 200, 40, 40, 255 }, { 40, 200, 40, 255 }, { 40, 40, 200, 255 }, { 200, 200, 40, 255 },
	{ 40, 200, 200, 255 }, { 200, 40, 200, 255 }, { 128, 128, 128, 255 }, { 230, 230, 230, 255 },
	{ 20, 20, 20, 255 }, { 100, 160, 220, 255 },
};
const int NUM_COLORS = sizeof( COLORS ) / sizeof( COLORS[0] );

inline bool HaveFFMpeg()
{
	int iExit = -1;
	RunCommand( "ffmpeg -version >/dev/null 2>&1", &iExit );
	return iExit == 0;
}

// iFrames frames of w x h, frame i in COLORS[i % NUM_COLORS].
inline void MakeMovie( const std::string &sHostPath, int w, int h, int iFrames, int iFPS, const char *szCodecArgs )
{
	std::string sRaw;
	for( int i = 0; i < iFrames; ++i )
		for( int p = 0; p < w * h; ++p )
		{
			const RageSurfaceColor &c = COLORS[i % NUM_COLORS];
			sRaw += char( c.r );
			sRaw += char( c.g );
			sRaw += char( c.b );
		}
	const std::string sRawPath = sHostPath + ".rgb";
	FILE *f = fopen( sRawPath.c_str(), "wb" );
	ASSERT_NE( f, nullptr );
	fwrite( sRaw.data(), 1, sRaw.size(), f );
	fclose( f );
	int iExit = -1;
	const std::string sOut = RunCommand( ssprintf( "ffmpeg -nostdin -y -loglevel error -f rawvideo -pix_fmt rgb24 -s %dx%d -r %d -i %s %s %s 2>&1",
		w, h, iFPS, ShellQuote( sRawPath ).c_str(), szCodecArgs, ShellQuote( sHostPath ).c_str() ), &iExit );
	ASSERT_EQ( iExit, 0 ) << sOut;
	remove( sRawPath.c_str() );
}

// The colour at the centre of a texture's last upload (w x h of the image).
inline RageSurfaceColor ShownColor( const RageDisplay_Recording::Texture &t, int w, int h )
{
	const RageSurface *pImg = t.pLastUpload.get();
	uint8_t v[4];
	RageSurfaceUtils::GetRGBA( pImg->pixels + h / 2 * pImg->pitch + w / 2 * pImg->format->BytesPerPixel, pImg, v );
	return RageSurfaceColor( v[0], v[1], v[2], v[3] );
}
// Within 12 a channel: what a lossy codec keeps of a solid colour.
inline bool NearColor( const RageSurfaceColor &a, const RageSurfaceColor &b )
{
	return abs( a.r - b.r ) <= 12 && abs( a.g - b.g ) <= 12 && abs( a.b - b.b ) <= 12;
}
}

#endif
