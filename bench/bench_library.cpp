// Loading a whole library of realistic songs (RealisticLibrary: groups, a
// banner, a background and music per song, five charts, courses). Cases, on
// BENCH_LIBRARY_THREADS workers (default 8): the first load (no cache), a
// warm start to a usable song list (InitSongsFromDisk) and to the end of
// InitAll, and a rescan with nothing changed (Reload).
// Each case runs in a child process of its own, so its peak memory is its
// own, and alternates with its floor on the same number of threads:
// - first load: listing the library and reading every file of it (find and
//   cat of the tree);
// - warm start and rescan: listing the library and reading every file of
//   the cache.
// Two more cases after a warm InitAll: writing the catalog (Data/Catalog.xml)
// anew, beside a plain safe save of the same bytes, and asking for it again
// with nothing changed, whole and in the part the start waits for (what the
// catalog holds gathered; its check and write go on on a worker); and a warm InitAll with the X11 loading window
// (needs DISPLAY), beside the same without a window.
// Each case reports the median of BENCH_LIBRARY_ROUNDS (default 5)
// alternating rounds as its time, with the minimum and maximum beside it,
// and the same of its floor.
// Goals at 50 000 songs on 8 cores: warm start at most 0.7 s, rescan at
// most 1.2 s; a first load's cost a song at most 1.2x that at 2 500.
// BENCH_LIBRARY_SONGS sets the song count (default 2500; the figures are
// taken at 2 500, 10 000 and 50 000). BENCH_LIBRARY_DIR names a folder that
// keeps the library between runs (made there when it holds no Songs/, read
// only after that). BENCH_LIBRARY_CACHE names a folder that keeps the
// cache of that library between runs (the first load empties it).
#include "core/global.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "arch/LoadingWindow/LoadingWindow_X11.h"
#include "files/RageFileManager.h"
#include "songs/BannerCache.h"
#include "songs/CatalogXml.h"
#include "songs/SongCacheIndex.h"
#include "songs/SongManager.h"
#include "BenchTempDir.h"
#include "ForkedRun.h"
#include "RealisticLibrary.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <functional>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

int Setting( const char *szName, int iDefault )
{
	const char *sz = getenv( szName );
	return sz && atoi( sz ) > 0 ? atoi( sz ) : iDefault;
}
int NumSongs() { return Setting( "BENCH_LIBRARY_SONGS", 2500 ); }
int NumThreads() { return Setting( "BENCH_LIBRARY_THREADS", 8 ); }
int NumRounds() { return Setting( "BENCH_LIBRARY_ROUNDS", 5 ); }

struct Library
{
	std::string m_sTemp;  // the cache, and the library when none is kept
	std::string m_sRoot;
	bench::RealisticLibrary m_Lib;

