/*
 * Drives NetSocket over real loopback connections and checks how frames, delimited text, buffer
 * limits and failures come out at the receiving end. Most tests build a Pair, put bytes in at one
 * end and then look at return values, unread bytes and state at the other. Apart from one sender
 * thread, both ends share the test's own thread, so the loops move them along in turn and are
 * bounded by a count or a deadline. A failed state ends most of these loops early, which is why
 * the checks after them look at the state or the result again.
 */
#include "online/NetSocket.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <vector>
#include <thread>

namespace
{
// A listener on a free loopback port with one accepted connection and the
// client end, both non-waiting.
struct Pair
{
	NetSocket listener, server, client;
	Pair()
	{
		listener.waitForData = false;
		EXPECT_TRUE( listener.OpenTcp() );
		// Port 0 lets the system choose, so the client has to ask GetBoundPort for the real number
		// after the bind.
		EXPECT_TRUE( listener.BindAnyAddress( 0 ) );
		EXPECT_TRUE( listener.StartListening() );
		EXPECT_TRUE( client.OpenTcp() );
		EXPECT_TRUE( client.ConnectToHost( "127.0.0.1", listener.GetBoundPort() ) );
		// The accept waits, so it does not depend on the connection being queued already; the two
		// joined ends stop waiting right after.
		listener.waitForData = true;
		EXPECT_TRUE( listener.AcceptInto( server ) );
		server.waitForData = client.waitForData = false;
	}
	// Raw bytes from the client, then until the server holds them.
	void Send( const std::string &s )
	{
		client.QueueBytes( s );
		// The count covers everything unread, so bytes left from an earlier Send count too. At 10
		// ms a turn it gives up after about two seconds.
		for( int i = 0; i < 200 && server.UnreadSize() < s.size() && server.state != NetSocket::Failed; ++i )
		{
			server.WaitReadable( NetSocket::Now() + 0.01 );
			server.ReadChunk();
		}
	}
};
// The length goes first, high byte first: 1021 becomes 00 00 03 FD. It is not compared with
// sPayload, so a test can declare a length the payload does not have.
std::string Frame( uint32_t iLen, const std::string &sPayload )
{
	std::string s;
	for( int i = 3; i >= 0; --i )
		s += char( iLen >> (8 * i) );
	return s + sPayload;
}
}

TEST( NetSocket, TwoFramesInOneChunkAreTwoReceives )
{
	Pair p;
	EXPECT_EQ( "127.0.0.1", std::string( p.server.identity ) );
	p.Send( Frame( 3, "abc" ) + Frame( 2, "de" ) );
	uint8_t buf[16] = {};
	EXPECT_EQ( 3, p.server.ReceiveFrame( buf, sizeof(buf) ) );
	EXPECT_EQ( 0, memcmp( buf, "abc", 3 ) );
	EXPECT_EQ( 2, p.server.ReceiveFrame( buf, sizeof(buf) ) );
	EXPECT_EQ( 0, memcmp( buf, "de", 2 ) );
	// -1 means that no complete frame is waiting; an empty frame would give 0.
	EXPECT_EQ( -1, p.server.ReceiveFrame( buf, sizeof(buf) ) );
}

TEST( NetSocket, LongFrameIsCutToCapacityAndRemovedWhole )
{
	Pair p;
	p.Send( Frame( 20, std::string( 20, 'x' ) ) + "tail" );
	uint8_t buf[32] = {};
	// The result is the declared length even when fewer bytes are copied. Peeking removes nothing:
	// 4 + 20 + 4 = 28 bytes stay unread.
	EXPECT_EQ( 20, p.server.PeekFrame( buf, 10 ) );
	EXPECT_EQ( 28u, p.server.UnreadSize() );
	// The zeros end the string read below, so an eleventh copied byte would show as a longer one.
	memset( buf, 0, sizeof(buf) );
	EXPECT_EQ( 20, p.server.ReceiveFrame( buf, 10 ) );
	EXPECT_EQ( std::string( 10, 'x' ), std::string( (char *) buf ) ); // 10 copied
	EXPECT_EQ( "tail", p.server.Unread() ); // 24 removed
}

TEST( NetSocket, EmptyFrameWaitsForOneMoreByte )
{
	Pair p;
	p.Send( Frame( 0, "" ) );
	uint8_t buf[4];
	EXPECT_EQ( -1, p.server.ReceiveFrame( buf, 4 ) );
	p.Send( std::string( 1, char( 0 ) ) );
	EXPECT_EQ( 0, p.server.ReceiveFrame( buf, 4 ) );
}

