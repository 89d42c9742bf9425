// Runs alone: the client's deadlines (hello, start) follow real time.
#include "NetTestSupport.h"
#include "online/NetworkSyncManager.h"
#include "core/CommandLine.h"
#include <gtest/gtest.h>
#include <cstdio>

namespace
{
// Updates until the condition holds or two seconds pass.
template<class F> bool UpdateUntil( NetworkSyncManager &m, F cond )
{
	// 400 rounds of 5 ms make up the two seconds when nothing arrives. The condition is asked
	// before the first round, so one that already holds runs no update.
	for( int i = 0; i < 400 && !cond(); ++i )
	{
		m.m_Socket.WaitReadable( NetSocket::Now() + 0.005 );
		m.Update( 0.005f );
	}
	return cond();
}

// Waits for the client's hello (2) and answers with 130: version 1, name Peer and no salt, which
// the client then reads as 0.
const char *HELLO = "expect 2\nsend 130 u8:1 nt:Peer\n";
}

class NetClient: public ::testing::Test
{
protected:
	// The arguments belong to the whole process and one test below adds --runserver, so each test
	// starts from the bare program name.
	NetClient() { SetCommandlineArguments( 1, std::vector<const char *>{ "test" }.data() ); }
	LogCapture m_Log;
};

TEST_F( NetClient, HelloThenPingAnswered )
{
	ScriptedServer peer( std::string( HELLO ) + "send 128\nexpect 1\n" );
	NetworkSyncManager m;
	m.ConnectTo( peer.Address() );
	EXPECT_TRUE( m.IsConnected() );
	EXPECT_EQ( "Peer", m.GetConnectedServerName() );
	EXPECT_EQ( 1, m.m_iServerVersion );
	EXPECT_EQ( 0u, m.GetPasswordSalt() );
	m.ShowConnectionResult();
	EXPECT_EQ( "Connection to Peer successful.", m.m_sLastSystemMessage );
	// A condition that never holds runs all the rounds, so the ping (128) is read and answered
	// with 1 before the transcript is taken.
	UpdateUntil( m, [&] { return false; } );
	std::string sOut = peer.Transcript();
	EXPECT_NE( std::string::npos, sOut.find( "recv [2, 2, \"Trevalion" ) ) << sOut;
	EXPECT_NE( std::string::npos, sOut.find( "recv [1]" ) ) << sOut;
	EXPECT_TRUE( m_Log.Has( "Attempting to connect to: 127.0.0.1, Port: " + std::to_string( peer.Port() ) ) );
	EXPECT_TRUE( m_Log.Has( "Server Version: 1 Peer" ) );
}

