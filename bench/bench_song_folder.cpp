// Loading one song folder (a 30 s WAV and a JX file with four charts): read
// through its chart file, and from its cache file as an unchanged library
// loads. The library goal, 50 000 cached songs in 1 s on 8 cores, needs the
// cached load under about 160 us per song per core.
#include "core/global.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "files/RageFileManager.h"
#include "songs/Song.h"
#include "songs/SongCacheIndex.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// A throwaway song library on disk plus the global managers that loading goes through. It sets and
// deletes FILEMAN, PREFSMAN and SONGINDEX, so only one may exist at a time; each benchmark builds
// its own and so starts with an empty cache folder.
struct Library
{
	// The root is a host path, while the song folder is a path inside FILEMAN's "/lib" mount.
	std::string m_sRoot;
	CStdString m_sSongDir;

	Library()
	{
		// mkdtemp fills in the X's in place, so this has to be a writable array.
		char szTemplate[] = "/tmp/bench-song-folder-XXXXXX";
		m_sRoot = mkdtemp( szTemplate );
		const std::string sSong = m_sRoot + "/Songs/G/Bench Song";
		std::filesystem::create_directories( sSong );
		std::filesystem::create_directories( m_sRoot + "/Cache" );
		WriteWav( sSong + "/music.wav", 30 );
		std::ofstream( sSong + "/bench.jx" ) << ChartText();

		FILEMAN = new RageFileManager( "bench" );
		FILEMAN->Mount( "dir", m_sRoot, "/lib" );
		// Cache files land under the temporary root too, and go with it in the destructor.
		FILEMAN->Mount( "dir", m_sRoot + "/Cache", "/Cache" );
		PREFSMAN = new PrefsManager;
		SONGINDEX = new SongCacheIndex;
		m_sSongDir = "/lib/Songs/G/Bench Song/";
	}
	~Library()
	{
		SAFE_DELETE( SONGINDEX );
		SAFE_DELETE( PREFSMAN );
		SAFE_DELETE( FILEMAN );
		std::filesystem::remove_all( m_sRoot );
	}

	// Silent 16-bit mono at 8000 Hz: 30 s gives 480000 bytes of samples after a 44-byte header.
	static void WriteWav( const std::string &sPath, int iSeconds )
	{
		const uint32_t iBytes = iSeconds * 8000 * 2;
		std::string s = "RIFF";
		// Least significant byte first, as RIFF wants: 8000 (0x1F40) in 4 bytes is 40 1F 00 00.
		auto LE = [&]( uint32_t v, int n ) { for( int i = 0; i < n; ++i ) s += char( (v >> (8 * i)) & 0xFF ); };
		// The RIFF size leaves out its own first 8 bytes, hence 36 and not 44.
		LE( 36 + iBytes, 4 );
		s += "WAVEfmt ";
		LE( 16, 4 ); LE( 1, 2 ); LE( 1, 2 ); LE( 8000, 4 ); LE( 16000, 4 ); LE( 2, 2 ); LE( 16, 2 );
		s += "data";
		LE( iBytes, 4 );
		s += std::string( iBytes, '\0' );
		std::ofstream( sPath, std::ios::binary ) << s;
	}
	// Four 100-measure charts of 8ths.
	static std::string ChartText()
	{
		std::string s = "#TITLE:Bench Song;\n#ARTIST:Bench;\n#BPMS:0=150;\n";
		for( const char *szDifficulty : { "Easy", "Medium", "Hard", "Challenge" } )
		{
			s += std::string( "#NOTES:dance-single::" ) + szDifficulty + ":5::\n";
			for( int m = 0; m < 100; ++m )
				s += std::string( m ? ",\n" : "" ) + "1000\n0100\n0010\n0001\n1000\n0100\n0010\n0001\n";
			s += ";\n";
		}
		return s;
	}
};
}

static void BM_LoadSongFolderFromChartFile( benchmark::State &state )
{
	Library lib;
	for( auto _ : state )
	{
		state.PauseTiming();
		// An earlier load may have left a cache file, which would turn this into the cached case.
		// The removal is kept off the clock.
		FILEMAN->Remove( SongCacheIndex::GetCacheFilePath( "Songs", lib.m_sSongDir ) );
		state.ResumeTiming();
		Song song;
		benchmark::DoNotOptimize( song.LoadFromSongDir( lib.m_sSongDir ) );
	}
}
BENCHMARK( BM_LoadSongFolderFromChartFile )->Unit( benchmark::kMicrosecond );

static void BM_LoadSongFolderFromCache( benchmark::State &state )
{
	Library lib;
	{
		// One untimed load first, to leave the cache file that the timed loads read.
		Song first;
		first.LoadFromSongDir( lib.m_sSongDir );
	}
	for( auto _ : state )
	{
		Song song;
		benchmark::DoNotOptimize( song.LoadFromSongDir( lib.m_sSongDir ) );
		// Without this check, a cache miss would pass off chart-file times as cached ones.
		if( !song.WasLoadedFromCache() )
			state.SkipWithError( "the cache was not used" );
	}
}
BENCHMARK( BM_LoadSongFolderFromCache )->Unit( benchmark::kMicrosecond );
