// ThreadSanitizer: FilenameDBThreads\..*
// Look-ups read uncached folders outside the listing lock while writes update
// cached listings in place: readers racing a writer must never see a torn
// listing, and every file written must be listed afterwards.
#include "core/global.h"
#include "core/RageUtil.h"
#include "files/RageFile.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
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
