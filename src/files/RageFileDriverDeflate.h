#ifndef RAGE_FILE_DRIVER_DEFLATE_H
#define RAGE_FILE_DRIVER_DEFLATE_H

// Compressed streams through zlib: a reader of raw deflate data (the
// deflated entries of zip archives) and of gzip files.

#include "files/RageFileObj.h"
#include <zlib.h>

// Reads the raw deflate stream in pFile (owned) as iUncompressedSize bytes.
// Seeking backwards starts over from the beginning of the stream.
class RageFileObjInflate: public RageFileObj
{
public:
	RageFileObjInflate( RageFileBasic *pFile, int iUncompressedSize );
	~RageFileObjInflate();

	// Checked once the stream has been read to its end ("CRC error").
	void SetExpectedCRC32( uint32_t iCRC ) { m_bCheckCRC = true; m_iExpectedCRC = iCRC; }

	int GetFileSize() const { return m_iUncompressedSize; }

protected:
	int ReadInternal( void *pBuffer, size_t iBytes );
	int WriteInternal( const void *pBuffer, size_t iBytes );
	int SeekInternal( int iOffset );
	RageFileObj *CopyInternal() const;

private:
	bool Restart();

	RageFileBasic *m_pFile;
	int m_iUncompressedSize;
	z_stream m_Stream;
	char m_InBuf[1024 * 32];
	int m_iProduced;   // bytes inflated since the stream's start
	bool m_bStreamEnd; // zlib reported the end
	uint32_t m_iCRC;
	bool m_bCheckCRC;
	uint32_t m_iExpectedCRC;
};

// The contents of the gzip file in pFile (owned either way): null with
// sError when it is not a gzip file.  The stored CRC-32 is checked at the end
// of the data, and returned through piCRC32 when asked.
RageFileBasic *GunzipFile( RageFileBasic *pFile, CStdString &sError, uint32_t *piCRC32 = nullptr );

#endif
