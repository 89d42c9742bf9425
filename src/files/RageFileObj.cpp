/*
 * Puts optional buffering, line reading and a running CRC-32 on top of the subclass's
 * ReadInternal, WriteInternal, SeekInternal and FlushInternal. m_iFilePos is the position the
 * caller sees; the source is ahead of it by the unread bytes in the read buffer, or behind it by
 * the bytes waiting in the write buffer. Reads and seeks therefore empty the write buffer first,
 * and a write after buffered reading first moves the source back. The CRC covers bytes as they are
 * handed over, not as they are buffered.
 */
#include "core/global.h"
#include "files/RageFileObj.h"
#include <zlib.h>

namespace
{
// The read buffer's size, and also the request size from which Read bypasses it.
const int BUFSIZE = 1024 * 4;
}

RageFileObj::RageFileObj():
	m_iFilePos( 0 ), m_bEOF( false ),
	m_pReadBuffer( nullptr ), m_pReadBuf( nullptr ), m_iReadBufAvail( 0 ),
	m_pWriteBuffer( nullptr ), m_iWriteBufferSize( 0 ), m_iWriteBufferUsed( 0 ),
	m_bCRC32Enabled( false ), m_iCRC32( 0 )
{
}

// Buffers are not shared: the copy buffers as the original did, from empty.
RageFileObj::RageFileObj( const RageFileObj &cpy ): RageFileObj()
{
	if( cpy.m_pReadBuffer != nullptr )
		EnableReadBuffering();
	if( cpy.m_pWriteBuffer != nullptr )
		EnableWriteBuffering( cpy.m_iWriteBufferSize );
}

RageFileObj::~RageFileObj()
{
	// Bytes still waiting to be written are dropped: the subclass part is already destroyed, so
	// its WriteInternal is out of reach. They must be flushed earlier.
	delete [] m_pReadBuffer;
	delete [] m_pWriteBuffer;
}

void RageFileObj::EnableReadBuffering()
{
	if( m_pReadBuffer == nullptr )
		m_pReadBuffer = new char[BUFSIZE];
	ResetReadBuf();
}

void RageFileObj::EnableWriteBuffering( int iBytes )
{
	// A second call keeps the first buffer and its size, along with the bytes in it.
	if( m_pWriteBuffer != nullptr )
		return;
	m_pWriteBuffer = new char[iBytes];
	m_iWriteBufferSize = iBytes;
	m_iWriteBufferUsed = 0;
}

void RageFileObj::ResetReadBuf()
{
	m_pReadBuf = m_pReadBuffer;
	m_iReadBufAvail = 0;
}

int RageFileObj::SeekInternal( int iOffset )
{
	SetError( "Seeking is not supported on this file" );
	return -1;
}

int RageFileObj::Seek( int iOffset )
{
	// Waiting bytes belong at the old position, so they must go out before the source moves.
	if( EmptyWriteBuf() == -1 )
		return -1;

	// A seek within what the read buffer holds costs nothing.
	if( m_pReadBuffer != nullptr && m_iReadBufAvail > 0 )
	{
		// Bytes already read are still in the buffer, so short steps back work too. At position
		// 100 with 40 bytes used and 60 left, the buffer spans 60 to 160; a seek to 70 sets the
		// pointer 10 in, with 90 left.
		const int iBufStart = m_iFilePos - (int) (m_pReadBuf - m_pReadBuffer);
		const int iBufEnd = m_iFilePos + m_iReadBufAvail;
		if( iOffset >= iBufStart && iOffset < iBufEnd )
		{
			m_pReadBuf = m_pReadBuffer + (iOffset - iBufStart);
			m_iReadBufAvail = iBufEnd - iOffset;
			m_iFilePos = iOffset;
			m_bEOF = false;
			return iOffset;
		}
	}

	ResetReadBuf();
	if( iOffset < 0 )
		iOffset = 0;
	const int iPos = SeekInternal( iOffset );
	if( iPos == -1 )
		return -1;
	m_iFilePos = iPos;
	m_bEOF = false;
	return iPos;
}

int RageFileObj::Seek( int iOffset, int iWhence )
{
	switch( iWhence )
	{
	case SEEK_CUR:
		return Seek( m_iFilePos + iOffset );
	case SEEK_END:
	{
		const int iSize = GetFileSize();
		if( iSize == -1 )
		{
			SetError( "The size of this file is unknown" );
			return -1;
		}
		return Seek( iSize + iOffset );
	}
	default:
		return Seek( iOffset );
	}
}

int RageFileObj::ReadFromSource( void *pBuffer, size_t iBytes )
{
	const int iGot = ReadInternal( pBuffer, iBytes );
	// Nothing returned for a real request marks the end; a request for 0 bytes says nothing about
	// it.
	if( iGot == 0 && iBytes > 0 )
		m_bEOF = true;
	return iGot;
}

