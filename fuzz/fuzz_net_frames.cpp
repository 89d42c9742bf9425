// Bytes from a peer through the frame reader and every message reader: the
// stream is cut into frames as a socket cuts it (of a longer frame the packet
// holds what fits and the rest is skipped; a length no stream carries fails
// the connection), and each frame is read as every message of the protocol.
// Beyond not crashing: no reader's cursor leaves the packet and nothing more
// is left unread than was given.
#include "FuzzFiles.h"
#include "online/NetProtocol.h"
#include "online/NetSocket.h"

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

using namespace NetProtocol;

template<class M> static void ReadAs( const NetPacket &frame )
{
	NetPacket p = frame;
	M m;
	m.Read( p );
	CHECK( p.Position >= 0 && p.Position <= NetPacket::SIZE );
	NetPacket out;
	m.Write( out ); // what was read can be written again
	CHECK( out.Position <= NetPacket::SIZE );
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	FuzzInitLog();
	NetSocket s;
	s.waitForData = false;
	s.AddIncoming( std::string( (const char *) pData, iSize ) );
	NetPacket frame;
	int iLen;
	while( (iLen = frame.ReceiveFrom( s )) >= 0 )
	{
		ReadAs<Hello>( frame ); ReadAs<StartRequest>( frame ); ReadAs<StatusUpdate>( frame );
		ReadAs<Style>( frame ); ReadAs<Text>( frame ); ReadAs<SongChoice>( frame ); ReadAs<ScreenStatus>( frame );
		ReadAs<PlayerOptions>( frame ); ReadAs<HelloReply>( frame ); ReadAs<GameOverStats>( frame );
		ReadAs<Scoreboard>( frame ); ReadAs<UserList>( frame ); ReadAs<ChangeScreen>( frame );
		ReadAs<ServiceLogin>( frame ); ReadAs<ServiceEnterRoom>( frame ); ReadAs<ServiceCreateRoom>( frame );
		ReadAs<ServiceLoginAnswer>( frame ); ReadAs<ServiceRoomTitle>( frame ); ReadAs<ServiceRoomList>( frame );
		NetPacket p = frame;
		ServicePacket sp;
		sp.Read( p, iLen );
		CHECK( sp.sBytes.size() < NetPacket::SIZE );
		int iSlot, iCode;
		if( StatusUpdate::SplitStatus( frame.Data[1], iSlot, iCode ) )
			CHECK( iSlot >= 0 && iSlot <= 1 && iCode >= -1 && iCode <= 8 );
	}
	CHECK( s.UnreadSize() <= iSize );
	return 0;
}
