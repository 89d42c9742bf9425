/*
 * Checks a logger that writes timestamped lines to log.txt and selected ones, without the time, to
 * info.txt, and that keeps keyed and recent lines in memory. One test goes through the core tool;
 * the others build a RageLog directly, with a directory when files are to be read back. Keyed and
 * recent lines are read through static calls, so a test cannot assume that they start out empty.
 */
#include "core/global.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "TestSupport.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::MatchesRegex;

namespace
{
// Empty pieces are kept so that blank lines count, but the newline that ends the text would add
// one piece too many, so that last one is dropped.
std::vector<CStdString> Lines( const std::string &sText )
{
	std::vector<CStdString> asLines;
	SplitString( sText, "\n", asLines, false );
	if( !asLines.empty() && asLines.back().empty() )
		asLines.pop_back();
	return asLines;
}
const std::string SLASHES_41( 41, '/' );
}

TEST( RageLog, LogDemoWritesBothFilesAndRecreatesThem )
{
	TestDir dir;
	// The stale line, and then the second run, would push the count past five if the file were
	// appended to.
	dir.WriteFile( "log/log.txt", "stale line\n" );
	for( int iRun = 0; iRun < 2; ++iRun )
	{
		int iExit;
		RunCoreTool( "logdemo " + ShellQuote( dir.HostPath( "log" ) ), &iExit );
		ASSERT_EQ( iExit, 0 );

		const std::vector<CStdString> asLog = Lines( dir.ReadFile( "log/log.txt" ) );
		ASSERT_EQ( asLog.size(), 5u ) << dir.ReadFile( "log/log.txt" );
		const char *szExpected[] = { "t", "i", SLASHES_41.c_str(), "WARNING: w", SLASHES_41.c_str() };
		for( size_t i = 0; i < 5; ++i )
		{
			EXPECT_THAT( asLog[i], MatchesRegex( "[0-9][0-9]:[0-9][0-9]\\.[0-9][0-9][0-9]: .*" ) );
			// The time prefix, as in "00:01.234: ", is 11 characters long, so the message starts
			// at index 11.
			EXPECT_EQ( asLog[i].substr( 11 ), szExpected[i] );
		}
		EXPECT_EQ( dir.ReadFile( "log/info.txt" ), "i\n" + SLASHES_41 + "\nWARNING: w\n" + SLASHES_41 + "\n" );
	}
}

TEST( RageLog, SwitchesChooseTheFiles )
{
	TestDir dir;
	{
		// The inner scope destroys the log before the files are read, so lines still buffered have
		// been written out.
		RageLog log( dir.HostPath() );
		log.SetLogToDisk( false );
		log.Trace( "not on disk" );
		log.Info( "info only" );
		log.SetInfoToDisk( false );
		log.SetLogToDisk( true );
		log.Info( "log only" );
	}
	EXPECT_EQ( dir.ReadFile( "log.txt" ).substr( 11 ), "log only\n" );
	EXPECT_EQ( dir.ReadFile( "info.txt" ), "info only\n" );
}

TEST( RageLog, FlushPerLineWritesAtOnce )
{
	TestDir dir;
	RageLog log( dir.HostPath() );
	log.Trace( "buffered" );
	EXPECT_EQ( dir.ReadFile( "log.txt" ), "" );
	log.SetFlush( true );
	log.Trace( "now" );
	EXPECT_EQ( Lines( dir.ReadFile( "log.txt" ) ).size(), 2u );
}

TEST( RageLog, KeyedLinesAreReplacedPerKey )
{
	RageLog log;
	// Counting from here allows for keys that are already set. The second "renderer" line takes
	// the place of the first, so two keys add two lines.
	const int iBefore = RageLog::GetNumKeyedLines();
	log.SetKeyedLine( "renderer", "%s", "a" );
	log.SetKeyedLine( "renderer", "%s", "b" );
	log.SetKeyedLine( "theme", "Theme: %d", 7 );
	ASSERT_EQ( RageLog::GetNumKeyedLines(), iBefore + 2 );
	EXPECT_STREQ( RageLog::GetKeyedLine( iBefore ), "b" );
	EXPECT_STREQ( RageLog::GetKeyedLine( iBefore + 1 ), "Theme: 7" );
}

TEST( RageLog, RecentLinesKeepTheLastInOrder )
{
	RageLog log;
	for( int i = 0; i < RageLog::NUM_RECENT_LINES + 50; ++i )
		log.Trace( "line %d", i );
	ASSERT_EQ( RageLog::GetNumRecentLines(), int( RageLog::NUM_RECENT_LINES ) );
	EXPECT_STREQ( RageLog::GetRecentLine( 0 ) + 11, "line 50" );
	EXPECT_STREQ( RageLog::GetRecentLine( RageLog::NUM_RECENT_LINES - 1 ) + 11, ssprintf( "line %d", RageLog::NUM_RECENT_LINES + 49 ).c_str() );

	// Over-long lines are cut to fit, never overrun.
	log.Trace( "%s", std::string( 1000, 'x' ).c_str() );
	// One character less than MAX_LINE_LEN leaves room for the ending null.
	EXPECT_EQ( strlen( RageLog::GetRecentLine( RageLog::NUM_RECENT_LINES - 1 ) ), size_t( RageLog::MAX_LINE_LEN - 1 ) );
}
