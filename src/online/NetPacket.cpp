/*
 * Moves bytes through a fixed buffer with one cursor shared by writing and reading, checking the
 * room before each access. A number that does not fit entirely is left out and the cursor stays
 * put. When sending, the cursor is also the frame's length.
 */
#include "core/global.h"
#include "online/NetPacket.h"
#include "online/NetSocket.h"

void NetPacket::Clear()
{
	memset( Data, 0, sizeof(Data) );
	Position = 0;
}

void NetPacket::Write1( uint8_t v )
{
	if( Position >= 0 && Position < SIZE )
		Data[Position++] = v;
}

void NetPacket::Write2( uint16_t v )
{
	// The last valid start is 1018; at 1019 nothing is stored rather than half a number.
	if( Position < 0 || Position > SIZE - 2 )
		return;
	Data[Position++] = uint8_t( v >> 8 );
	Data[Position++] = uint8_t( v );
}

void NetPacket::Write4( uint32_t v )
{
	if( Position < 0 || Position > SIZE - 4 )
		return;
	for( int i = 3; i >= 0; --i )
		Data[Position++] = uint8_t( v >> (8 * i) );
}

// A text too long for the buffer is cut and loses its zero byte as well; ReadNT also stops at
// SIZE.
void NetPacket::WriteNT( const std::string &s )
{
	for( size_t i = 0; i < s.size() && Position < SIZE; ++i )
		Data[Position++] = (uint8_t) s[i];
	Write1( 0 );
}

uint8_t NetPacket::Read1()
{
	if( Position < 0 || Position >= SIZE )
		return 0;
	return Data[Position++];
}

uint16_t NetPacket::Read2()
{
	if( Position < 0 || Position > SIZE - 2 )
		return 0;
	uint16_t v = uint16_t( (Data[Position] << 8) | Data[Position+1] );
	Position += 2;
	return v;
}

uint32_t NetPacket::Read4()
{
	if( Position < 0 || Position > SIZE - 4 )
		return 0;
	uint32_t v = 0;
	for( int i = 0; i < 4; ++i )
		v = (v << 8) | Data[Position++];
	return v;
}

std::string NetPacket::ReadNT()
{
	std::string s;
	while( Position >= 0 && Position < SIZE && Data[Position] != 0 )
		s += (char) Data[Position++];
	if( Position < SIZE )
		++Position; // the terminator
	return s;
}

void NetPacket::SendOn( NetSocket &s ) const
{
	s.SendFrame( Data, Position );
}

int NetPacket::ReceiveFrom( NetSocket &s )
{
	// Zeroing first keeps a short frame from exposing the previous packet's bytes.
	Clear();
	return s.ReceiveFrame( Data, SIZE );
}

int NetPacket::ReceiveHeldFrom( NetSocket &s )
{
	Clear();
	return s.ReceiveHeldFrame( Data, SIZE );
}

int NetPacket::Load( const uint8_t *p, size_t iLen )
{
	Clear();
	size_t iCopy = std::min<size_t>( iLen, SIZE );
	memcpy( Data, p, iCopy );
	return (int) iCopy;
}