TEST( NetSocket, OverlongFramesAreCutAndSkippedImpossibleLengthsFail )
{
	// A frame over a packet gives its first 1020 bytes and its declared
	// length; the rest is dropped as it comes and the next frame reads on.
	const struct { uint32_t iLen; bool bWait; } aCases[] = { { 1021, false }, { 3000, false }, { 3000, true }, { 200000, false } };
	for( const auto &c: aCases )
	{
		Pair p;
		std::string sPayload( c.iLen, 'x' );
		// Marks the last byte that fits into 1020, to show that the copy reaches the end of the
		// buffer.
		sPayload[1019] = 'e';
		p.client.QueueBytes( Frame( c.iLen, sPayload ) + Frame( 3, "abc" ) );
		p.server.waitForData = c.bWait;
		std::vector<uint8_t> buf( 1020 );
		int iGot = -1;
		size_t iMostHeld = 0;
		// The kernel's buffers may not take 200000 bytes at once, so the client goes on sending
		// between the server's reads.
		for( int i = 0; i < 2000 && iGot < 0 && p.server.state != NetSocket::Failed; ++i )
		{
			p.client.SendChunk();
			p.server.WaitReadable( NetSocket::Now() + 0.01 );
			iGot = p.server.ReceiveFrame( buf.data(), 1020 );
			iMostHeld = std::max( iMostHeld, p.server.UnreadSize() );
		}
		EXPECT_EQ( (int) c.iLen, iGot ) << c.iLen;
		EXPECT_EQ( 'e', buf[1019] ) << c.iLen;
		iGot = -1;
		// The long frame's length can be returned while its tail is still on the way, so the
		// client must keep sending here too.
		for( int i = 0; i < 2000 && iGot < 0 && p.server.state != NetSocket::Failed; ++i )
		{
			p.client.SendChunk();
			p.server.WaitReadable( NetSocket::Now() + 0.01 );
			iGot = p.server.ReceiveFrame( buf.data(), 1020 );
			iMostHeld = std::max( iMostHeld, p.server.UnreadSize() );
		}
		EXPECT_EQ( 3, iGot ) << c.iLen;
		EXPECT_EQ( 0, memcmp( buf.data(), "abc", 3 ) ) << c.iLen;
		EXPECT_NE( NetSocket::Failed, p.server.state ) << c.iLen;
		// The limit is the same for every case, so what is held may not grow with the declared
		// length.
		EXPECT_LE( iMostHeld, size_t( NetSocket::MAX_INCOMING + NetSocket::CHUNK ) ) << c.iLen;
	}

	// A length no stream carries still fails the connection.
	Pair bad;
	// Read as a signed number this length would be -16 and slip under an upper limit.
	bad.Send( Frame( 0xFFFFFFF0u, "xyz" ) );
	uint8_t buf[8];
	EXPECT_EQ( -1, bad.server.ReceiveFrame( buf, 8 ) );
	EXPECT_EQ( NetSocket::Failed, bad.server.state );
	EXPECT_TRUE( bad.server.CheckFailed() );

	Pair ok;
	ok.Send( Frame( 1020, std::string( 1020, 'y' ) ) );
	std::vector<uint8_t> full( 1020 );
	EXPECT_EQ( 1020, ok.server.ReceiveFrame( full.data(), 1020 ) );
}

TEST( NetSocket, ClosingPeerIsFailedWithoutSigpipe )
{
	// With SIGPIPE at its default, a send to a closed peer would end the test.
	struct sigaction old, def = {};
	def.sa_handler = SIG_DFL;
	sigaction( SIGPIPE, &def, &old );
	Pair p;
	p.client.CloseConnection();
	uint8_t buf[4];
	for( int i = 0; i < 100 && p.server.state != NetSocket::Failed; ++i )
	{
		p.server.WaitReadable( NetSocket::Now() + 0.01 );
		p.server.ReceiveFrame( buf, 4 );
	}
	EXPECT_EQ( NetSocket::Failed, p.server.state );
	Pair q;
	q.client.CloseConnection();
	std::string sBig( 200000, 'z' );
	// This server never reads, so it learns of the close from its sends. The first may still
	// succeed, as the peer's refusal comes back only afterwards; the pauses leave time for it.
	for( int i = 0; i < 50 && q.server.state != NetSocket::Failed; ++i )
	{
		q.server.QueueBytes( sBig.data(), 1000 );
		std::this_thread::sleep_for( std::chrono::milliseconds( 2 ) );
	}
	EXPECT_EQ( NetSocket::Failed, q.server.state );
	// The signal's action belongs to the whole process, so later tests need the old one back.
	sigaction( SIGPIPE, &old, nullptr );
}

