// Decoding and converting a 1280x720 clip through the movie texture (main-
// thread decoding, null renderer, 24-bit conversion), beside Debian's ffmpeg
// tool doing the same work on one thread into a null sink.  The two times
// per clip are comparable: the goal is the texture within 1.3x of the tool.
#include "core/global.h"
#include "arch/MovieTexture/MovieTexture_FFMpeg.h"
#include "config/PrefsManager.h"
#include "display/RageDisplay_Null.h"
#include "display/RageTextureManager.h"
#include "files/RageFileManager.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
const int FRAMES = 50, FPS = 25;

const std::string &ClipPath()
{
	static const std::string s_sPath = [] {
		char szTemplate[] = "/tmp/bench-movie-XXXXXX";
		const int iFD = mkstemp( szTemplate );
		close( iFD );
		const std::string sPath = std::string( szTemplate ) + ".avi";
		rename( szTemplate, sPath.c_str() );
		const std::string sCmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=1280x720:rate=25 -frames:v 50 -c:v mpeg4 -q:v 3 " + sPath;
		if( system( sCmd.c_str() ) != 0 )
			fprintf( stderr, "could not make the clip (is ffmpeg installed?)\n" );
		return sPath;
	}();
	return s_sPath;
}

void MovieTextureDecode( benchmark::State &state )
{
	FILEMAN = new RageFileManager( "bench" );
	FILEMAN->Mount( "dir", "/", "/" );
	RageDisplay_Null display( ( VideoModeParams() ) );
	DISPLAY = &display;
	PREFSMAN = new PrefsManager;
	PREFSMAN->m_bThreadedMovieDecode.Set( false );
	TEXTUREMAN = new RageTextureManager;
	TEXTUREMAN->SetPrefs( RageTextureManagerPrefs( 16, 32, false, 2048, false ) );

	for( auto _ : state )
	{
		MovieTexture_FFMpeg movie{ RageTextureID( ClipPath() ) };
		if( !movie.Init().empty() )
		{
			state.SkipWithError( "the clip does not open" );
			break;
		}
		movie.SetLooping( false );
		for( int i = 1; i < FRAMES; ++i )
			movie.AdvanceSeconds( 1.0f / FPS );
	}
	state.SetItemsProcessed( state.iterations() * FRAMES );

	SAFE_DELETE( TEXTUREMAN );
	SAFE_DELETE( PREFSMAN );
	DISPLAY = nullptr;
	SAFE_DELETE( FILEMAN );
}
BENCHMARK( MovieTextureDecode )->Unit( benchmark::kMillisecond )->UseRealTime();

void FFMpegTool( benchmark::State &state )
{
	const std::string sCmd = "ffmpeg -nostdin -loglevel error -threads 1 -i " + ClipPath() +
		" -threads 1 -f rawvideo -pix_fmt rgb24 -y /dev/null";
	for( auto _ : state )
		if( system( sCmd.c_str() ) != 0 )
		{
			state.SkipWithError( "ffmpeg failed" );
			break;
		}
	state.SetItemsProcessed( state.iterations() * FRAMES );
}
BENCHMARK( FFMpegTool )->Unit( benchmark::kMillisecond )->UseRealTime();
}
