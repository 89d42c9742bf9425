#ifndef RAGE_FILE_BASIC_H
#define RAGE_FILE_BASIC_H

#include "core/global.h"

// The interface every open file offers, whoever serves it.
class RageFileBasic
{
public:
	virtual ~RageFileBasic() {}

	virtual CStdString GetError() const = 0;
	virtual void ClearError() = 0;
	virtual bool AtEOF() const = 0;

	// Returns the new position, or -1 on error.
	virtual int Seek( int iOffset ) = 0;
	virtual int Seek( int iOffset, int iWhence ) = 0;
	virtual int Tell() const = 0;

	// Bytes read; 0 at the end; -1 on error.
	virtual int Read( void *pBuffer, size_t iBytes ) = 0;
	virtual int Read( CStdString &buffer, int iBytes = -1 ) = 0;
	virtual int Read( void *buffer, size_t bytes, int nmemb ) = 0;

	// Bytes written, or -1 on error.
	virtual int Write( const void *pBuffer, size_t iBytes ) = 0;
	virtual int Write( const CStdString &sString ) = 0;
	virtual int Write( const void *buffer, size_t bytes, int nmemb ) = 0;

	// 0 on success, -1 on error.
	virtual int Flush() = 0;

	// Above 0 while lines remain (line end removed), 0 at the end, -1 on error.
	virtual int GetLine( CStdString &out ) = 0;
	// Writes the text and CR LF.
	virtual int PutLine( const CStdString &str ) = 0;

	virtual void EnableCRC32( bool bOn = true ) = 0;
	virtual bool GetCRC32( uint32_t *iRet ) = 0;

	virtual int GetFileSize() const = 0;
	virtual int GetFD() { return -1; }

	// A new file object on the same file, owned by the caller.
	virtual RageFileBasic *Copy() const = 0;
};

// Error-tracking binary reads: once sError is set, later reads do nothing and
// yield 0, so a run of reads needs one check at its end.  A read error sets
// the file's error text, a short read "Unexpected end of file".
void ReadExact( RageFileBasic &f, void *pBuf, size_t iBytes, CStdString &sError );
uint8_t ReadByte( RageFileBasic &f, CStdString &sError );
uint16_t ReadLE16( RageFileBasic &f, CStdString &sError );
uint32_t ReadLE32( RageFileBasic &f, CStdString &sError );
// The little-endian value of two or four bytes already read.
inline uint16_t LE16From( const uint8_t *p ) { return (uint16_t) ( p[0] | (p[1] << 8) ); }
inline uint32_t LE32From( const uint8_t *p ) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t) p[3] << 24); }

#endif
