/*
 * Inflates raw deflate data through zlib, and opens gzip files by parsing the header and trailer
 * around such data. ReadInternal feeds zlib from m_InBuf and keeps the running count and CRC;
 * SeekInternal moves by reading, after a Restart when the target lies behind. Offset 0 of the
 * source must be the start of the deflate data, which is why GunzipFile puts a slice between the
 * file and the reader.
 */
#include "core/global.h"
#include "files/RageFileDriverDeflate.h"
#include "files/RageFileDriverSlice.h"
#include "core/RageUtil.h"
#include <cerrno>
#include <memory>

RageFileObjInflate::RageFileObjInflate( RageFileBasic *pFile, int iUncompressedSize ):
	m_pFile( pFile ), m_iUncompressedSize( iUncompressedSize ),
	m_iProduced( 0 ), m_bStreamEnd( false ), m_iCRC( 0 ), m_bCheckCRC( false ), m_iExpectedCRC( 0 )
{
	// zlib reads the input and allocator fields during initialisation; null allocators select its
	// own.
	memset( &m_Stream, 0, sizeof(m_Stream) );
	// Negative window bits: a raw stream without zlib's header.
	if( inflateInit2( &m_Stream, -MAX_WBITS ) != Z_OK )
		SetError( m_Stream.msg ? m_Stream.msg : "inflateInit2 failed" );
}

RageFileObjInflate::~RageFileObjInflate()
{
	inflateEnd( &m_Stream );
	delete m_pFile;
}

RageFileObj *RageFileObjInflate::CopyInternal() const
{
	RageFileBasic *pCopy = m_pFile->Copy();
	if( pCopy == nullptr )
		return nullptr;
	// The new reader begins with a fresh zlib state, so its source has to begin at the start too.
	pCopy->Seek( 0 );
	RageFileObjInflate *pRet = new RageFileObjInflate( pCopy, m_iUncompressedSize );
	pRet->m_bCheckCRC = m_bCheckCRC;
	pRet->m_iExpectedCRC = m_iExpectedCRC;
	return pRet;
}

int RageFileObjInflate::WriteInternal( const void *pBuffer, size_t iBytes )
{
	SetError( strerror( EROFS ) );
	return -1;
}

bool RageFileObjInflate::Restart()
{
	if( m_pFile->Seek( 0 ) == -1 )
	{
		SetError( m_pFile->GetError() );
		return false;
	}
	inflateReset( &m_Stream );
	// Drops input still buffered from the old position, so the next read refills from offset 0.
	m_Stream.avail_in = 0;
	// The count and the CRC both run from the first byte, so they are reset together.
	m_iProduced = 0;
	m_bStreamEnd = false;
	m_iCRC = 0;
	return true;
}

int RageFileObjInflate::ReadInternal( void *pBuf, size_t iBytes )
{
	// Never more than the stated size, whatever the stream holds.
	iBytes = std::min( iBytes, (size_t) std::max( m_iUncompressedSize - m_iProduced, 0 ) );
	// With 100 bytes stated and 90 produced, a read of 50 is cut to 10 and the next one ends here.
	if( iBytes == 0 || m_bStreamEnd )
		return 0;

	m_Stream.next_out = (Bytef *) pBuf;
	m_Stream.avail_out = (uInt) iBytes;
	while( m_Stream.avail_out > 0 && !m_bStreamEnd )
	{
		// Refilled only once zlib has used everything, as a refill overwrites the buffer.
		if( m_Stream.avail_in == 0 )
		{
			const int iGot = m_pFile->Read( m_InBuf, sizeof(m_InBuf) );
			if( iGot == -1 )
			{
				SetError( m_pFile->GetError() );
				return -1;
			}
			// zlib has not reported its end yet, so a source that runs dry means a truncated
			// stream.
			if( iGot == 0 )
			{
				SetError( "Unexpected end of file" );
				return -1;
			}
			m_Stream.next_in = (Bytef *) m_InBuf;
			m_Stream.avail_in = iGot;
		}
		const int iErr = inflate( &m_Stream, Z_NO_FLUSH );
		if( iErr == Z_STREAM_END )
			m_bStreamEnd = true;
		else if( iErr != Z_OK )
		{
			SetError( m_Stream.msg ? m_Stream.msg : zError( iErr ) );
			return -1;
		}
	}

	// Apart from errors, only the stream's end leaves the loop with output space unused.
	const int iGot = (int) iBytes - (int) m_Stream.avail_out;
	m_iCRC = crc32( m_iCRC, (const Bytef *) pBuf, iGot );
	m_iProduced += iGot;
	// The expected CRC is of the whole data, so it can be compared only at the full count.
	if( m_iProduced == m_iUncompressedSize && m_bCheckCRC && m_iCRC != m_iExpectedCRC )
	{
		SetError( "CRC error" );
		return -1;
	}
	if( m_bStreamEnd && m_iProduced < m_iUncompressedSize )
	{
		SetError( "Unexpected end of file" );
		return -1;
	}
	return iGot;
}