	Library(): m_sTemp( MakeBenchTempDir() ), m_sRoot( Root( m_sTemp ) ), m_Lib( m_sRoot, NumSongs() ) {}
	~Library() { fs::remove_all( m_sTemp ); }
	static std::string Root( const std::string &sTemp )
	{
		const char *szDir = getenv( "BENCH_LIBRARY_DIR" );
		return szDir ? std::string( szDir ) : sTemp + "/library";
	}
	std::string CacheDir() const
	{
		const char *szDir = getenv( "BENCH_LIBRARY_CACHE" );
		return szDir ? std::string( szDir ) : m_sTemp + "/Cache";
	}
	std::string DataDir() const { return m_sTemp + "/Data"; }
	void ClearCache() const
	{
		fs::remove_all( CacheDir() );
		fs::create_directories( CacheDir() );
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
		FILEMAN->Mount( "dir", lib.m_sRoot + "/Songs", "/Songs" );
		FILEMAN->Mount( "dir", lib.m_sRoot + "/Courses", "/Courses" );
		FILEMAN->Mount( "dir", lib.CacheDir(), "/Cache" );
		fs::create_directories( lib.DataDir() );
		FILEMAN->Mount( "dir", lib.DataDir(), "/Data" );
		PREFSMAN = new PrefsManager;
		SONGINDEX = new SongCacheIndex;
		BANNERCACHE = new BannerCache;
		SONGMAN = new SongManager;
		SONGMAN->SetLoadThreads( NumThreads() );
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

double Now()
{
	return std::chrono::duration<double>( std::chrono::steady_clock::now().time_since_epoch() ).count();
}

// Lists every folder under the roots and, when bRead says so of a file,
// reads it whole, on iThreads threads taking folders from one queue.
void ListAndRead( const std::vector<std::string> &asRoots, int iThreads, const std::function<bool( const std::string & )> &bRead )
{
	std::vector<std::string> asQueue( asRoots );
	std::mutex mutex;
	std::condition_variable cond;
	size_t iNext = 0;
	int iBusy = 0;
	std::atomic<size_t> iBytes{ 0 };
	auto Work = [&] {
		std::vector<char> buf( 1 << 16 );
		std::unique_lock<std::mutex> lock( mutex );
		for( ;; )
		{
			if( iNext == asQueue.size() )
			{
				if( iBusy == 0 )
					return;
				cond.wait( lock );
				continue;
			}
			const std::string sDir = asQueue[iNext++];
			++iBusy;
			lock.unlock();
			std::vector<std::string> asDirs;
			if( DIR *d = opendir( sDir.c_str() ) )
			{
				while( dirent *e = readdir( d ) )
				{
					if( e->d_name[0] == '.' )
						continue;
					const std::string sPath = sDir + "/" + e->d_name;
					if( e->d_type == DT_DIR )
						asDirs.push_back( sPath );
					else if( bRead( sPath ) )
					{
						const int fd = open( sPath.c_str(), O_RDONLY );
						ssize_t n;
						while( fd >= 0 && (n = read( fd, buf.data(), buf.size() )) > 0 )
							iBytes += (size_t) n;
						if( fd >= 0 )
							close( fd );
					}
				}
				closedir( d );
			}
			lock.lock();
			asQueue.insert( asQueue.end(), asDirs.begin(), asDirs.end() );
			--iBusy;
			cond.notify_all();
		}
	};
	std::vector<std::thread> aThreads;
	for( int i = 1; i < iThreads; ++i )
		aThreads.emplace_back( Work );
	Work();
	for( std::thread &t: aThreads )
		t.join();
	benchmark::DoNotOptimize( iBytes.load() );
}

enum Case { FIRST_LOAD, WARM_SONGS, WARM_ALL, RESCAN, CATALOG_WRITE, CATALOG_UNCHANGED, CATALOG_ON_PATH, WARM_ALL_WINDOW };

// CPU time of every thread of the process: on a shared machine wall times
// follow the load of others, this follows only the work done.
double ProcessCPUSeconds()
{
	rusage ru;
	getrusage( RUSAGE_SELF, &ru );
	return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// A timed part: wall and CPU seconds, and the peak resident memory of the
// child process it ran in (its own, not the benchmark's).
struct Run
{
	double fSeconds = 0, fCPU = 0, fPeakMB = 0;
};
struct Stopwatch
{
	double m_fStart = Now(), m_fStartCPU = ProcessCPUSeconds();
	Run Stop() const
	{
		Run r;
		r.fSeconds = Now() - m_fStart;
		r.fCPU = ProcessCPUSeconds() - m_fStartCPU;
		return r;
	}
};
Run InChild( const std::function<Run()> &fn )
{
	Run r;
	const bool bDone = RunForked<Run>( [&fn] {
		Run rChild = fn();
		rusage ru;
		getrusage( RUSAGE_SELF, &ru );
		rChild.fPeakMB = ru.ru_maxrss / 1024.0;
		return rChild;
	}, r );
	if( !bDone )
		abort();
	return r;
}

// The engine's part of a case, timed alone.
Run EngineCase( Case c )
{
	const Library &lib = TheLibrary();
	if( c == FIRST_LOAD )
		lib.ClearCache();
	Managers m( lib );
	const bool bCatalog = c == CATALOG_WRITE || c == CATALOG_UNCHANGED || c == CATALOG_ON_PATH;
	if( c == RESCAN || bCatalog )
		SONGMAN->InitAll( nullptr );
	if( c == CATALOG_WRITE )
		for( const char *sz: { "/Catalog.xml", "/Catalog.xml.digest" } )
			fs::remove( lib.DataDir() + sz );
	if( c == CATALOG_UNCHANGED || c == CATALOG_ON_PATH )
		CatalogXml::Save( nullptr );
	FILEMAN->FlushDirCache();
	std::unique_ptr<LoadingWindow> pWindow( c == WARM_ALL_WINDOW ? LoadingWindow::Create( "X11" ) : nullptr );
	if( c == WARM_ALL_WINDOW && dynamic_cast<LoadingWindow_X11 *>( pWindow.get() ) == nullptr )
		abort();
	const Stopwatch sw;
	switch( c )
	{
	case FIRST_LOAD: case WARM_ALL: SONGMAN->InitAll( nullptr ); break;
	case WARM_SONGS: SONGMAN->InitSongsFromDisk( nullptr ); break;
	case RESCAN: SONGMAN->Reload( nullptr ); break;
	case CATALOG_WRITE: case CATALOG_UNCHANGED: CatalogXml::Save( nullptr ); break;
	case CATALOG_ON_PATH: CatalogXml::StartSave( nullptr ); break;
	case WARM_ALL_WINDOW: SONGMAN->InitAll( pWindow.get() ); break;
	}
	const Run r = sw.Stop();
	CatalogXml::WaitForSave();
	return r;
}

// The bytes of a catalog written anew, for its floor.
const std::string &CatalogBytes()
{
	static std::string s;
	if( s.empty() )
	{
		InChild( [] { return EngineCase( CATALOG_WRITE ); } );
		std::ifstream f( TheLibrary().DataDir() + "/Catalog.xml", std::ios::binary );
		s.assign( std::istreambuf_iterator<char>( f ), {} );
	}
	return s;
}

Run FloorCase( Case c )
{
	const Library &lib = TheLibrary();
	const std::string sCache = lib.CacheDir();
	if( c == WARM_ALL_WINDOW )
		return EngineCase( WARM_ALL );
	if( c == CATALOG_WRITE || c == CATALOG_UNCHANGED || c == CATALOG_ON_PATH )
	{
		// A plain safe save: a new file written whole, then renamed over.
		const std::string &sBytes = CatalogBytes();
		const std::string sPath = lib.DataDir() + "/floor.xml";
		const Stopwatch sw;
		{
			std::ofstream f( sPath + ".new", std::ios::binary );
			f.write( sBytes.data(), (std::streamsize) sBytes.size() );
			f.flush();
		}
		fs::rename( sPath + ".new", sPath );
		return sw.Stop();
	}
	const Stopwatch sw;
	if( c == FIRST_LOAD )
		ListAndRead( { lib.m_sRoot + "/Songs", lib.m_sRoot + "/Courses" }, NumThreads(), []( const std::string & ) { return true; } );
	else
		ListAndRead( { lib.m_sRoot + "/Songs", lib.m_sRoot + "/Courses", sCache }, NumThreads(),
			[&]( const std::string &s ) { return s.compare( 0, sCache.size(), sCache ) == 0; } );
	return sw.Stop();
}

void BM_Library( benchmark::State &state, Case c )
{
	const Library &lib = TheLibrary();
	// A warm case needs a cache of this library, made once.
	if( c != FIRST_LOAD && !fs::exists( lib.CacheDir() + "/index.cache" ) )
		InChild( [] { return EngineCase( FIRST_LOAD ); } );
	// Made in this process, for every child's floor.
	if( c == CATALOG_WRITE || c == CATALOG_UNCHANGED || c == CATALOG_ON_PATH )
		CatalogBytes();
	if( c == WARM_ALL_WINDOW && getenv( "DISPLAY" ) == nullptr )
	{
		state.SkipWithError( "the loading window needs DISPLAY" );
		return;
	}
	for( auto _: state )
	{
		std::vector<Run> vEngine, vFloor;
		for( int i = 0; i < NumRounds(); ++i )
		{
			vFloor.push_back( InChild( [c] { return FloorCase( c ); } ) );
			vEngine.push_back( InChild( [c] { return EngineCase( c ); } ) );
		}
		// Medians, not minima: one lucky round must not make the figure.
		const auto BySeconds = []( const Run &a, const Run &b ) { return a.fSeconds < b.fSeconds; };
		std::sort( vEngine.begin(), vEngine.end(), BySeconds );
		std::sort( vFloor.begin(), vFloor.end(), BySeconds );
		const Run &median = vEngine[vEngine.size() / 2], &floor = vFloor[vFloor.size() / 2];
		state.SetIterationTime( median.fSeconds );
		const int iSongs = lib.m_Lib.NumSongs();
		state.counters["songs"] = iSongs;
		state.counters["threads"] = NumThreads();
		state.counters["rounds"] = NumRounds();
		state.counters["min_s"] = vEngine.front().fSeconds;
		state.counters["max_s"] = vEngine.back().fSeconds;
		state.counters["us_per_song"] = median.fSeconds * 1e6 / iSongs;
		state.counters["cpu_us_per_song"] = median.fCPU * 1e6 / iSongs;
		state.counters["floor_s"] = floor.fSeconds;
		state.counters["floor_min_s"] = vFloor.front().fSeconds;
		state.counters["floor_max_s"] = vFloor.back().fSeconds;
		state.counters["floor_cpu_s"] = floor.fCPU;
		state.counters["x_floor"] = median.fSeconds / floor.fSeconds;
		state.counters["peak_MB"] = median.fPeakMB;
		state.counters["floor_peak_MB"] = floor.fPeakMB;
	}
}
}

BENCHMARK_CAPTURE( BM_Library, first_load, FIRST_LOAD )->Iterations( 1 )->UseManualTime()->Unit( benchmark::kMillisecond );
BENCHMARK_CAPTURE( BM_Library, warm_to_song_list, WARM_SONGS )->Iterations( 1 )->UseManualTime()->Unit( benchmark::kMillisecond );
BENCHMARK_CAPTURE( BM_Library, warm_to_end_of_init, WARM_ALL )->Iterations( 1 )->UseManualTime()->Unit( benchmark::kMillisecond );
BENCHMARK_CAPTURE( BM_Library, rescan, RESCAN )->Iterations( 1 )->UseManualTime()->Unit( benchmark::kMillisecond );
BENCHMARK_CAPTURE( BM_Library, catalog_write, CATALOG_WRITE )->Iterations( 1 )->UseManualTime()->Unit( benchmark::kMillisecond );
BENCHMARK_CAPTURE( BM_Library, catalog_unchanged, CATALOG_UNCHANGED )->Iterations( 1 )->UseManualTime()->Unit( benchmark::kMillisecond );
BENCHMARK_CAPTURE( BM_Library, catalog_on_the_path, CATALOG_ON_PATH )->Iterations( 1 )->UseManualTime()->Unit( benchmark::kMillisecond );
BENCHMARK_CAPTURE( BM_Library, warm_to_end_of_init_with_window, WARM_ALL_WINDOW )->Iterations( 1 )->UseManualTime()->Unit( benchmark::kMillisecond );
