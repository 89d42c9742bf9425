#include "core/global.h"
#include "songs/SongCacheIndex.h"
#include "files/RageFile.h"
#include "SongCacheTest.h"

class SongCacheIndexTest: public SongCacheTest
{
protected:
	// A file directly in each cache folder, and some that must survive.
	void FillCache() const
	{
		for( const char *sz : { "Cache/banners.cache", "Cache/Banners/1", "Cache/Songs/2", "Cache/Courses/3",
				"Cache/Songs/Sub/kept", "Cache/Other/kept" } )
			m_Dir.WriteFile( sz, "x" );
	}
};

TEST_F( SongCacheIndexTest, OnlyTheCurrentVersionKeepsTheCache )
{
	const struct { const char *szIndex; bool bWiped; } aCases[] = {
		{ nullptr, true }, // no index at all
		{ "[Cache]\nCacheVersion=143\n/Songs/G/T/=5\n", true },
		{ "[Cache]\n/Songs/G/T/=5\n", true },
		{ "[Cache]\nCacheVersion=144\n/Songs/G/T/=5\n", false },
	};
	for( const auto &c : aCases )
	{
		SCOPED_TRACE( c.szIndex ? c.szIndex : "(none)" );
		std::filesystem::remove_all( m_Dir.HostPath( "Cache" ) );
		FillCache();
		if( c.szIndex )
			m_Dir.WriteFile( "Cache/index.cache", c.szIndex );
		const int iTracesBefore = m_Log->Count( "Cache format is out of date.  Deleting all cache files." );

		SongCacheIndex index;
		EXPECT_EQ( m_Log->Count( "Cache format is out of date.  Deleting all cache files." ) - iTracesBefore, c.bWiped ? 1 : 0 );
		for( const char *sz : { "Cache/banners.cache", "Cache/Banners/1", "Cache/Songs/2", "Cache/Courses/3" } )
			EXPECT_EQ( m_Dir.Exists( sz ), !c.bWiped ) << sz;
		EXPECT_TRUE( m_Dir.Exists( "Cache/Songs/Sub/kept" ) );
		EXPECT_TRUE( m_Dir.Exists( "Cache/Other/kept" ) );
		// A wiped index forgets its entries and is not written back yet.
		EXPECT_EQ( index.GetCacheHash( "/Songs/G/T/" ), c.bWiped ? 0u : 5u );
		EXPECT_EQ( m_Dir.Exists( "Cache/index.cache" ), !c.bWiped );
	}
}

TEST_F( SongCacheIndexTest, EntriesAreKeptAcrossRuns )
{
	{
		SongCacheIndex index;
		index.AddCacheIndex( "/Songs/G/A=B/", 0x89ABCDEF ); // needs all 32 bits
		index.AddCacheIndex( "/Songs/G/Zero/", 0 );
		// Each entry rewrites the whole file.
		EXPECT_EQ( m_Dir.ReadFile( "Cache/index.cache" ),
			"[Cache]\r\n/Songs/G/AB/=-1985229329\r\n/Songs/G/Zero/=1\r\nCacheVersion=144\r\n\r\n" );
	}
	SongCacheIndex index;
	EXPECT_EQ( index.GetCacheHash( "/Songs/G/A=B/" ), 0x89ABCDEFu );
	// "=" cannot stand in a key, so these two folders share one.
	EXPECT_EQ( index.GetCacheHash( "/Songs/G/AB/" ), 0x89ABCDEFu );
	// 0 means "no entry", so a real hash of 0 is stored as 1 and misses.
	EXPECT_EQ( index.GetCacheHash( "/Songs/G/Zero/" ), 1u );
	EXPECT_EQ( index.GetCacheHash( "/Songs/G/Other/" ), 0u );
}

TEST_F( SongCacheIndexTest, StoredZeroReadsAsOne )
{
	m_Dir.WriteFile( "Cache/index.cache", "[Cache]\nCacheVersion=144\n/Songs/G/T/=0\n" );
	EXPECT_EQ( SongCacheIndex().GetCacheHash( "/Songs/G/T/" ), 1u );
}

TEST_F( SongCacheIndexTest, CacheFileNamesDependOnlyOnThePath )
{
	// CRC-32 of "123456789" is the standard check value 0xCBF43926.
	EXPECT_EQ( SongCacheIndex::GetCacheFilePath( "Songs", "123456789" ), "Cache//Songs/3421780262" );
	EXPECT_EQ( SongCacheIndex::GetCacheFilePath( "Courses", "123456789" ), "Cache//Courses/3421780262" );
	// The doubled slash reads as one.
	ASSERT_TRUE( FILEMAN->CreateDir( "Cache/Banners/" ) );
	RageFile f;
	ASSERT_TRUE( f.Open( SongCacheIndex::GetCacheFilePath( "Banners", "123456789" ), RageFile::WRITE ) );
	f.Close();
	EXPECT_TRUE( m_Dir.Exists( "Cache/Banners/3421780262" ) );
}
