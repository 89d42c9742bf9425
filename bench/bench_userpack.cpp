// User packs: the checks of a pack of 20 000 entries (the central directory
// read, its names, sizes and overlaps, then the folder checks), a start-up
// MountAll of 20 such packs, and the install copy of a 64 MB pack through
// its ".part" file. Compare the copy with `cp` and `sync` on the data the
// benchmark leaves in $TMPDIR while it runs (its path is printed).
#include "core/global.h"
#include "core/RageUtil.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "online/UserPackManager.h"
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
		const std::string sScript =
			"import os, shutil, zipfile\n"
			"os.makedirs('base/UserPacks')\n"
			"with zipfile.ZipFile('big.zip', 'w') as z:\n"
			"    for i in range(20000):\n"
			"        z.writestr('Group%02d/Song%03d/f%05d.ogg' % (i // 2000, (i // 20) % 100, i), str(i))\n"
			"for i in range(20): shutil.copy('big.zip', 'base/UserPacks/p%02d.zip' % i)\n"
			"with zipfile.ZipFile('card.zip', 'w') as z:\n"
			"    z.writestr('Group/Song/music.ogg', os.urandom(64 << 20))\n";
		RunBenchScript( m_sRoot, sScript );
		FILEMAN = new RageFileManager( "bench" );
		FILEMAN->Mount( "dir", m_sRoot + "/base", "/" );
		FILEMAN->Mount( "dir", m_sRoot, "/@data" );
	}
	~BenchData()
	{
		delete FILEMAN;
		FILEMAN = nullptr;
		fs::remove_all( m_sRoot );
	}
};
BenchData &Data()
{
	static BenchData d;
	return d;
}

void BM_IsPackAddable20000Entries( benchmark::State &state )
{
	Data();
	UserPackManager packs;
	for( auto _: state )
	{
		CStdString sError;
		benchmark::DoNotOptimize( packs.IsPackAddable( "/@data/big.zip", sError ) );
	}
}
BENCHMARK( BM_IsPackAddable20000Entries )->Unit( benchmark::kMillisecond );

void BM_MountAll20Packs( benchmark::State &state )
{
	Data();
	for( auto _: state )
	{
		UserPackManager packs;
		packs.MountAll();
		state.PauseTiming();
		for( int i = 0; i < 20; ++i )
			FILEMAN->Unmount( "zip", ssprintf( "UserPacks/p%02d.zip", i ), "/Songs" );
		state.ResumeTiming();
	}
}
BENCHMARK( BM_MountAll20Packs )->Unit( benchmark::kMillisecond );

void BM_TransferPack64MB( benchmark::State &state )
{
	Data();
	UserPackManager packs;
	for( auto _: state )
	{
		CStdString sError;
		if( !packs.TransferPack( "/@data/card.zip", "card.zip", nullptr, sError ) )
			state.SkipWithError( sError.c_str() );
		state.PauseTiming();
		FILEMAN->Remove( "UserPacks/card.zip" );
		FlushDirCache();
		state.ResumeTiming();
	}
	state.SetBytesProcessed( state.iterations() * (int64_t( 64 ) << 20) );
}
BENCHMARK( BM_TransferPack64MB )->Unit( benchmark::kMillisecond );
}
