// Faults found in review of the core library, each shown where it bit.
#include "core/global.h"
#include "files/RageFileHelpers.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

TEST( FileCopy, OntoItselfKeepsTheFile )
{
	TestDir dir;
	dir.WriteFile( "a/song.ogg", "music" );
	// The same file however the path is written: the copy must not empty it.
	for( const CStdString &sDst: { dir.VPath( "a/song.ogg" ), dir.VPath( "a/./SONG.ogg" ), dir.VPath( "a//song.ogg" ).substr( 1 ) } )
	{
		CStdString sError;
		EXPECT_TRUE( FileCopy( dir.VPath( "a/song.ogg" ), sDst, sError ) ) << sDst << ": " << sError;
		EXPECT_EQ( dir.ReadFile( "a/song.ogg" ), "music" ) << sDst;
	}
	CStdString sError;
	EXPECT_FALSE( FileCopy( dir.VPath( "a/none" ), dir.VPath( "a/none" ), sError ) );
	EXPECT_EQ( sError, "No such file or directory" );
}
