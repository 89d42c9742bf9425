// ThreadSanitizer: NetHostile\..*
#include "NetTestSupport.h"
#include <gtest/gtest.h>

// Hostile peers beside an honest pair: the pair is served, a length no
// stream carries drops its link while a frame over a packet is only cut, and
// no client's buffers pass their bounds (the test runs under the address and
// undefined-behaviour sanitizers, which fail it on any report).
TEST( NetHostile, HonestPairPlaysThrough )
{
	ServerThread server;
	ASSERT_TRUE( server.Started() );
	int iExit = -1;
	std::string sProgram = "import runpy, sys\nrunpy.run_path('" + NetPeerDir() + "/server_scenarios.py', run_name='__main__')\n";
	std::string sOut = RunPeerProgram( sProgram, std::to_string( server.Port() ) + " hostile", &iExit );
	server.Stop();
	EXPECT_EQ( 0, iExit ) << sOut;
	EXPECT_NE( std::string::npos, sOut.find( "ok" ) ) << sOut;
	EXPECT_LE( server.MaxIncoming(), size_t( NetSocket::MAX_INCOMING + NetSocket::CHUNK ) );
	EXPECT_LE( server.MaxOutgoing(), size_t( NetSocket::MAX_OUTGOING + 2 * 1024 ) );
	EXPECT_LE( server.MaxClients(), size_t( NetworkSyncServer::MAX_CLIENTS ) );
}
