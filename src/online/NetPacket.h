#ifndef NET_PACKET_H
#define NET_PACKET_H

// The packet buffer of the online protocol: 1020 data bytes and a cursor.
// Numbers are big-endian; a text is its bytes and a zero byte. Writes past
// the end store nothing, reads past it give 0 or the empty text, so a short
// or hostile message can never move the cursor outside the buffer.

#include "core/global.h"
#include <string>

class NetSocket;

class NetPacket
{
public:
	enum { SIZE = 1020 };
	uint8_t Data[SIZE];
	int Position = 0;

	NetPacket() { Clear(); }
	void Clear();
	void Write1( uint8_t v );
	void Write2( uint16_t v );
	void Write4( uint32_t v );
	void WriteNT( const std::string &s );
	uint8_t Read1();
	uint16_t Read2();
	uint32_t Read4();
	std::string ReadNT();

	// Sends the bytes written so far as one frame.
	void SendOn( NetSocket &s ) const;
	// Clears, then receives one frame; its declared length or -1.
	int ReceiveFrom( NetSocket &s );
	// The same from the bytes the socket already read, without reading more.
	int ReceiveHeldFrom( NetSocket &s );
	// Clears and copies a payload in (at most SIZE bytes); its length.
	int Load( const uint8_t *p, size_t iLen );
};

#endif
