// Loading hostile or huge configuration files: a preference file with a
// 1 MiB line, random bytes through each reader, and an INI file of 100 000
// sections. Each should load in well under a second.

#include "core/global.h"
#include "config/IniFile.h"
#include "config/MsdFile.h"
#include "files/RageFileManager.h"
#include "core/RageUtil.h"
#include "config/XmlFile.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <random>
#include <unistd.h>

namespace
{
// A temporary folder mounted where its host path is, so the engine's readers
// open the files written here.
struct BenchFiles
{
	std::string m_sRoot;
	BenchFiles()
	{
		char szTemplate[] = "/tmp/trevalion-bench-XXXXXX";
		m_sRoot = mkdtemp( szTemplate );
		if( FILEMAN == nullptr )
			FILEMAN = new RageFileManager( "bench" );
		FILEMAN->Mount( "dir", m_sRoot, m_sRoot );
	}
	~BenchFiles()
	{
		FILEMAN->Unmount( "dir", m_sRoot, m_sRoot );
		system( ("rm -rf '" + m_sRoot + "'").c_str() );
	}
	CStdString Write( const std::string &sName, const std::string &sData ) const
	{
		std::ofstream( m_sRoot + "/" + sName, std::ios::binary ) << sData;
		return m_sRoot + "/" + sName;
	}
};

std::string RandomBytes( size_t iSize )
{
	std::mt19937 gen( 1234 );
	std::string s( iSize, '\0' );
	for( char &c : s )
		c = (char) gen();
	return s;
}
}

static void BM_IniOneMiBLine( benchmark::State &state )
{
	BenchFiles files;
	const CStdString sPath = files.Write( "long.ini", "[Options]\nDefaultModifiers=" + std::string( 1 << 20, 'x' ) + "\nSongsPerPlay=3\n" );
	for( auto _: state )
	{
		IniFile ini;
		benchmark::DoNotOptimize( ini.ReadFile( sPath ) );
	}
}
BENCHMARK( BM_IniOneMiBLine )->Unit( benchmark::kMillisecond );

static void BM_Ini100000Sections( benchmark::State &state )
{
	std::string sData;
	for( int i = 0; i < 100000; ++i )
		sData += ssprintf( "[Section%d]\nkey=%d\nother=value\n", (i * 7919) % 100000, i );
	BenchFiles files;
	const CStdString sPath = files.Write( "many.ini", sData );
	for( auto _: state )
	{
		IniFile ini;
		benchmark::DoNotOptimize( ini.ReadFile( sPath ) );
	}
}
BENCHMARK( BM_Ini100000Sections )->Unit( benchmark::kMillisecond );

static void BM_RandomBytesThroughEachReader( benchmark::State &state )
{
	BenchFiles files;
	const CStdString sPath = files.Write( "random.bin", RandomBytes( 1 << 20 ) );
	for( auto _: state )
	{
		IniFile ini;
		benchmark::DoNotOptimize( ini.ReadFile( sPath ) );
		MsdFile msd;
		benchmark::DoNotOptimize( msd.ReadFile( sPath ) );
		XmlNode xml;
		CStdString sData;
		GetFileContents( sPath, sData, false );
		benchmark::DoNotOptimize( xml.LoadFromString( sData ) );
	}
}
BENCHMARK( BM_RandomBytesThroughEachReader )->Unit( benchmark::kMillisecond );
