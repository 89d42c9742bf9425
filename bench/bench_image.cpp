// Loading a full-HD PNG and JPEG, next to ImageMagick's convert reading the
// same file into a null sink; the "ratio" counter is convert's time over
// ours (above 1: we are faster).
#include "core/global.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Load.h"
#include "display/RageSurface_Save_JPEG.h"
#include "display/RageSurface_Save_PNG.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace
{
const int WIDTH = 1920, HEIGHT = 1080;

// Written once: a gradient with some texture, like a background.
const std::string &ImagePath( const char *szExt )
{
	// Runs once, on the first call. Mounting the host's root at "/" makes one path string work
	// both for the engine's file layer and for the shell command in BM_Convert. mkdtemp fills in
	// the X's in place, so the template must be a writable array.
	static const std::string sDir = [] {
		FILEMAN = new RageFileManager( "bench" );
		FILEMAN->Mount( "dir", "/", "/" );
		char szTemplate[] = "/tmp/bench-image-XXXXXX";
		return std::string( mkdtemp( szTemplate ) );
	}();
	static std::map<std::string, std::string> s_Paths;
	std::string &sPath = s_Paths[szExt];
	// An empty entry means this extension has no file yet. The returned reference stays good when
	// the other extension is added, as std::map never moves its nodes.
	if( !sPath.empty() )
		return sPath;

	// With these masks, a little-endian pixel lies in memory as red, green, blue, alpha, the order
	// the loop writes.
	std::unique_ptr<RageSurface> pImg( CreateSurface( WIDTH, HEIGHT, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 ) );
	for( int y = 0; y < HEIGHT; ++y )
		for( int x = 0; x < WIDTH; ++x )
		{
			uint8_t *p = pImg->pixels + y * pImg->pitch + x * 4;
			p[0] = uint8_t( x * 255 / WIDTH );
			p[1] = uint8_t( y * 255 / HEIGHT );
			// The cast keeps the low eight bits, so blue wraps: at x=1919, y=1079 the shift gives
			// 32353, stored as 97.
			p[2] = uint8_t( (x * y) >> 6 );
			p[3] = 255;
		}
	sPath = sDir + "/image." + szExt;
	RageFile f;
	f.Open( sPath, RageFile::WRITE );
	CStdString sError;
	if( std::string( szExt ) == "png" )
		SavePNG( pImg.get(), f, sError );
	else
		SaveJPEG( pImg.get(), f, true );
	f.Close();
	// Drops directory listings that may predate the new file.
	FILEMAN->FlushDirCache();
	return sPath;
}

double SecondsToLoad( const std::string &sPath )
{
	const auto start = std::chrono::steady_clock::now();
	CStdString sError;
	delete LoadSurface( sPath, sError );
	return std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
}

void BM_Load( benchmark::State &state, const char *szExt )
{
	// Made before the loop, so encoding the image is not timed.
	const std::string sPath = ImagePath( szExt );
	for( auto _: state )
	{
		CStdString sError;
		RageSurface *pImg = LoadSurface( sPath, sError );
		if( pImg == nullptr )
			state.SkipWithError( sError.c_str() );
		benchmark::DoNotOptimize( pImg );
		delete pImg;
	}
}

void BM_Convert( benchmark::State &state, const char *szExt )
{
	const std::string sPath = ImagePath( szExt );
	const std::string sCmd = "convert '" + sPath + "' null: 2>/dev/null";
	if( system( "convert -version >/dev/null 2>&1" ) != 0 )
	{
		state.SkipWithError( "ImageMagick's convert is not installed" );
		return;
	}
	double fOurs = 0, fTheirs = 0;
	for( auto _: state )
	{
		const auto start = std::chrono::steady_clock::now();
		// The time includes starting the shell and the process, not just decoding.
		if( system( sCmd.c_str() ) != 0 )
			state.SkipWithError( "convert failed" );
		fTheirs += std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
		state.PauseTiming();
		// Runs with the timer paused, so the reported time is convert's alone.
		fOurs += SecondsToLoad( sPath );
		state.ResumeTiming();
	}
	// Totals over all iterations: 0.3 s against 0.1 s gives 3.
	state.counters["ratio"] = fOurs > 0 ? fTheirs / fOurs : 0;
}
}

BENCHMARK_CAPTURE( BM_Load, png, "png" )->Unit( benchmark::kMillisecond );
BENCHMARK_CAPTURE( BM_Load, jpeg, "jpg" )->Unit( benchmark::kMillisecond );
BENCHMARK_CAPTURE( BM_Convert, png, "png" )->Unit( benchmark::kMillisecond );
BENCHMARK_CAPTURE( BM_Convert, jpeg, "jpg" )->Unit( benchmark::kMillisecond );
