// The LAN server under load on loopback: 64 clients chatting (every line is
// relayed to all 64), with the server updated back to back, against a plain
// poll(2) relay doing the same forwarding; and the round trip of a ping
// ([0] -> [129]) while 63 other clients chat, back to back and at 60
// updates a second. Clients and server share the machine, so the figures
// are for comparison, not absolute.

#include "core/global.h"
#include "online/NetProtocol.h"
#include "online/NetSocket.h"
#include "online/NetworkSyncServer.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <vector>

using namespace NetProtocol;

namespace
{
const int CLIENTS = 64, IN_FLIGHT = 4;

struct Client
{
	NetSocket s;
	int iInFlight = 0;
	std::string sMark;
};

std::vector<std::unique_ptr<Client>> Connect( int iPort, int iCount )
{
	std::vector<std::unique_ptr<Client>> v;
	NetPacket p;
	for( int i = 0; i < iCount; ++i )
	{
		std::unique_ptr<Client> c( new Client );
		c->s.waitForData = false;
		c->s.OpenTcp();
		c->s.ConnectToHost( "127.0.0.1", iPort );
		c->sMark = "m" + std::to_string( i ) + "|";
		Hello h;
		h.Write( p );
		p.SendOn( c->s );
		Style st;
		st.vEntries = { { 0, "c" + std::to_string( i ) } };
		st.Write( p );
		p.SendOn( c->s );
		v.push_back( std::move( c ) );
	}
	return v;
}

// One pass over the chatting clients: top up each one's lines in flight and
// count the relayed lines that arrived.
int64_t DriveChat( std::vector<std::unique_ptr<Client>> &v, size_t iFirst )
{
	int64_t iDelivered = 0;
	NetPacket p;
	for( size_t i = iFirst; i < v.size(); ++i )
	{
		Client &c = *v[i];
		while( c.iInFlight < IN_FLIGHT )
		{
			Text t;
			t.sText = c.sMark + std::string( 40, 'x' );
			t.Write( p );
			p.SendOn( c.s );
			++c.iInFlight;
		}
		c.s.Pump();
		while( p.ReceiveFrom( c.s ) > 0 )
		{
			if( p.Data[0] != NSS_ChatLine && p.Data[0] != NSC_Chat )
				continue;
			++iDelivered;
			if( strstr( (const char *) p.Data + 1, c.sMark.c_str() ) )
				--c.iInFlight;
		}
	}
	return iDelivered;
}

double Percentile( std::vector<double> v, int iPercent )
{
	if( v.empty() )
		return 0;
	std::sort( v.begin(), v.end() );
	return v[std::min( v.size() - 1, v.size() * iPercent / 100 )];
}

double ThreadCpuMicros()
{
	timespec ts;
	clock_gettime( CLOCK_THREAD_CPUTIME_ID, &ts );
	return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

std::string FrameOf( const uint8_t *p, int iLen )
{
	std::string s = { char( iLen >> 24 ), char( iLen >> 16 ), char( iLen >> 8 ), char( iLen ) };
	return s.append( (const char *) p, iLen );
}

// The plain relay: every frame read from one connection is written to all.
class PlainRelay
{
public:
	PlainRelay()
	{
		m_Listener.waitForData = false;
		m_Listener.OpenTcp();
		m_Listener.BindAnyAddress( 0 );
		m_Listener.listenBacklog = CLIENTS;
		m_Listener.StartListening();
	}
	int Port() const { return m_Listener.GetBoundPort(); }
	void Run( std::atomic<bool> &bStop )
	{
		std::vector<std::unique_ptr<NetSocket>> conns;
		std::vector<pollfd> fds;
		uint8_t buf[NetPacket::SIZE];
		while( !bStop )
		{
			std::unique_ptr<NetSocket> pNew( new NetSocket );
			pNew->waitForData = false;
			if( m_Listener.AcceptInto( *pNew ) )
				conns.push_back( std::move( pNew ) );
			fds.clear();
			for( auto &c: conns )
				fds.push_back( { c->handle, short( POLLIN | (c->outgoing.empty() ? 0 : POLLOUT) ), 0 } );
			if( poll( fds.data(), fds.size(), 1 ) <= 0 )
				continue;
			for( size_t i = 0; i < conns.size(); ++i )
			{
				if( fds[i].revents & POLLOUT )
					conns[i]->SendChunk();
				if( !(fds[i].revents & POLLIN) )
					continue;
				conns[i]->ReadChunk();
				int iLen;
				while( (iLen = conns[i]->ReceiveFrame( buf, sizeof(buf) )) >= 0 )
					for( auto &c: conns )
						c->outgoing.append( FrameOf( buf, iLen ) );
			}
		}
	}

private:
	NetSocket m_Listener;
};

void RunChat( benchmark::State &state, int iPort, std::atomic<bool> &bStop )
{
	auto clients = Connect( iPort, CLIENTS );
	// Let every client be accepted and named first.
	auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds( 300 );
	while( std::chrono::steady_clock::now() < tEnd )
		for( auto &c: clients )
		{
			c->s.Pump();
			c->s.ClearIncoming();
		}
	int64_t iDelivered = 0;
	for( auto _: state )
	{
		auto t1 = std::chrono::steady_clock::now() + std::chrono::seconds( 2 );
		while( std::chrono::steady_clock::now() < t1 )
			iDelivered += DriveChat( clients, 0 );
	}
	state.counters["frames/s"] = benchmark::Counter( (double) iDelivered, benchmark::Counter::kIsRate );
	bStop = true;
}
}

static void BM_ServerChat64( benchmark::State &state )
{
	NetworkSyncServer server( "Bench" );
	server.StartServer( 0 );
	std::atomic<bool> bStop{ false };
	std::thread t( [&] { while( !bStop ) server.Update(); } );
	RunChat( state, server.GetPort(), bStop );
	t.join();
}
BENCHMARK( BM_ServerChat64 )->Iterations( 1 )->UseRealTime()->Unit( benchmark::kMillisecond );

static void BM_PlainPollRelay64( benchmark::State &state )
{
	PlainRelay relay;
	std::atomic<bool> bStop{ false };
	std::thread t( [&] { relay.Run( bStop ); } );
	RunChat( state, relay.Port(), bStop );
	t.join();
}
BENCHMARK( BM_PlainPollRelay64 )->Iterations( 1 )->UseRealTime()->Unit( benchmark::kMillisecond );

// Arg 0: updates back to back; 1: 60 updates a second.
static void BM_PingWhile63Chat( benchmark::State &state )
{
	const bool bPaced = state.range( 0 ) != 0;
	NetworkSyncServer server( "Bench" );
	server.StartServer( 0 );
	// When the server read each ping, to split a round trip into the way
	// there (mostly the wait for the next update) and the way back.
	std::atomic<int64_t> iPingReadAt{ 0 };
	int iMessages = 0; // in this update (the server's thread only)
	server.m_OnReceive = [&]( int, const NetPacket &p, int iLength ) {
		if( iLength > 0 && p.Data[0] == NSC_Ping )
			iPingReadAt = std::chrono::steady_clock::now().time_since_epoch().count();
		++iMessages;
	};
	std::atomic<bool> bStop{ false };
	// Where a figure's time goes: how late each paced update woke against
	// its slot, and how long each update that handled a message ran, on the
	// clock and on the server thread's own processor time (which other
	// programs on the machine do not stretch).
	std::vector<double> vLateMicros, vUpdateMicros, vUpdateCpuMicros;
	std::thread t( [&] {
		auto next = std::chrono::steady_clock::now();
		while( !bStop )
		{
			auto tStart = std::chrono::steady_clock::now();
			const double fCpuStart = ThreadCpuMicros();
			if( bPaced )
				vLateMicros.push_back( std::chrono::duration<double, std::micro>( tStart - next ).count() );
			iMessages = 0;
			server.Update();
			if( iMessages > 0 )
			{
				vUpdateMicros.push_back( std::chrono::duration<double, std::micro>( std::chrono::steady_clock::now() - tStart ).count() );
				vUpdateCpuMicros.push_back( ThreadCpuMicros() - fCpuStart );
			}
			if( bPaced )
			{
				next += std::chrono::microseconds( 16667 );
				std::this_thread::sleep_until( next );
			}
		}
	} );
	auto clients = Connect( server.GetPort(), CLIENTS );
	std::this_thread::sleep_for( std::chrono::milliseconds( bPaced ? 1500 : 300 ) );
	for( auto &c: clients )
	{
		c->s.Pump();
		c->s.ClearIncoming();
	}
	Client &pinger = *clients[0];
	// The others keep the server busy from a thread of their own, so the
	// figure is the server's, not this loop's. Each keeps its lines in
	// flight, so the server has a line from every one of them in every
	// update; when nothing came back the thread waits in poll, as 63
	// machines would, instead of spinning on a core the server and the
	// pinger need.
	std::atomic<bool> bStopChat{ false };
	std::thread chat( [&] {
		std::vector<pollfd> fds;
		for( size_t i = 1; i < clients.size(); ++i )
			fds.push_back( { clients[i]->s.handle, POLLIN, 0 } );
		while( !bStopChat )
			if( DriveChat( clients, 1 ) == 0 )
				poll( fds.data(), fds.size(), 1 );
	} );
	std::vector<double> vMicros, vThereMicros, vBackMicros;
	NetPacket p;
	for( auto _: state )
	{
		WriteBare( p, NSC_Ping );
		p.SendOn( pinger.s );
		auto t0 = std::chrono::steady_clock::now();
		bool bAnswered = false;
		while( !bAnswered )
		{
			pinger.s.WaitReadable( NetSocket::Now() + 0.1 );
			pinger.s.Pump();
			while( p.ReceiveFrom( pinger.s ) > 0 )
				bAnswered |= p.Data[0] == NSS_PingReply;
		}
		auto t1 = std::chrono::steady_clock::now();
		vMicros.push_back( std::chrono::duration<double, std::micro>( t1 - t0 ).count() );
		const std::chrono::steady_clock::time_point tRead{ std::chrono::steady_clock::duration( iPingReadAt.load() ) };
		vThereMicros.push_back( std::chrono::duration<double, std::micro>( tRead - t0 ).count() );
		vBackMicros.push_back( std::chrono::duration<double, std::micro>( t1 - tRead ).count() );
	}
	bStopChat = true;
	chat.join();
	bStop = true;
	t.join();
	state.counters["p50_us"] = Percentile( vMicros, 50 );
	state.counters["p99_us"] = Percentile( vMicros, 99 );
	state.counters["there_p99_us"] = Percentile( vThereMicros, 99 );
	state.counters["back_p99_us"] = Percentile( vBackMicros, 99 );
	if( bPaced )
		state.counters["wake_late_p99_us"] = Percentile( vLateMicros, 99 );
	state.counters["update_p50_us"] = Percentile( vUpdateMicros, 50 );
	state.counters["update_p99_us"] = Percentile( vUpdateMicros, 99 );
	state.counters["update_cpu_p99_us"] = Percentile( vUpdateCpuMicros, 99 );
}
BENCHMARK( BM_PingWhile63Chat )->Arg( 0 )->Iterations( 2000 )->UseRealTime()->Unit( benchmark::kMicrosecond );
BENCHMARK( BM_PingWhile63Chat )->Arg( 1 )->Iterations( 300 )->UseRealTime()->Unit( benchmark::kMicrosecond );

// One server update with a line from each of 63 chatting clients and a ping
// from the 64th, driven from one thread so the figure is the update's own
// (the 63 x 64 relayed frames included) and not the clients' scheduling.
static void BM_ServerUpdate63Lines( benchmark::State &state )
{
	NetworkSyncServer server( "Bench" );
	server.StartServer( 0 );
	auto clients = Connect( server.GetPort(), CLIENTS );
	auto Drain = [&]( int iLinesEach ) {
		NetPacket p;
		for( size_t i = 0; i < clients.size(); ++i )
		{
			int iLines = 0;
			const double fDeadline = NetSocket::Now() + 1.0;
			do
			{
				clients[i]->s.Pump();
				while( p.ReceiveFrom( clients[i]->s ) > 0 )
					iLines += p.Data[0] == NSS_ChatLine;
			}
			while( iLines < iLinesEach && clients[i]->s.WaitReadable( fDeadline ) );
		}
	};
	for( double fEnd = NetSocket::Now() + 0.5; NetSocket::Now() < fEnd; )
		server.Update();
	Drain( 0 );
	std::vector<double> vMicros;
	NetPacket p;
	for( auto _: state )
	{
		for( size_t i = 1; i < clients.size(); ++i )
		{
			Text t;
			t.sText = clients[i]->sMark + std::string( 40, 'x' );
			t.Write( p );
			p.SendOn( clients[i]->s );
		}
		WriteBare( p, NSC_Ping );
		p.SendOn( clients[0]->s );
		const double fCpuStart = ThreadCpuMicros();
		auto t0 = std::chrono::steady_clock::now();
		server.Update();
		auto t1 = std::chrono::steady_clock::now();
		state.SetIterationTime( ThreadCpuMicros() / 1e6 - fCpuStart / 1e6 );
		vMicros.push_back( std::chrono::duration<double, std::micro>( t1 - t0 ).count() );
		Drain( CLIENTS - 1 );
	}
	state.counters["wall_p50_us"] = Percentile( vMicros, 50 );
	state.counters["wall_p99_us"] = Percentile( vMicros, 99 );
}
// Manual time: the update thread's processor time.
BENCHMARK( BM_ServerUpdate63Lines )->Iterations( 1000 )->UseManualTime()->Unit( benchmark::kMicrosecond );