TEST_F( NetClient, ServerMessagesBecomeState )
{
	std::string sScript = HELLO;
	// Each line is stored as 999 letters and " \n ", 1002 characters, so twelve make 12024. The
	// text is held to 10000 by dropping its oldest part, and the last line, of 'l', stays whole.
	for( int i = 0; i < 12; ++i )
		sScript += "send 135 nt:" + std::string( 999, char( 'a' + i ) ) + "\n";
	// Each entry is a state and a name. State 0 keeps "none" out of the active players, which
	// leaves indexes 1 and 2.
	sScript += "send 137 u8:6 u8:3 u8:0 nt:none u8:2 nt:ann u8:1 nt:bob\n";
	sScript += "send 133 u8:0 u8:3 u8:2 u8:1 u8:7\n";            // 7 is no entry: an empty line
	sScript += "send 133 u8:1 u8:2 u16:300 u16:5\n";
	sScript += "send 133 u8:2 u8:3 u8:0 u8:9 u8:7\n";            // grade 9 adds no line
	sScript += "send 136 u8:1 nt:Title nt:Artist nt:Sub\n";
	sScript += "send 132 u8:1 u8:2 u32:1234 u8:1 u8:3 u16:1 u16:2 u16:3 u16:4 u16:5 u16:6 u16:7 u16:8 nt:opts\n";
	sScript += "send 138 nt:nosuchgame nt:single\n";
	// Messages are handled in order, so the two bytes of this last one show that all before it
	// have been taken in.
	sScript += "send 140 u8:0 u8:0\n";
	sScript += "sleep 1\n";
	ScriptedServer peer( sScript );
	NetworkSyncManager m;
	m.ConnectTo( peer.Address() );
	ASSERT_TRUE( m.IsConnected() );
	ASSERT_TRUE( UpdateUntil( m, [&] { return m.m_iServicePacketSize == 2; } ) );

	EXPECT_EQ( 10000u, m.m_sChatText.size() );
	EXPECT_EQ( std::string( 999, 'l' ) + " \n ", m.m_sChatText.substr( m.m_sChatText.size() - 1002 ) );
	EXPECT_EQ( 2, m.m_iActivePlayers );
	EXPECT_EQ( (std::vector<int>{ 1, 2 }), m.m_ActivePlayer );
	EXPECT_EQ( "bob", m.m_PlayerNames[2] );
	EXPECT_EQ( "Names\nbob\nann\n\n", m.m_sScoreboard[0] );
	EXPECT_EQ( "Combo\n300\n5\n", m.m_sScoreboard[1] );
	EXPECT_EQ( "Grade\nAAAA\nE\n", m.m_sScoreboard[2] );
	// Taking the change also clears it, so the second call finds none.
	EXPECT_TRUE( m.TakeScoreboardChange( 2 ) );
	EXPECT_FALSE( m.TakeScoreboardChange( 2 ) );
	EXPECT_EQ( 1, m.m_iSongChoiceMode );
	EXPECT_EQ( "Title", m.m_sChosenTitle );
	EXPECT_EQ( "Sub", m.m_sChosenSubtitle );
	ASSERT_EQ( 1u, m.m_EvalRecords.size() );
	EXPECT_EQ( 1234, m.m_EvalRecords[0].iScore );
	EXPECT_EQ( 8, m.m_EvalRecords[0].iCounts[7] );
	EXPECT_EQ( "opts", m.m_EvalRecords[0].sOptions );
	EXPECT_TRUE( m_Log.Has( "nosuchgame" ) );
	EXPECT_TRUE( m_Log.Has( "Received JXOnline Command: 12, size:2" ) );
}

TEST_F( NetClient, InvalidCommandHoldsTheRestForTheNextUpdate )
{
	// Both frames in one write: the second waits behind the invalid one.
	ScriptedServer peer( std::string( HELLO ) + "raw 00000001 32 00000004 87 61 62 00\nsleep 1\n" );
	NetworkSyncManager m;
	m.ConnectTo( peer.Address() );
	ASSERT_TRUE( m.IsConnected() );
	// 13 bytes are both frames: 4 of length and 1 of content, then 4 and 4. They are read without
	// Update, so the chat line is already in the buffer when the first Update leaves it there.
	for( int i = 0; i < 200 && m.m_Socket.UnreadSize() < 13; ++i )
	{
		m.m_Socket.WaitReadable( NetSocket::Now() + 0.01 );
		m.m_Socket.ReadChunk();
	}
	m.Update( 0 );
	EXPECT_TRUE( m_Log.Has( "CMD (below 128) Invalid> 50" ) );
	EXPECT_EQ( "", m.m_sChatText );
	m.Update( 0 );
	EXPECT_EQ( "ab \n ", m.m_sChatText );
}