int RageFileObjInflate::SeekInternal( int iOffset )
{
	iOffset = std::min( iOffset, m_iUncompressedSize );
	// zlib cannot step back: with 5000 bytes produced, a seek to 3000 inflates those 3000 again,
	// while one to 9000 inflates 4000 more.
	if( iOffset < m_iProduced && !Restart() )
		return -1;
	char buf[1024 * 8];
	while( m_iProduced < iOffset )
	{
		// Skipped bytes go through ReadInternal so that they still enter the CRC.
		const int iGot = ReadInternal( buf, std::min( (int) sizeof(buf), iOffset - m_iProduced ) );
		if( iGot == -1 )
			return -1;
		if( iGot == 0 )
			break;
	}
	return m_iProduced;
}

RageFileBasic *GunzipFile( RageFileBasic *pFile, CStdString &sError, uint32_t *piCRC32 )
{
	// Frees the file on every early return, until release() hands it to the slice.
	std::unique_ptr<RageFileBasic> pOwned( pFile );
	sError = "";
	pFile->Seek( 0 );
	const uint8_t iID1 = ReadByte( *pFile, sError );
	const uint8_t iID2 = ReadByte( *pFile, sError );
	const uint8_t iMethod = ReadByte( *pFile, sError );
	const uint8_t iFlags = ReadByte( *pFile, sError );
	uint8_t skip[6];
	ReadExact( *pFile, skip, sizeof(skip), sError ); // time, extra flags, OS
	if( !sError.empty() )
		return nullptr;
	if( iID1 != 0x1f || iID2 != 0x8b )
	{
		sError = "Not a gzip file";
		return nullptr;
	}
	if( iMethod != Z_DEFLATED )
	{
		sError = ssprintf( "Unsupported compression method %i", iMethod );
		return nullptr;
	}
	enum { FHCRC = 0x02, FEXTRA = 0x04, FNAME = 0x08, FCOMMENT = 0x10 };
	// The optional fields follow one another in this order, each starting where the last ended, so
	// the steps cannot be swapped.
	if( iFlags & FEXTRA )
	{
		const uint16_t iLen = ReadLE16( *pFile, sError );
		if( sError.empty() && pFile->Seek( iLen, SEEK_CUR ) == -1 )
			sError = pFile->GetError();
	}
	for( int iFlag: { (int) FNAME, (int) FCOMMENT } )
	{
		if( !(iFlags & iFlag) )
			continue;
		// Both texts end with a zero byte. A failed read sets sError, which also ends the loop.
		while( sError.empty() && ReadByte( *pFile, sError ) != 0 )
			;
	}
	if( iFlags & FHCRC )
		ReadLE16( *pFile, sError );
	if( !sError.empty() )
		return nullptr;

	// The trailer: CRC-32 and size of the data.
	const int iDataStart = pFile->Tell();
	const int iFileSize = pFile->GetFileSize();
	// The trailer is the last 8 bytes: in a 100-byte file with a 10-byte header, the data runs
	// from 10 to 92 and the slice is 82 bytes long.
	if( iFileSize - 8 < iDataStart || pFile->Seek( iFileSize - 8 ) == -1 )
	{
		sError = "Unexpected end of file";
		return nullptr;
	}
	const uint32_t iCRC = ReadLE32( *pFile, sError );
	const uint32_t iSize = ReadLE32( *pFile, sError );
	if( !sError.empty() )
		return nullptr;
	if( piCRC32 )
		*piCRC32 = iCRC;

	RageFileDriverSlice *pSlice = new RageFileDriverSlice( pOwned.release(), iDataStart, iFileSize - 8 - iDataStart );
	// pOwned has let go of the file, so the slice has to delete it.
	pSlice->DeleteFileWhenFinished();
	RageFileObjInflate *pRet = new RageFileObjInflate( pSlice, (int) iSize );
	pRet->SetExpectedCRC32( iCRC );
	return pRet;
}