int RageFileObj::FillReadBuf()
{
	// Keep what is unread at the front.
	if( m_iReadBufAvail > 0 && m_pReadBuf != m_pReadBuffer )
		memmove( m_pReadBuffer, m_pReadBuf, m_iReadBufAvail );
	m_pReadBuf = m_pReadBuffer;
	const int iGot = ReadFromSource( m_pReadBuffer + m_iReadBufAvail, BUFSIZE - m_iReadBufAvail );
	if( iGot == -1 )
		return -1;
	m_iReadBufAvail += iGot;
	return iGot;
}

int RageFileObj::Read( void *pBuffer, size_t iBytes )
{
	if( EmptyWriteBuf() == -1 )
		return -1;

	char *pOut = (char *) pBuffer;
	size_t iRet = 0;
	while( iRet < iBytes && !m_bEOF )
	{
		const size_t iWant = iBytes - iRet;
		int iGot;
		// Buffered bytes go first to keep the order. After that a small request refills the
		// buffer, and a large one is read straight into the caller's memory.
		if( m_pReadBuffer != nullptr && m_iReadBufAvail > 0 )
		{
			iGot = std::min( (int) iWant, m_iReadBufAvail );
			memcpy( pOut, m_pReadBuf, iGot );
			m_pReadBuf += iGot;
			m_iReadBufAvail -= iGot;
		}
		else if( m_pReadBuffer != nullptr && iWant < (size_t) BUFSIZE )
		{
			// If a later step fails, the bytes already delivered are reported; -1 is returned only
			// when there are none.
			const int iFilled = FillReadBuf();
			if( iFilled == -1 )
				return iRet > 0 ? (int) iRet : -1;
			continue;
		}
		else
		{
			iGot = ReadFromSource( pOut, iWant );
			if( iGot == -1 )
				return iRet > 0 ? (int) iRet : -1;
		}

		if( m_bCRC32Enabled )
			m_iCRC32 = crc32( m_iCRC32, (const Bytef *) pOut, iGot );
		pOut += iGot;
		iRet += iGot;
		m_iFilePos += iGot;
	}
	return (int) iRet;
}

int RageFileObj::Read( CStdString &sBuffer, int iBytes )
{
	sBuffer.clear();
	// A whole file goes straight into the string, sized once by what is left
	// of it, not grown and copied a buffer at a time. It may have grown
	// since: the loop below reads on to the end.
	if( iBytes < 0 )
	{
		const int iSize = GetSizeHint();
		// (A single read stops short of 2 GiB on its own.)
		if( iSize > m_iFilePos && iSize - m_iFilePos < (1 << 30) && !m_bEOF && ShortReadIsEnd() && m_iReadBufAvail == 0 &&
			EmptyWriteBuf() != -1 )
		{
			// One byte more than is left: fewer back means this is the end.
			const size_t iLeft = (size_t) (iSize - m_iFilePos);
			sBuffer.resize( iLeft + 1 );
			const int iGot = ReadFromSource( &sBuffer[0], iLeft + 1 );
			if( iGot == -1 )
			{
				sBuffer.clear();
				return -1;
			}
			sBuffer.resize( (size_t) iGot );
			if( m_bCRC32Enabled )
				m_iCRC32 = crc32( m_iCRC32, (const Bytef *) sBuffer.data(), iGot );
			m_iFilePos += iGot;
			// Getting all iLeft + 1 bytes means the file outgrew the hint, so the loop at the end
			// reads the rest.
			if( (size_t) iGot <= iLeft )
			{
				m_bEOF = true;
				return (int) sBuffer.size();
			}
		}
		else if( iSize > m_iFilePos )
		{
			// Taken when the buffer holds bytes, a short read need not be the end, or the rest is
			// too large for one read; Read deals with all of these.
			const int iLeft = iSize - m_iFilePos;
			sBuffer.resize( (size_t) iLeft );
			const int iGot = Read( &sBuffer[0], (size_t) iLeft );
			if( iGot == -1 )
			{
				sBuffer.clear();
				return -1;
			}
			sBuffer.resize( (size_t) iGot );
			if( iGot < iLeft )
				return (int) sBuffer.size();
		}
	}
	char buf[BUFSIZE];
	// A negative iBytes never counts down, so the loop then runs to the end of the file.
	while( iBytes != 0 )
	{
		const size_t iWant = iBytes < 0 ? sizeof(buf) : std::min( sizeof(buf), (size_t) iBytes );
		const int iGot = Read( buf, iWant );
		if( iGot == -1 )
			return -1;
		if( iGot == 0 )
			break;
		sBuffer.append( buf, iGot );
		if( iBytes > 0 )
			iBytes -= iGot;
	}
	return (int) sBuffer.size();
}

int RageFileObj::Read( void *pBuffer, size_t iBytes, int iNmemb )
{
	if( iBytes == 0 )
		return 0;
	const int iGot = Read( pBuffer, iBytes * iNmemb );
	if( iGot == -1 )
		return -1;
	// Only whole items count: 10 bytes read for items of 4 give 2, though the position has moved
	// by 10.
	return iGot / (int) iBytes;
}

