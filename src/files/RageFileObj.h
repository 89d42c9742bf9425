#ifndef RAGE_FILE_OBJ_H
#define RAGE_FILE_OBJ_H

#include "files/RageFileBasic.h"

// The buffered base of every driver's file object.  Drivers supply the raw
// reads, writes and seeks; this class keeps the position, the end-of-file
// flag, the error text, optional read and write buffers and the running
// CRC-32.
class RageFileObj: public RageFileBasic
{
public:
	RageFileObj();
	RageFileObj( const RageFileObj &cpy );
	RageFileObj &operator=( const RageFileObj & ) = delete;
	virtual ~RageFileObj();

	CStdString GetError() const { return m_sError; }
	void ClearError() { m_sError = ""; }
	bool AtEOF() const { return m_bEOF; }

	int Seek( int iOffset );
	int Seek( int iOffset, int iWhence );
	int Tell() const { return m_iFilePos; }

	int Read( void *pBuffer, size_t iBytes );
	int Read( CStdString &buffer, int iBytes = -1 );
	int Read( void *buffer, size_t bytes, int nmemb );

	int Write( const void *pBuffer, size_t iBytes );
	int Write( const CStdString &sString ) { return Write( sString.data(), sString.size() ); }
	int Write( const void *buffer, size_t bytes, int nmemb );

	int Flush();

	int GetLine( CStdString &out );
	int PutLine( const CStdString &str );

	void EnableCRC32( bool bOn = true );
	bool GetCRC32( uint32_t *iRet );

	// The copy is positioned where this object is.
	RageFileBasic *Copy() const;

protected:
	// Bytes read, 0 at the end, -1 with SetError on failure.
	virtual int ReadInternal( void *pBuffer, size_t iBytes ) = 0;
	// Bytes written (all of them) or -1 with SetError.
	virtual int WriteInternal( const void *pBuffer, size_t iBytes ) = 0;
	// An absolute position; returns it, or -1 with SetError.
	virtual int SeekInternal( int iOffset );
	virtual int FlushInternal() { return 0; }
	// A new object on the same file; its position is set by Copy.
	virtual RageFileObj *CopyInternal() const = 0;
	// True when a read that returns fewer bytes than asked has reached the
	// end (a regular file on disk): a whole file is then read in one call,
	// without a second to find its end.
	virtual bool ShortReadIsEnd() const { return false; }
	// What a whole read sizes its buffer by: the file's size, or one known
	// without asking again (the reads go on to the end either way).
	virtual int GetSizeHint() const { return GetFileSize(); }

	void SetError( const CStdString &sError ) { m_sError = sError; }

	// Reads go through a buffer: worth it for GetLine and small reads of a
	// source whose reads are system calls.
	void EnableReadBuffering();
	// Writes are gathered up to iBytes before they reach WriteInternal.
	void EnableWriteBuffering( int iBytes = 1024 * 64 );
	// Drivers call this in their destructor, while WriteInternal still works.
	int EmptyWriteBuf();
	// Written bytes still waiting in the write buffer.
	bool HasBufferedWrites() const { return m_iWriteBufferUsed > 0; }

private:
	int FillReadBuf();
	void ResetReadBuf();
	int ReadFromSource( void *pBuffer, size_t iBytes );

	CStdString m_sError;
	int m_iFilePos;
	bool m_bEOF;

	char *m_pReadBuffer; // null: unbuffered
	char *m_pReadBuf;    // next unread byte
	int m_iReadBufAvail;

	char *m_pWriteBuffer; // null: unbuffered
	int m_iWriteBufferSize;
	int m_iWriteBufferUsed;

	bool m_bCRC32Enabled;
	uint32_t m_iCRC32;
};

#endif
