// Slow: 64: a 60-second room of 64 clients against a server in its own process.
#include "NetTestSupport.h"
#include <gtest/gtest.h>

TEST( NetSoak, SixtyFourClientsForAMinute )
{
	// The address sanitizer keeps freed memory aside for a while, which would
	// hide what the server itself keeps; without that, growth is the server's.
	const char *szOld = getenv( "ASAN_OPTIONS" );
	std::string sAsan = std::string( "ASAN_OPTIONS=" ) + (szOld ? std::string( szOld ) + ":" : "") + "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
	ChildProcess server( { "env", sAsan, std::string( TOOLS_DIR ) + "/nettool", "server", "--port", "0", "--quiet", "--wait", "0.05", "--name", "Soak" } );
	int iPort = 0;
	sscanf( server.ReadLine().c_str(), "listening on port %d", &iPort );
	ASSERT_GT( iPort, 0 );
	int iExit = -1;
	std::string sProgram = "import runpy\nrunpy.run_path('" + NetPeerDir() + "/soak.py', run_name='__main__')\n";
	std::string sOut = RunPeerProgram( sProgram, std::to_string( iPort ) + " 60 " + std::to_string( server.Pid() ), &iExit );
	EXPECT_EQ( 0, iExit ) << sOut;
	EXPECT_NE( std::string::npos, sOut.find( "ok" ) ) << sOut;
	RecordProperty( "soak", sOut );
}