int RageFileObj::EmptyWriteBuf()
{
	if( m_pWriteBuffer == nullptr || m_iWriteBufferUsed == 0 )
		return 0;
	const int iUsed = m_iWriteBufferUsed;
	// Cleared before the write, so after a failure the same bytes are not written again by a later
	// call.
	m_iWriteBufferUsed = 0;
	return WriteInternal( m_pWriteBuffer, iUsed ) == -1 ? -1 : 0;
}

int RageFileObj::Write( const void *pBuffer, size_t iBytes )
{
	// Writing after reading continues at the reader's position.
	if( m_iReadBufAvail > 0 )
	{
		// The source has run ahead: after a fill of 4096 bytes of which 100 were read, it stands
		// at 4096 while the write belongs at 100.
		const int iPos = m_iFilePos;
		ResetReadBuf();
		if( SeekInternal( iPos ) == -1 )
			return -1;
	}

	if( m_pWriteBuffer != nullptr )
	{
		// With a 1000-byte buffer holding 900, 200 new bytes send the 900 out and are then
		// buffered. A block larger than the buffer also empties it first, then goes straight out,
		// which keeps the bytes in order.
		if( m_iWriteBufferUsed + iBytes > (size_t) m_iWriteBufferSize && EmptyWriteBuf() == -1 )
			return -1;
		if( iBytes <= (size_t) m_iWriteBufferSize )
		{
			memcpy( m_pWriteBuffer + m_iWriteBufferUsed, pBuffer, iBytes );
			m_iWriteBufferUsed += iBytes;
		}
		else if( WriteInternal( pBuffer, iBytes ) == -1 )
			return -1;
	}
	else if( WriteInternal( pBuffer, iBytes ) == -1 )
		return -1;

	if( m_bCRC32Enabled )
		m_iCRC32 = crc32( m_iCRC32, (const Bytef *) pBuffer, iBytes );
	m_iFilePos += iBytes;
	return (int) iBytes;
}

int RageFileObj::Write( const void *pBuffer, size_t iBytes, int iNmemb )
{
	const int iRet = Write( pBuffer, iBytes * iNmemb );
	return iRet == -1 ? -1 : iNmemb;
}

int RageFileObj::Flush()
{
	if( EmptyWriteBuf() == -1 )
		return -1;
	return FlushInternal();
}

int RageFileObj::GetLine( CStdString &sOut )
{
	sOut.clear();
	if( m_pReadBuffer == nullptr )
		EnableReadBuffering();
	if( EmptyWriteBuf() == -1 )
		return -1;

	// Tells an empty line (1 with sOut empty) from the end of the file (0). A last line without a
	// line end still returns 1.
	bool bGotData = false;
	for(;;)
	{
		if( m_iReadBufAvail == 0 )
		{
			if( m_bEOF )
				break;
			const int iGot = FillReadBuf();
			if( iGot == -1 )
				return -1;
			if( iGot == 0 )
				break;
		}

		char *pEnd = (char *) memchr( m_pReadBuf, '\n', m_iReadBufAvail );
		// The line end is consumed but not returned: "ab\ncd" uses 3 bytes and appends 2. The CRC
		// and the position count all 3.
		const int iUsed = pEnd ? (int) (pEnd - m_pReadBuf) + 1 : m_iReadBufAvail;
		const int iText = pEnd ? iUsed - 1 : iUsed;
		sOut.append( m_pReadBuf, iText );
		if( m_bCRC32Enabled )
			m_iCRC32 = crc32( m_iCRC32, (const Bytef *) m_pReadBuf, iUsed );
		m_pReadBuf += iUsed;
		m_iReadBufAvail -= iUsed;
		m_iFilePos += iUsed;
		bGotData = true;
		if( pEnd )
			break;
	}

	// Checked after the loop, because "\r" and "\n" may arrive in different fills of the buffer.
	if( !sOut.empty() && sOut.back() == '\r' )
		sOut.pop_back();
	return bGotData ? 1 : 0;
}

int RageFileObj::PutLine( const CStdString &sStr )
{
	if( Write( sStr ) == -1 || Write( "\r\n", 2 ) == -1 )
		return -1;
	return (int) sStr.size() + 2;
}

void RageFileObj::EnableCRC32( bool bOn )
{
	// Each call restarts the sum from 0, even if it was already on.
	m_bCRC32Enabled = bOn;
	m_iCRC32 = 0;
}

bool RageFileObj::GetCRC32( uint32_t *iRet )
{
	if( !m_bCRC32Enabled )
		return false;
	*iRet = m_iCRC32;
	return true;
}

RageFileBasic *RageFileObj::Copy() const
{
	RageFileObj *pRet = CopyInternal();
	// A fresh copy starts at 0, so a file that cannot seek can still be copied while at its start.
	// If the seek fails, the copy is deleted and null returned.
	if( pRet != nullptr && m_iFilePos != 0 && pRet->Seek( m_iFilePos ) == -1 )
	{
		delete pRet;
		return nullptr;
	}
	return pRet;
}
