// Flushing cached listings: a folder made behind the engine's back becomes
// visible, and sources whose listing is their only record keep it.
#include "core/global.h"
#include "files/RageFile.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <unistd.h>

TEST( FlushDirCache, NewFolderUnderAListedParentAppears )
{
	TestDir dir;
	dir.WriteFile( "a/x.txt", "x" );
	std::vector<CStdString> asList;
	GetDirListing( dir.VPath( "a/*" ), asList );
	ASSERT_EQ( asList.size(), 1u );

	// Another program makes a folder; flushing that folder alone must show it.
	std::filesystem::create_directories( dir.HostPath( "a/New/b" ) );
	FlushDirCache( dir.VPath( "a/New/b" ) );
	EXPECT_TRUE( IsADirectory( dir.VPath( "a/new/b" ) ) );
	asList.clear();
	GetDirListing( dir.VPath( "a/*" ), asList, true );
	EXPECT_EQ( asList, std::vector<CStdString>{ "New" } );
}

TEST( FlushDirCache, MemoryFilesSurviveAFlush )
{
	TestDir dir; // makes FILEMAN
	ASSERT_TRUE( FILEMAN->Mount( "mem", "", "/@flushmem" ) );
	{
		RageFile f;
		ASSERT_TRUE( f.Open( "/@flushmem/keep.txt", RageFile::WRITE ) );
		f.Write( "abc" );
	}
	FlushDirCache();
	EXPECT_TRUE( IsAFile( "/@flushmem/keep.txt" ) );
	// Also when flushed by its own path (a memory tree mounted at the root
	// is flushed by every flush of the whole tree).
	FlushDirCache( "/@flushmem" );
	EXPECT_TRUE( IsAFile( "/@flushmem/keep.txt" ) );
	EXPECT_EQ( FILEMAN->GetFileSizeInBytes( "/@flushmem/keep.txt" ), 3 );
	FILEMAN->Unmount( "mem", "", "/@flushmem" );
}

// A flush of the whole tree, or of a folder above a mount point, reaches the
// sources mounted below it: a song folder made under a listed group appears.
TEST( FlushDirCache, ReachesSourcesMountedBelowThePath )
{
	TestDir dir; // makes FILEMAN
	dir.WriteFile( "G/A/a.txt", "a" );
	ASSERT_TRUE( FILEMAN->Mount( "dir", dir.HostPath(), "/@flushdir/Songs" ) );
	for( const char *szFlush: { "", "/@flushdir", "/@flushdir/Songs" } )
	{
		std::vector<CStdString> asList;
		GetDirListing( "/@flushdir/Songs/G/*", asList, true );
		ASSERT_EQ( asList.size(), 1u ) << szFlush;
		const std::string sNew = std::string( "G/New" ) + std::to_string( strlen( szFlush ) );
		std::filesystem::create_directories( dir.HostPath( sNew + "/x" ) );
		FlushDirCache( szFlush );
		EXPECT_TRUE( IsADirectory( "/@flushdir/Songs/" + sNew + "/x" ) ) << szFlush;
		std::filesystem::remove_all( dir.HostPath( sNew ) );
		FlushDirCache( szFlush );
	}
	FILEMAN->Unmount( "dir", dir.HostPath(), "/@flushdir/Songs" );
}

// Writes, moves and removes through the engine update the cached listing in
// place: the engine's own change shows at once, while a file another program
// made meanwhile stays unseen until a flush (the listing was not re-read).
TEST( FlushDirCache, OwnChangesUpdateTheListingWithoutReReadingIt )
{
	TestDir dir;
	dir.WriteFile( "a/old.txt", "o" );
	dir.WriteFile( "a/sub/x.txt", "x" );
	auto List = [&]( const char *szMask, bool bOnlyDirs = false ) {
		std::vector<CStdString> as;
		GetDirListing( dir.VPath( szMask ), as, bOnlyDirs );
		return as;
	};
	ASSERT_EQ( List( "a/*" ), (std::vector<CStdString>{ "old.txt", "sub" }) );
	ASSERT_EQ( List( "a/sub/*" ), std::vector<CStdString>{ "x.txt" } );
	fclose( fopen( dir.HostPath( "a/outside.txt" ).c_str(), "w" ) ); // behind the engine's back

	struct Step { const char *szWhat; std::function<bool()> fn; const char *szMask; std::vector<CStdString> expect; };
	const std::vector<Step> steps = {
		{ "write", [&] { RageFile f; return f.Open( dir.VPath( "a/new.txt" ), RageFile::WRITE ) && f.Write( "n" ) == 1; },
			"a/*", { "new.txt", "old.txt", "sub" } },
		{ "write into new folders", [&] { RageFile f; return f.Open( dir.VPath( "a/made/deep/f.txt" ), RageFile::WRITE ) != 0; },
			"a/*", { "made", "new.txt", "old.txt", "sub" } },
		{ "the new folder lists", [&] { return true; }, "a/made/deep/*", { "f.txt" } },
		{ "rename a file", [&] { return FILEMAN->Move( dir.VPath( "a/new.txt" ), dir.VPath( "a/Renamed.txt" ) ); },
			"a/*", { "made", "old.txt", "Renamed.txt", "sub" } },
		{ "move a listed folder", [&] { return FILEMAN->Move( dir.VPath( "a/sub" ), dir.VPath( "a/made/sub2" ) ); },
			"a/made/*", { "deep", "sub2" } },
		{ "its old listing is gone", [&] { return true; }, "a/sub/*", {} },
		{ "its contents moved", [&] { return true; }, "a/made/sub2/*", { "x.txt" } },
		{ "remove", [&] { return FILEMAN->Remove( dir.VPath( "a/old.txt" ) ); }, "a/*", { "made", "Renamed.txt" } },
		{ "remove a folder", [&] { return FILEMAN->Remove( dir.VPath( "a/made/deep/f.txt" ) ) && FILEMAN->Remove( dir.VPath( "a/made/deep" ) ); },
			"a/made/*", { "sub2" } },
	};
	for( const Step &s: steps )
	{
		EXPECT_TRUE( s.fn() ) << s.szWhat;
		EXPECT_EQ( List( s.szMask ), s.expect ) << s.szWhat;
	}
	FlushDirCache( dir.VPath( "a" ) );
	EXPECT_EQ( List( "a/*" ), (std::vector<CStdString>{ "made", "outside.txt", "Renamed.txt" }) );
}

