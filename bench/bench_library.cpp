// Loading a whole library: 500 groups of 100 song folders (a small JX with
// two charts and a tiny WAV, hard-linked; artists repeat), generated in a
// temporary folder. Times, serial and on 8 workers: the first load (no
// cache), a warm start to a usable song list (InitSongsFromDisk) and to the
// end of InitAll, and a rescan with nothing changed (Reload). The floor is
// listing the tree and reading every file of library and cache, warm.
// Goals on 8 cores: warm start at most 1 s, rescan at most 2 s.
// BENCH_LIBRARY_GROUPS sets the group count (100 songs each) for a quick run.
// BENCH_LIBRARY_DIR names a folder that keeps the library between runs: made
// there when missing, reused (cache included) when present, never removed.
#include "core/global.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "files/RageFileManager.h"
#include "songs/BannerCache.h"
#include "songs/SongCacheIndex.h"
#include "songs/SongManager.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace
{
namespace fs = std::filesystem;

int NumGroups()
{
	const char *sz = getenv( "BENCH_LIBRARY_GROUPS" );
	return sz && atoi( sz ) > 0 ? atoi( sz ) : 500;
}

struct Library
{
	std::string m_sRoot;
	int m_iSongs = 0;
	bool m_bKeep = false;

	Library()
	{
		if( const char *szDir = getenv( "BENCH_LIBRARY_DIR" ) )
		{
			m_sRoot = szDir;
			m_bKeep = true;
			if( fs::exists( m_sRoot + "/Songs" ) )
			{
				for( const auto &group: fs::directory_iterator( m_sRoot + "/Songs" ) )
					for( const auto &song: fs::directory_iterator( group.path() ) )
						m_iSongs += song.is_directory();
				return;
			}
			fs::create_directories( m_sRoot );
		}
		else
		{
			char szTemplate[] = "/tmp/bench-library-XXXXXX";
			m_sRoot = mkdtemp( szTemplate );
		}
		const std::string sWav = m_sRoot + "/tiny.wav";
		{
			std::string s = "RIFF";
			auto LE = [&]( uint32_t v, int n ) { for( int i = 0; i < n; ++i ) s += char( (v >> (8 * i)) & 0xFF ); };
			const uint32_t iBytes = 8000 * 2;
			LE( 36 + iBytes, 4 );
			s += "WAVEfmt ";
			LE( 16, 4 ); LE( 1, 2 ); LE( 1, 2 ); LE( 8000, 4 ); LE( 16000, 4 ); LE( 2, 2 ); LE( 16, 2 );
			s += "data";
			LE( iBytes, 4 );
			s += std::string( iBytes, '\0' );
			std::ofstream( sWav, std::ios::binary ) << s;
		}
		for( int g = 0; g < NumGroups(); ++g )
			for( int i = 0; i < 100; ++i )
			{
				const std::string sDir = ssprintf( "%s/Songs/Group%03d/Song%03d", m_sRoot.c_str(), g, i );
				fs::create_directories( sDir );
				fs::create_hard_link( sWav, sDir + "/m.wav" );
				std::ofstream( sDir + "/s.jx" ) << ssprintf( "#TITLE:Song %d %d;\n#ARTIST:Artist%d;\n#MUSIC:m.wav;\n#BPMS:0=120;\n"
					"#NOTES:dance-single::Easy:3::\n1000\n0100\n0010\n0001\n;\n#NOTES:dance-single::Hard:8::\n1100\n0110\n0011\n1001\n;\n", g, i, i % 37 );
				++m_iSongs;
			}
		fs::create_directories( m_sRoot + "/Courses" );
		fs::create_directories( m_sRoot + "/Cache" );
	}
	~Library()
	{
		if( !m_bKeep )
			fs::remove_all( m_sRoot );
	}
	void ClearCache()
	{
		fs::remove_all( m_sRoot + "/Cache" );
		fs::create_directories( m_sRoot + "/Cache" );
	}
};

Library &TheLibrary()
{
	static Library lib;
	return lib;
}

// Fresh file, preference and cache managers over the library, as a start.
struct Managers
{
	explicit Managers( const Library &lib )
	{
		FILEMAN = new RageFileManager( "bench" );
		FILEMAN->Mount( "dir", lib.m_sRoot, "/" );
		PREFSMAN = new PrefsManager;
		SONGINDEX = new SongCacheIndex;
		BANNERCACHE = new BannerCache;
	}
	~Managers()
	{
		SAFE_DELETE( SONGMAN );
		SAFE_DELETE( BANNERCACHE );
		SAFE_DELETE( SONGINDEX );
		SAFE_DELETE( PREFSMAN );
		SAFE_DELETE( FILEMAN );
	}
};

double Seconds( std::chrono::steady_clock::time_point start )
{
	return std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
}

// CPU time of every thread of the process: on a shared machine wall times
// follow the load of others, this follows only the work done.
double ProcessCPUSeconds()
{
	rusage ru;
	getrusage( RUSAGE_SELF, &ru );
	return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// A timed region: wall time and the process's CPU time.
struct Stopwatch
{
	std::chrono::steady_clock::time_point m_Start = std::chrono::steady_clock::now();
	double m_fStartCPU = ProcessCPUSeconds();
	double Seconds() const { return ::Seconds( m_Start ); }
	double CPUSeconds() const { return ProcessCPUSeconds() - m_fStartCPU; }
};

// Listing every folder and reading every file of library and cache.
double Floor( const Library &lib )
{
	const auto start = std::chrono::steady_clock::now();
	size_t iBytes = 0;
	static char buf[1 << 16];
	for( const auto &e: fs::recursive_directory_iterator( lib.m_sRoot ) )
		if( e.is_regular_file() )
		{
			std::ifstream f( e.path(), std::ios::binary );
			while( f.read( buf, sizeof(buf) ) || f.gcount() )
				iBytes += (size_t) f.gcount();
		}
	benchmark::DoNotOptimize( iBytes );
	return Seconds( start );
}

void Report( benchmark::State &state, const Library &lib, const Stopwatch &sw )
{
	const double fSeconds = sw.Seconds(), fCPU = sw.CPUSeconds();
	state.SetIterationTime( fSeconds );
	state.counters["cpu_s"] = fCPU;
	state.counters["cpu_us_per_song"] = fCPU * 1e6 / lib.m_iSongs;
	const double fFloor = Floor( lib );
	rusage ru;
	getrusage( RUSAGE_SELF, &ru );
	state.counters["songs"] = lib.m_iSongs;
	state.counters["us_per_song"] = fSeconds * 1e6 / lib.m_iSongs;
	state.counters["floor_s"] = fFloor;
	state.counters["x_floor"] = fSeconds / fFloor;
	state.counters["peak_MB"] = ru.ru_maxrss / 1024.0;
}

void BM_FirstLoad( benchmark::State &state )
{
	Library &lib = TheLibrary();
	for( auto _: state )
	{
		lib.ClearCache();
		Managers m( lib );
		SONGMAN = new SongManager;
		SONGMAN->SetLoadThreads( (int) state.range( 0 ) );
		const Stopwatch sw;
		SONGMAN->InitAll( nullptr );
		Report( state, lib, sw );
	}
}

// state.range(1): 0 to the song list, 1 to the end of InitAll.
void BM_WarmStart( benchmark::State &state )
{
	Library &lib = TheLibrary();
	{
		Managers m( lib );
		SONGMAN = new SongManager;
		SONGMAN->InitAll( nullptr );
	}
	for( auto _: state )
	{
		Managers m( lib );
		SONGMAN = new SongManager;
		SONGMAN->SetLoadThreads( (int) state.range( 0 ) );
		const Stopwatch sw;
		if( state.range( 1 ) == 0 )
			SONGMAN->InitSongsFromDisk( nullptr );
		else
			SONGMAN->InitAll( nullptr );
		Report( state, lib, sw );
	}
}

void BM_Rescan( benchmark::State &state )
{
	Library &lib = TheLibrary();
	Managers m( lib );
	SONGMAN = new SongManager;
	SONGMAN->SetLoadThreads( (int) state.range( 0 ) );
	SONGMAN->InitAll( nullptr );
	for( auto _: state )
	{
		const Stopwatch sw;
		SONGMAN->Reload( nullptr );
		Report( state, lib, sw );
	}
}
}

BENCHMARK( BM_FirstLoad )->Arg( 1 )->Arg( 8 )->Iterations( 1 )->UseManualTime()->Unit( benchmark::kMillisecond );
BENCHMARK( BM_WarmStart )->Args( { 1, 0 } )->Args( { 8, 0 } )->Args( { 1, 1 } )->Args( { 8, 1 } )->Iterations( 1 )->UseManualTime()->Unit( benchmark::kMillisecond );
BENCHMARK( BM_Rescan )->Arg( 1 )->Arg( 8 )->Iterations( 1 )->UseManualTime()->Unit( benchmark::kMillisecond );
