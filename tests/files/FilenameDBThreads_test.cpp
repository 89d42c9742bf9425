// ThreadSanitizer: FilenameDBThreads\..*
// Look-ups read uncached folders outside the listing lock while writes update
// cached listings in place: readers racing a writer must never see a torn
// listing, and every file written must be listed afterwards.
#include "core/global.h"
#include "core/RageUtil.h"
#include "files/RageFile.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "files/FilenameDB.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

TEST( FilenameDBThreads, ListingsStayWholeWhileAWriterAddsFiles )
{
	TestDir dir;
	const int iFolders = 8, iFiles = 40;
	for( int f = 0; f < iFolders; ++f )
		dir.WriteFile( ssprintf( "d%d/seed.txt", f ), "s" );

	std::atomic<bool> bDone{ false };
	std::atomic<int> iBad{ 0 };
	std::vector<std::thread> readers;
	for( int t = 0; t < 4; ++t )
		readers.emplace_back( [&, t] {
			for( int n = t; !bDone.load(); ++n )
			{
				const int f = n % iFolders;
				std::vector<CStdString> as;
				GetDirListing( dir.VPath( ssprintf( "d%d/*", f ) ), as );
				// The seed is always there; a torn or half-read listing loses it.
				if( std::find( as.begin(), as.end(), CStdString( "seed.txt" ) ) == as.end() )
					++iBad;
				if( !IsAFile( dir.VPath( ssprintf( "D%d/SEED.TXT", f ) ) ) )
					++iBad;
				if( t == 0 )
					FlushDirCache( dir.VPath( ssprintf( "d%d", f ) ) );
			}
		} );

	for( int i = 0; i < iFiles; ++i )
	{
		RageFile file;
		ASSERT_TRUE( file.Open( dir.VPath( ssprintf( "d%d/new%02d.txt", i % iFolders, i ) ), RageFile::WRITE ) );
		file.Write( "n" );
	}
	bDone = true;
	for( std::thread &t: readers )
		t.join();
	EXPECT_EQ( iBad.load(), 0 );

	int iListed = 0;
	for( int f = 0; f < iFolders; ++f )
	{
		std::vector<CStdString> as;
		GetDirListing( dir.VPath( ssprintf( "d%d/new*.txt", f ) ), as );
		iListed += (int) as.size();
	}
	EXPECT_EQ( iListed, iFiles );
}

namespace
{
// A folder tree whose one folder "/big" is slow to read, counting its reads.
class SlowDB: public FilenameDB
{
public:
	std::atomic<int> m_iBigReads{ 0 };

protected:
	void PopulateFileSet( FileSet &fs, const CStdString &sPath ) override
	{
		if( sPath == "/" )
		{
			FileDBEntry e;
			e.m_sName = e.m_sLower = "big";
			e.m_bDir = true;
			fs.Add( std::move( e ) );
			return;
		}
		if( sPath != "/big" )
			return;
		++m_iBigReads;
		// Long enough that every look-up below arrives while it is read.
		std::this_thread::sleep_for( std::chrono::milliseconds( 50 ) );
		for( int i = 0; i < 100; ++i )
		{
			FileDBEntry e;
			e.m_sName = e.m_sLower = ssprintf( "f%03d", i );
			fs.Add( std::move( e ) );
		}
	}
};
}

// Song loaders all need the cache folder at once: it is read once, and every
// look-up sees all of it.
TEST( FilenameDBThreads, AFolderNeededByManyThreadsIsReadOnce )
{
	SlowDB db;
	std::atomic<int> iShort{ 0 };
	std::vector<std::thread> threads;
	for( int t = 0; t < 8; ++t )
		threads.emplace_back( [&] {
			std::vector<CStdString> as;
			db.GetDirListing( "/big", "*", as, false, "" );
			if( as.size() != 100 || db.GetFileType( "/big/F042" ) != TYPE_FILE )
				++iShort;
		} );
	for( std::thread &t: threads )
		t.join();
	EXPECT_EQ( db.m_iBigReads.load(), 1 );
	EXPECT_EQ( iShort.load(), 0 );
}
