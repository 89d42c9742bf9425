// Flushing cached listings: a folder made behind the engine's back becomes
// visible, and sources whose listing is their only record keep it.
#include "core/global.h"
#include "files/RageFile.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <filesystem>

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