TEST_F( NetClient, AddressesAndPorts )
{
	{
		ScriptedServer peer( HELLO );
		NetworkSyncManager m;
		int iOld = NetworkSyncManager::s_iDefaultPort;
		NetworkSyncManager::s_iDefaultPort = peer.Port(); // a bare host takes the default port
		m.ConnectTo( "127.0.0.1" );
		// Put back at once, since the static port is shared with the tests that follow.
		NetworkSyncManager::s_iDefaultPort = iOld;
		EXPECT_TRUE( m.IsConnected() );
	}
	// A port above 65535, port 0 and a number with a letter behind it must each fail the
	// connection, not fall back to the default port.
	for( const char *szBad: { "127.0.0.1:70000", "127.0.0.1:0", "127.0.0.1:12x" } )
	{
		NetworkSyncManager m;
		m.ConnectTo( szBad );
		EXPECT_FALSE( m.IsConnected() ) << szBad;
		EXPECT_EQ( 2, m.m_iStartupStatus ) << szBad;
		m.ShowConnectionResult();
		EXPECT_EQ( "Connection failed.", m.m_sLastSystemMessage );
	}
	EXPECT_TRUE( m_Log.Has( "Network Sync Manager failed to connect" ) );
}

TEST_F( NetClient, SilentHelloEndsWithinFiveSeconds )
{
	ScriptedServer peer( "expect 2\nsilence 8\n" );
	NetworkSyncManager m;
	// The peer stays silent for 8 seconds, longer than the client's 5, so it is the client's own
	// deadline that ends the wait. The bounds of 4.5 and 6 leave room for a slow machine.
	double fStart = NetSocket::Now();
	m.ConnectTo( peer.Address() );
	double fTook = NetSocket::Now() - fStart;
	EXPECT_LT( fTook, 6.0 );
	EXPECT_GE( fTook, 4.5 );
	EXPECT_TRUE( m.IsConnected() ); // kept, as with a server that answers late
	EXPECT_EQ( "", m.GetConnectedServerName() );
	m.Disconnect();
}

TEST_F( NetClient, ClosingServerIsReportedDropped )
{
	ScriptedServer peer( std::string( HELLO ) + "close\n" );
	NetworkSyncManager m;
	m.ConnectTo( peer.Address() );
	ASSERT_TRUE( UpdateUntil( m, [&] { return !m.IsConnected(); } ) );
	EXPECT_EQ( "Connection to server dropped.", m.m_sLastSystemMessage );
}

// A full server says so before it closes: the player sees why.
TEST_F( NetClient, AFullServersMessageIsShown )
{
	ScriptedServer peer( "expect 2\nsend 134 nt:Full.\nclose\n" );
	NetworkSyncManager m;
	m.ConnectTo( peer.Address() );
	// No Update has run, so ConnectTo itself must have handled this message, which came in place
	// of the hello reply.
	EXPECT_EQ( "Full.", m.m_sLastSystemMessage );
}

TEST_F( NetClient, RunsTheServerHereAndStarts )
{
	std::vector<const char *> args{ "test", "--runserver=Here", "--netip=127.0.0.1" };
	SetCommandlineArguments( (int) args.size(), args.data() );
	int iOld = NetworkSyncManager::s_iDefaultPort;
	NetworkSyncManager::s_iDefaultPort = 0; // any free port; the client reads it back below
	NetworkSyncManager probe; // finds a free port for the real one
	NetworkSyncManager::s_iDefaultPort = iOld;
	ASSERT_TRUE( probe.m_bServerRunning );
	// The server was bound to port 0, for which the system picks a free port; the real number has
	// to be asked for.
	int iPort = probe.m_pServer->GetPort();
	ASSERT_GT( iPort, 0 );

	probe.m_pServer->m_fWaitSeconds = 0.1f;
	probe.ConnectTo( "127.0.0.1:" + std::to_string( iPort ) );
	ASSERT_TRUE( probe.IsConnected() );
	EXPECT_EQ( "Here", probe.GetConnectedServerName() );
	probe.ReportStyle();
	probe.RequestStart( 0 );
	EXPECT_TRUE( probe.IsConnected() );
	probe.RequestStart( 1 );
	EXPECT_TRUE( probe.IsConnected() );
	// Looks into the server's own state: one client, which the second start request has put in the
	// game.
	EXPECT_EQ( 1u, probe.m_pServer->m_Clients.size() );
	EXPECT_TRUE( probe.m_pServer->m_Clients[0]->bInGame );
	// Keeps --runserver from reaching managers made by later tests outside this fixture.
	SetCommandlineArguments( 1, args.data() );
}
