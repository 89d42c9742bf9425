// ThreadSanitizer: (Peers/NetServer|NetServerHandlers|NetServerUpdate)\..*
#include "NetTestSupport.h"
#include "online/NetProtocol.h"
#include <gtest/gtest.h>
#include <thread>

// Each scenario of server_scenarios.py against a fresh server; the python
// side asserts what the server sent.
class NetServer: public ::testing::TestWithParam<const char *> {};

TEST_P( NetServer, Scenario )
{
	ServerThread server;
	ASSERT_TRUE( server.Started() );
	int iExit = -1;
	std::string sProgram = "import runpy, sys\nsys.argv = [sys.argv[0]] + sys.argv[1:]\nrunpy.run_path('" + NetPeerDir() + "/server_scenarios.py', run_name='__main__')\n";
	std::string sOut = RunPeerProgram( sProgram, std::to_string( server.Port() ) + " " + GetParam(), &iExit );
	EXPECT_EQ( 0, iExit ) << sOut;
	EXPECT_NE( std::string::npos, sOut.find( "ok" ) ) << sOut;
}

INSTANTIATE_TEST_SUITE_P( Peers, NetServer, ::testing::Values( "hello_reply", "styles", "pick", "force_start", "start",
	"scoreboard", "stats", "partner_drops", "kick", "ban", "list_and_screens" ),
	[]( const ::testing::TestParamInfo<const char *> &info ) { return std::string( info.param ); } );

// The handlers without sockets: a hostile status byte indexes nothing and a
// removal during a pass waits for its end.
TEST( NetServerHandlers, HostileBytesAndSelfKick )
{
	NetworkSyncServer s( "Srv" );
	s.m_fWaitSeconds = 0;
	int a = s.AddClient(), b = s.AddClient();
	NetPacket p;
	NetProtocol::Style st;
	st.vEntries = { { 0, "ann" } };
	st.Write( p );
	s.HandleMessage( a, p, p.Position );
	st.vEntries = { { 0, "bob" } };
	st.Write( p );
	s.HandleMessage( b, p, p.Position );
	for( int iByte: { 0x7F, 0x29, 0x09, 0x0F, 0xFF } )
	{
		NetProtocol::StatusUpdate u;
		u.iStatus = iByte;
		u.iScore = 5;
		u.Write( p );
		s.HandleMessage( a, p, p.Position );
	}
	int iTotal = 0;
	for( int c: s.m_Clients[0]->players[0].iCounts )
		iTotal += c;
	EXPECT_EQ( 0, iTotal );
	EXPECT_EQ( 5, s.m_Clients[0]->players[1].iScore ); // 0x0F: slot 1's mine, scored, not counted

	std::vector<int> vSentTo;
	s.m_OnSend = [&]( int iClient, const NetPacket &pk ) { if( pk.Data[0] == NetProtocol::NSS_UserList ) vSentTo.push_back( iClient ); };
	NetProtocol::Text t;
	t.sText = "/kick ann";
	t.Write( p );
	s.HandleMessage( a, p, p.Position );
	ASSERT_EQ( 1u, s.m_Clients.size() );
	EXPECT_EQ( "bob", s.m_Clients[0]->players[0].sName );
	EXPECT_EQ( std::vector<int>{ 0 }, vSentTo );
}

// The update driven by hand over loopback: what one update reads, answers
// and relays.
namespace
{
struct Peer
{
	NetSocket s;
	explicit Peer( int iPort )
	{
		s.waitForData = false;
		s.OpenTcp();
		s.ConnectToHost( "127.0.0.1", iPort );
	}
	void Send( const NetPacket &p ) { p.SendOn( s ); }
	// The commands that arrived within a moment.
	std::vector<int> Commands()
	{
		std::vector<int> v;
		NetPacket p;
		s.WaitReadable( NetSocket::Now() + 0.2 );
		for( double fEnd = NetSocket::Now() + 0.05; NetSocket::Now() < fEnd; )
		{
			s.Pump();
			while( p.ReceiveFrom( s ) > 0 )
				v.push_back( p.Data[0] );
		}
		return v;
	}
};

// Long enough for loopback bytes and connects to land before an update.
void Settle() { std::this_thread::sleep_for( std::chrono::milliseconds( 20 ) ); }
}

TEST( NetServerUpdate, OneMessagePerClientPerUpdateWithPingsAnsweredFirst )
{
	NetworkSyncServer server( "Srv" );
	ASSERT_TRUE( server.StartServer( 0 ) );
	Peer a( server.GetPort() ), b( server.GetPort() );
	NetPacket p;
	NetProtocol::Hello h;
	h.Write( p );
	a.Send( p );
	b.Send( p );
	Settle();
	server.Update(); // accepted and read in the same update: hello answered
	EXPECT_EQ( std::vector<int>{ NetProtocol::NSS_HelloReply }, a.Commands() );
	EXPECT_EQ( std::vector<int>{ NetProtocol::NSS_HelloReply }, b.Commands() );

	// b pings behind a's chat and then chats itself: its ping is answered in
	// this update, its own line waits for the next.
	NetProtocol::Text t;
	t.sText = "hi";
	t.Write( p );
	a.Send( p );
	NetProtocol::WriteBare( p, NetProtocol::NSC_Ping );
	b.Send( p );
	t.Write( p );
	b.Send( p );
	Settle();
	server.Update();
	EXPECT_EQ( std::vector<int>{ NetProtocol::NSS_ChatLine }, a.Commands() );
	EXPECT_EQ( ( std::vector<int>{ NetProtocol::NSS_PingReply, NetProtocol::NSS_ChatLine } ), b.Commands() );
	server.Update();
	EXPECT_EQ( std::vector<int>{ NetProtocol::NSS_ChatLine }, a.Commands() );
	EXPECT_EQ( std::vector<int>{ NetProtocol::NSS_ChatLine }, b.Commands() );
}

