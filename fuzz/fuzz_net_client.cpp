// Frames from a server into the online client's handler, without a socket:
// each record is a length byte and that many payload bytes. Beyond not
// crashing: the chat stays within its 10000 characters, the active players
// index the user list, and the online-service packet fits its buffer.
#include "FuzzFiles.h"
#include "online/NetworkSyncManager.h"

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	FuzzInitLog();
	NetworkSyncManager client;
	size_t i = 0;
	while( i < iSize )
	{
		const size_t iLen = std::min<size_t>( pData[i++], iSize - i );
		client.m_Packet.Load( pData + i, iLen );
		i += iLen;
		client.HandleFrame( (int) iLen );
		CHECK( client.m_sChatText.size() <= NetworkSyncManager::CHAT_KEEP );
		CHECK( (int) client.m_ActivePlayer.size() == client.m_iActivePlayers );
		for( int p: client.m_ActivePlayer )
			CHECK( p >= 0 && p < (int) client.m_PlayerStatus.size() );
		CHECK( client.m_PlayerNames.size() == client.m_PlayerStatus.size() );
		CHECK( client.m_iServicePacketSize >= 0 && client.m_iServicePacketSize < NetPacket::SIZE );
	}
	return 0;
}
