// The engine's start-up and idle cost on the null renderer with the bundled
// demo songs: process start to the first drawn frame (goal under 1 s), and
// the CPU of one idle frame on the first screen (goal under 1 ms).
#include "core/global.h"
#include "core/RageUtil.h"
#include "engine/EngineMain.h"
#include "files/RageFileManager.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
struct Home
{
	std::string m_sRoot;
	Home()
	{
		char szTemplate[] = "/tmp/bench-engine-XXXXXX";
		m_sRoot = mkdtemp( szTemplate );
		setenv( "TREVALION_HOME", m_sRoot.c_str(), 1 );
	}
	~Home() { std::filesystem::remove_all( m_sRoot ); }
};

// Starts the engine, runs the game loop until the script quits at iFrames,
// and shuts down. Returns the CPU seconds of the loop alone.
double RunEngine( const Home &home, int iFrames )
{
	const std::string sScript = home.m_sRoot + "/script.txt";
	std::ofstream( sScript ) << iFrames << " left alt down\n" << iFrames << " F4 down\n";
	std::vector<std::string> asArgs = { "trevalion", "--VideoRenderers=null", "--SoundDrivers=null",
		"--LogToDisk=0", "--InputScript=" + sScript };
	ClearQuitRequest();
	StartUpGame( asArgs );
	timespec a, b;
	clock_gettime( CLOCK_PROCESS_CPUTIME_ID, &a );
	GameLoop();
	clock_gettime( CLOCK_PROCESS_CPUTIME_ID, &b );
	ShutdownGame();
	return ( b.tv_sec - a.tv_sec ) + ( b.tv_nsec - a.tv_nsec ) / 1e9;
}

void BM_StartToFirstFrame( benchmark::State &state )
{
	Home home;
	RunEngine( home, 0 ); // the first run writes the caches
	for( auto _: state )
		RunEngine( home, 0 );
}
BENCHMARK( BM_StartToFirstFrame )->Unit( benchmark::kMillisecond )->Iterations( 5 );

void BM_IdleFrameCpu( benchmark::State &state )
{
	Home home;
	const int iFrames = 2000;
	double fCpu = 0;
	for( auto _: state )
		fCpu = RunEngine( home, iFrames );
	state.counters["cpu_us_per_frame"] = fCpu / iFrames * 1e6;
}
BENCHMARK( BM_IdleFrameCpu )->Unit( benchmark::kMillisecond )->Iterations( 1 );
}
