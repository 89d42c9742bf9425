/*
 * Runs nettool as a separate program and checks its printed lines and exit codes. For the server,
 * the port line must be read first, then a python peer exchanges one message and the two log lines
 * follow in order. The fetches go to a local HTTP server and save into a test folder.
 */
#include "NetTestSupport.h"
#include <gtest/gtest.h>

// nettool's two commands as a developer runs them.
TEST( NetTool, ServerLogsFramesDecoded )
{
	ChildProcess server( { std::string( TOOLS_DIR ) + "/nettool", "server", "--port", "0", "--name", "Tool" } );
	int iPort = 0;
	sscanf( server.ReadLine().c_str(), "listening on port %d", &iPort );
	ASSERT_GT( iPort, 0 );
	int iExit = -1;
	std::string sOut = RunPeerProgram( "import sys, netpeer\np = netpeer.Peer.connect(int(sys.argv[1]))\np.send(netpeer.hello(2, 'v'))\nprint(p.expect(130))\n",
		std::to_string( iPort ), &iExit );
	EXPECT_EQ( 0, iExit ) << sOut;
	EXPECT_EQ( "0 < [2, 2, \"v\"]\n", server.ReadLine() );
	EXPECT_EQ( "0 > [130, 1, \"Tool\", 0]\n", server.ReadLine() );
}

TEST( NetTool, FetchPrintsStatusesAndLinks )
{
	HttpFixture http;
	TestDir dir;
	int iExit = -1;
	std::string sOut = RunTool( "nettool", "fetch " + ShellQuote( http.Url( "/dir/" ) ) + " --dir " + ShellQuote( dir.HostPath() ), &iExit );
	EXPECT_EQ( 0, iExit ) << sOut;
	EXPECT_NE( std::string::npos, sOut.find( "Header Sent.\n" ) ) << sOut;
	EXPECT_NE( std::string::npos, sOut.find( "link " + http.Url( "/dir/a.zip" ) + " \"Pack A\"" ) ) << sOut;
	sOut = RunTool( "nettool", "fetch " + ShellQuote( http.Url( "/Big.ZIP" ) ) + " --dir " + ShellQuote( dir.HostPath() ), &iExit );
	EXPECT_EQ( 0, iExit ) << sOut;
	// 3145728 is 3 * 1024 * 1024, the full size of the served file.
	EXPECT_NE( std::string::npos, sOut.find( "Done;3145728B" ) ) << sOut;
	EXPECT_TRUE( dir.Exists( "Packages/Big.ZIP" ) );
	// Only the exit code counts here: an address that is not http gives 1.
	RunTool( "nettool", "fetch ftp://x/a.zip --dir " + ShellQuote( dir.HostPath() ), &iExit );
	EXPECT_EQ( 1, iExit );
}