// A link moved into a listed folder is judged as a listing judges it: one
// leading out of the root stays hidden, one inside shows (as a folder when
// it leads to one).
TEST( FlushDirCache, AnUpdatedEntryKeepsTheListingsLinkRule )
{
	TestDir outside, dir;
	outside.WriteFile( "secret", "s" );
	dir.WriteFile( "root/d/keep", "k" );
	dir.WriteFile( "root/in/f", "f" );
	ASSERT_TRUE( FILEMAN->Mount( "dir", dir.HostPath( "root" ), "/@linkrule" ) );
	std::vector<CStdString> as;
	GetDirListing( "/@linkrule/d/*", as );
	ASSERT_EQ( as, std::vector<CStdString>{ "keep" } );
	ASSERT_EQ( symlink( outside.HostPath().c_str(), dir.HostPath( "root/out" ).c_str() ), 0 );
	ASSERT_EQ( symlink( dir.HostPath( "root/in" ).c_str(), dir.HostPath( "root/inlink" ).c_str() ), 0 );
	EXPECT_FALSE( FILEMAN->Move( "/@linkrule/out", "/@linkrule/d/out" ) ); // outside the root: refused
	EXPECT_TRUE( FILEMAN->Move( "/@linkrule/inlink", "/@linkrule/d/inlink" ) );
	as.clear();
	GetDirListing( "/@linkrule/d/*", as, true );
	EXPECT_EQ( as, std::vector<CStdString>{ "inlink" } );
	std::filesystem::rename( dir.HostPath( "root/out" ), dir.HostPath( "root/d/out" ) );
	EXPECT_FALSE( IsAFile( "/@linkrule/d/out/secret" ) );
	as.clear();
	GetDirListing( "/@linkrule/d/*", as );
	EXPECT_EQ( as, (std::vector<CStdString>{ "inlink", "keep" }) );
	FILEMAN->Unmount( "dir", dir.HostPath( "root" ), "/@linkrule" );
}

// Look-ups keep the folders they found from one call to the next: a flush of
// the whole tree, or another source mounted where the last one was (its
// listing may sit where the old one's did), must be read anew.
TEST( FlushDirCache, AFlushOrARemountIsSeenByTheThreadThatListedBefore )
{
	TestDir a, b;
	a.WriteFile( "g/s/old.txt", "x" );
	b.WriteFile( "g/s/other.txt", "x" );
	ASSERT_TRUE( FILEMAN->Mount( "dir", a.HostPath(), "/@remount" ) );
	auto List = [] {
		std::vector<CStdString> as;
		GetDirListing( "/@remount/g/s/*", as );
		return as;
	};
	EXPECT_EQ( List(), std::vector<CStdString>{ "old.txt" } );

	std::filesystem::remove( a.HostPath( "g/s/old.txt" ) );
	std::filesystem::create_directories( a.HostPath( "g/s/new" ) );
	FlushDirCache( "/" );
	EXPECT_EQ( List(), std::vector<CStdString>{ "new" } );

	for( int i = 0; i < 3; ++i )
	{
		FILEMAN->Unmount( "dir", "", "/@remount" );
		ASSERT_TRUE( FILEMAN->Mount( "dir", i % 2 ? a.HostPath() : b.HostPath(), "/@remount" ) );
		EXPECT_EQ( List(), std::vector<CStdString>{ i % 2 ? "new" : "other.txt" } ) << i;
	}
	FILEMAN->Unmount( "dir", "", "/@remount" );
}
