// Messages from three clients into the LAN server's handlers, without
// sockets. Each record: a sender byte (its low bits pick a client; 0xFF
// connects a new one), a length byte, then that many payload bytes. Beyond
// not crashing: nothing sent is longer than a packet, user lists name two
// slots per client, and scoreboards and statistics name only listed players.
#include "FuzzFiles.h"
#include "online/NetProtocol.h"
#include "online/NetworkSyncServer.h"

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

using namespace NetProtocol;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	FuzzInitLog();
	NetworkSyncServer server( "Fuzz" );
	server.m_fWaitSeconds = 0;
	for( int i = 0; i < 3; ++i )
		server.AddClient();
	server.m_OnSend = [&server]( int iClient, const NetPacket &sent ) {
		CHECK( iClient >= 0 && iClient < (int) server.m_Clients.size() );
		CHECK( sent.Position >= 1 && sent.Position <= NetPacket::SIZE );
		NetPacket p = sent;
		const int iPlayers = int( 2 * server.m_Clients.size() );
		if( sent.Data[0] == NSS_UserList )
		{
			UserList ul;
			ul.Read( p );
			CHECK( (int) ul.vEntries.size() == iPlayers );
		}
		else if( sent.Data[0] == NSS_Scoreboard )
		{
			Scoreboard sb;
			sb.Read( p );
			if( sb.iSection == 0 )
				for( int v: sb.vValues )
					CHECK( v < iPlayers );
		}
		else if( sent.Data[0] == NSS_GameOverStats )
		{
			GameOverStats st;
			st.Read( p );
			for( const StatsEntry &e: st.vEntries )
				CHECK( e.iIndex < iPlayers );
		}
	};
	size_t i = 0;
	while( i + 2 <= iSize )
	{
		const uint8_t iSender = pData[i], iLen = pData[i + 1];
		i += 2;
		const size_t iTake = std::min<size_t>( iLen, iSize - i );
		if( iSender == 0xFF || server.m_Clients.empty() )
			server.AddClient();
		NetPacket p;
		p.Load( pData + i, iTake );
		i += iTake;
		if( iSender != 0xFF )
			server.HandleMessage( iSender % server.m_Clients.size(), p, (int) iTake );
		CHECK( server.m_Clients.size() <= 256 );
	}
	return 0;
}
