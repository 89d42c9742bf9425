// The virtual file system's listings: a zip of 20 000 entries mounted and
// walked, and a folder tree of 50 000 files listed cold and from the cache.
// Compare with `unzip -l` and `find` on the data the benchmark leaves in
// $TMPDIR while it runs (its path is printed).
#include "core/global.h"
#include "files/RageFileDriverZip.h"
#include "files/RageFileManager.h"
#include "BenchTempDir.h"
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
struct BenchData
{
	std::string m_sRoot;
	BenchData()
	{
		m_sRoot = MakeBenchTempDir();

		// 200 folders of 100 entries each.
		const std::string sScript =
			"import zipfile\n"
			"with zipfile.ZipFile('big.zip', 'w') as z:\n"
			"    for i in range(20000):\n"
			"        z.writestr('g%03d/f%05d.txt' % (i // 100, i), str(i))\n";
		RunBenchScript( m_sRoot, sScript );

		// 100 folders of 500 files each.
		for( int i = 0; i < 100; ++i )
		{
			const std::string sDir = m_sRoot + "/tree/" + std::to_string( i );
			fs::create_directories( sDir );
			for( int j = 0; j < 500; ++j )
				std::ofstream( sDir + "/" + std::to_string( j ) + ".jx" );
		}

		FILEMAN = new RageFileManager( "bench" );
		FILEMAN->Mount( "dir", m_sRoot, "/" );
	}
	~BenchData()
	{
		delete FILEMAN;
		FILEMAN = nullptr;
		std::error_code ec;
		fs::remove_all( m_sRoot, ec );
	}
};

BenchData &Data()
{
	static BenchData data;
	return data;
}

// Every entry below sDir, walking folder by folder as song scans do.
size_t WalkListing( const CStdString &sDir )
{
	std::vector<CStdString> asEntries;
	FILEMAN->GetDirListing( sDir + "*", asEntries, false, true );
	size_t iCount = asEntries.size();
	std::vector<CStdString> asDirs;
	FILEMAN->GetDirListing( sDir + "*", asDirs, true, true );
	for( const CStdString &s: asDirs )
		iCount += WalkListing( s + "/" );
	return iCount;
}

void BM_ZipMountAndList20000( benchmark::State &state )
{
	Data();
	for( auto _: state )
	{
		FILEMAN->Mount( "zip", "/big.zip", "/z/" );
		const size_t iCount = WalkListing( "/z/" );
		if( iCount != 20200 )
			state.SkipWithError( "wrong entry count" );
		FILEMAN->Unmount( "zip", "/big.zip", "/z/" );
	}
}
BENCHMARK( BM_ZipMountAndList20000 )->Unit( benchmark::kMillisecond );

void BM_DirTree50000Cold( benchmark::State &state )
{
	Data();
	for( auto _: state )
	{
		FILEMAN->FlushDirCache( "" );
		if( WalkListing( "/tree/" ) != 50100 )
			state.SkipWithError( "wrong entry count" );
	}
}
BENCHMARK( BM_DirTree50000Cold )->Unit( benchmark::kMillisecond );

void BM_DirTree50000Cached( benchmark::State &state )
{
	Data();
	WalkListing( "/tree/" );
	for( auto _: state )
		benchmark::DoNotOptimize( WalkListing( "/tree/" ) );
}
BENCHMARK( BM_DirTree50000Cached )->Unit( benchmark::kMillisecond );
}