TEST( NetServerUpdate, AClientLeavingOrJoiningLeavesTheOthersServed )
{
	NetworkSyncServer server( "Srv" );
	ASSERT_TRUE( server.StartServer( 0 ) );
	std::unique_ptr<Peer> a( new Peer( server.GetPort() ) );
	Peer b( server.GetPort() );
	Settle();
	server.Update();
	ASSERT_EQ( 2u, server.m_Clients.size() );
	a.reset();
	Settle();
	server.Update(); // its close is read
	server.Update(); // and it is gone
	ASSERT_EQ( 1u, server.m_Clients.size() );
	b.Commands();

	Peer c( server.GetPort() );
	NetPacket p;
	NetProtocol::WriteBare( p, NetProtocol::NSC_Ping );
	b.Send( p );
	c.Send( p );
	Settle();
	server.Update();
	EXPECT_EQ( std::vector<int>{ NetProtocol::NSS_PingReply }, b.Commands() );
	EXPECT_EQ( std::vector<int>{ NetProtocol::NSS_PingReply }, c.Commands() );
}

// Places are few (the user list holds one byte of entries): a client that
// falls quiet is pinged and, still quiet, dropped; one that answers stays; a
// connection that never says hello gives its place to a newcomer; with every
// place taken by talking clients the newcomer is told the server is full.
TEST( NetServerUpdate, QuietPeersLoseTheirPlaceAndAFullServerSaysSo )
{
	NetworkSyncServer server( "Srv" );
	server.m_fQuietPingSeconds = 0.3;
	server.m_fQuietDropSeconds = 0.8;
	server.m_fSilentGraceSeconds = 0.3;
	ASSERT_TRUE( server.StartServer( 0 ) );
	NetPacket p;
	NetProtocol::Hello h;
	h.Write( p );
	Peer idle( server.GetPort() ), live( server.GetPort() );
	idle.Send( p );
	live.Send( p );
	Settle();
	server.Update();
	ASSERT_EQ( 2u, server.m_Clients.size() );
	idle.Commands();
	live.Commands();

	std::this_thread::sleep_for( std::chrono::milliseconds( 400 ) );
	server.Update();
	EXPECT_EQ( std::vector<int>{ NetProtocol::NSS_Ping }, idle.Commands() );
	EXPECT_EQ( std::vector<int>{ NetProtocol::NSS_Ping }, live.Commands() );
	NetProtocol::WriteBare( p, NetProtocol::NSC_PingReply );
	live.Send( p );
	Settle();
	server.Update();
	std::this_thread::sleep_for( std::chrono::milliseconds( 500 ) );
	server.Update();
	server.Update();
	ASSERT_EQ( 1u, server.m_Clients.size() );
	live.Commands();

	// The other places: one silent connection, the rest talking.
	server.m_fQuietPingSeconds = server.m_fQuietDropSeconds = 100;
	std::vector<std::unique_ptr<Peer>> apOthers;
	for( int i = 1; i < NetworkSyncServer::MAX_CLIENTS; ++i )
	{
		apOthers.emplace_back( new Peer( server.GetPort() ) );
		if( i > 1 )
		{
			NetProtocol::Hello hi;
			hi.Write( p );
			apOthers.back()->Send( p );
		}
		if( i % NetworkSyncServer::ACCEPTS_PER_UPDATE == 0 )
		{
			Settle();
			server.Update();
		}
	}
	for( int i = 0; i < 4; ++i )
	{
		Settle();
		server.Update();
	}
	ASSERT_EQ( size_t( NetworkSyncServer::MAX_CLIENTS ), server.m_Clients.size() );
	std::this_thread::sleep_for( std::chrono::milliseconds( 400 ) );

	Peer newcomer( server.GetPort() );
	h.Write( p );
	newcomer.Send( p );
	Settle();
	server.Update();
	EXPECT_EQ( size_t( NetworkSyncServer::MAX_CLIENTS ), server.m_Clients.size() );
	EXPECT_EQ( std::vector<int>{ NetProtocol::NSS_HelloReply }, newcomer.Commands() );

	Peer late( server.GetPort() );
	Settle();
	server.Update();
	NetPacket in;
	late.s.WaitReadable( NetSocket::Now() + 1 );
	late.s.Pump();
	ASSERT_GT( in.ReceiveFrom( late.s ), 0 );
	EXPECT_EQ( NetProtocol::NSS_SystemMessage, in.Data[0] );
	NetProtocol::Text t;
	t.Read( in );
	EXPECT_EQ( "The server is full.", t.sText );
	EXPECT_EQ( size_t( NetworkSyncServer::MAX_CLIENTS ), server.m_Clients.size() );
}