TEST( NetSocket, UnreadPeerIsFailedInsteadOfBlocking )
{
	Pair p;
	// 200 rounds of 64 KiB offer 12.5 MiB in all.
	std::string sChunk( 64 * 1024, 'q' );
	// The client never reads: past the kernel's buffers and our bound the
	// server side gives up rather than hold or block.
	for( int i = 0; i < 200 && p.server.state != NetSocket::Failed; ++i )
		p.server.QueueBytes( sChunk );
	EXPECT_EQ( NetSocket::Failed, p.server.state );
}

TEST( NetSocket, DrainedBacklogGivesItsRoomBack )
{
	Pair p;
	// 200 KiB queued at once (as a server's update queues them), then sent
	// while the client reads.
	p.server.holdSends = true;
	p.server.QueueBytes( std::string( 200 * 1024, 'q' ) );
	ASSERT_NE( NetSocket::Failed, p.server.state );
	ASSERT_GT( p.server.outgoing.capacity(), size_t( NetSocket::OUTGOING_KEPT ) );
	double fDeadline = NetSocket::Now() + 10;
	while( !p.server.outgoing.empty() && NetSocket::Now() < fDeadline )
	{
		p.client.ClearIncoming();
		p.client.ReadChunk();
		// holdSends is still set, so these direct calls are what empties the backlog.
		p.server.SendChunk();
	}
	EXPECT_TRUE( p.server.outgoing.empty() );
	EXPECT_LE( p.server.outgoing.capacity(), size_t( NetSocket::OUTGOING_KEPT ) );
}

TEST( NetSocket, IncomingIsBoundedWhileNobodyReadsFrames )
{
	Pair p;
	std::string sFrames;
	for( int i = 0; i < 400; ++i )
		sFrames += Frame( 1000, std::string( 1000, 'f' ) );
	p.client.waitForData = true;
	// Sending in waiting mode can block while the server holds back, so it needs its own thread,
	// and the frames must be drained before the join.
	std::thread sender( [&] { p.client.QueueBytes( sFrames ); } );
	for( int i = 0; i < 300; ++i )
	{
		p.server.Pump();
		std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
	}
	EXPECT_LE( p.server.UnreadSize(), size_t( NetSocket::MAX_INCOMING + NetSocket::CHUNK ) );
	// Reading frames drains it and the rest arrives.
	int iFrames = 0;
	uint8_t buf[1020];
	double fDeadline = NetSocket::Now() + 10;
	while( iFrames < 400 && NetSocket::Now() < fDeadline )
	{
		if( p.server.ReceiveFrame( buf, sizeof(buf) ) == 1000 )
			++iFrames;
		else
			p.server.WaitReadable( NetSocket::Now() + 0.01 );
	}
	sender.join();
	EXPECT_EQ( 400, iFrames );
}

TEST( NetSocket, FailuresWithoutAConnection )
{
	NetSocket s;
	EXPECT_FALSE( s.BindAnyAddress( 8765 ) );
	EXPECT_FALSE( s.StartListening() );
	EXPECT_FALSE( s.ConnectToHost( "127.0.0.1", 80 ) );
	ASSERT_TRUE( s.OpenTcp() );
	EXPECT_GE( s.handle, 0 );
	// Cut to 16 bits, 70000 would become port 4464; it has to be refused instead.
	EXPECT_FALSE( s.ConnectToHost( "127.0.0.1", 70000 ) );
	EXPECT_FALSE( s.ConnectToHost( "127.0.0.1", 0 ) );
	EXPECT_FALSE( s.ConnectToHost( "no.such.host.invalid", 80 ) );
}

TEST( NetSocket, TextsUpToADelimiter )
{
	Pair p;
	p.Send( std::string( "GET /\r\nrest", 11 ) );
	std::string s;
	// The count leaves out the delimiter but keeps the \r: "GET /\r" is 6. Receiving removes 7
	// bytes, the \n included.
	EXPECT_EQ( 6, p.server.PeekUntil( s, '\n' ) );
	EXPECT_EQ( "GET /\r", s );
	EXPECT_EQ( 6, p.server.ReceiveUntil( s, '\n' ) );
	EXPECT_EQ( "rest", p.server.Unread() );
	// Without a delimiter nothing is removed, so the four bytes of "rest" can still be received
	// below.
	EXPECT_EQ( -1, p.server.ReceiveUntil( s, '\n' ) );
	char buf[8];
	EXPECT_EQ( 4, p.server.ReceiveBytes( buf, 8 ) );
}
