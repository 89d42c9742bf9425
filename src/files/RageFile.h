/*
 * Declares the handle through which callers open a file by its virtual path and then read or write
 * it. It owns the object that does the real work, and closing or destroying the handle frees that
 * object. The mode bits are also the ones drivers test.
 */
#ifndef RAGE_FILE_H
#define RAGE_FILE_H

#include "files/RageFileBasic.h"

// The user's handle on a file of the virtual file system.
class RageFile: public RageFileBasic
{
public:
	enum
	{
		// Bits to combine; Open asserts that READ or WRITE is among them.
		READ = 0x1,
		WRITE = 0x2,
		STREAMED = 0x4,  // no seeking or size needed: lets drivers avoid buffering
		SLOW_FLUSH = 0x8 // flush to the disk on close
	};

	RageFile();
	~RageFile() { Close(); }
	RageFile( const RageFile &cpy );
	RageFile &operator=( const RageFile & ) = delete;
	RageFileBasic *Copy() const;

	bool Open( const CStdString &sPath, int iMode = READ );
	void Close();
	bool IsOpen() const { return m_pFile != nullptr; }
	int GetMode() const { return m_iMode; }
	const CStdString &GetPath() const { return m_sPath; }
	// The path as given to Open, not one on the host.
	const CStdString &GetRealPath() const { return m_sPath; }

	CStdString GetError() const;
	void ClearError();
	bool AtEOF() const;

	int Seek( int iOffset );
	int Seek( int iOffset, int iWhence );
	int Tell() const;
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
	int GetFileSize() const;
	int GetFD();

private:
	void SetError( const CStdString &err );

	// Owned; null while closed.
	RageFileBasic *m_pFile;
	CStdString m_sPath;
	int m_iMode;
	// Holds the error when no file object is left to ask, as after a failed Open.
	CStdString m_sError;
};

#endif
