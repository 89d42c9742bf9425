/*
 * Forwards file calls to the object that FILEMAN returned from Open; Close flushes and deletes it.
 * While nothing is open m_pFile is null: reads, writes, seeks and flushes then set "File not open"
 * and return -1, and the queries give a fixed answer. Error text can sit in the open file or in
 * m_sError, and GetError prefers the file's.
 */
#include "core/global.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include <cerrno>

RageFile::RageFile(): m_pFile( nullptr ), m_iMode( 0 ) {}
// When the source's Copy returns null, the new handle starts closed but still has the path and
// mode.
RageFile::RageFile( const RageFile &cpy ): m_pFile( cpy.m_pFile ? cpy.m_pFile->Copy() : nullptr ), m_sPath( cpy.m_sPath ), m_iMode( cpy.m_iMode ) {}
RageFileBasic *RageFile::Copy() const { return new RageFile( *this ); }

bool RageFile::Open( const CStdString &sPath, int iMode )
{
	ASSERT_M( (iMode & (READ | WRITE)) != 0, "Neither READ nor WRITE asked for" );
	// Must run before m_iMode changes: Close reads the old mode to decide whether to flush.
	Close();
	m_sPath = sPath;
	m_iMode = iMode;
	// Cleared after Close, which may have left the previous file's flush error here.
	m_sError = "";
	if( FILEMAN == nullptr )
	{
		SetError( "No file system is mounted" );
		return false;
	}
	int iError = 0;
	m_pFile = FILEMAN->Open( sPath, iMode, iError );
	if( m_pFile == nullptr )
	{
		SetError( strerror( iError ) );
		return false;
	}
	return true;
}

void RageFile::Close()
{
	if( m_pFile == nullptr )
		return;
	// A write error found only now still leaves its text behind.
	if( (m_iMode & WRITE) && m_pFile->Flush() == -1 )
		m_sError = m_pFile->GetError();
	delete m_pFile;
	m_pFile = nullptr;
}
CStdString RageFile::GetError() const { if( m_pFile && !m_pFile->GetError().empty() ) return m_pFile->GetError(); return m_sError; }
// Both places are cleared, or GetError would fall back to the stale text.
void RageFile::ClearError() { if( m_pFile ) m_pFile->ClearError(); m_sError = ""; }
void RageFile::SetError( const CStdString &err ) { m_sError = err; }
// A macro because it has to return from the calling method.
#define REQUIRE_OPEN(ret) do { if( !m_pFile ) { SetError( "File not open" ); return ret; } } while(0)
// A closed handle counts as ended, so loops that read until the end stop.
bool RageFile::AtEOF() const { return m_pFile == nullptr || m_pFile->AtEOF(); }
int RageFile::Seek( int iOffset ) { REQUIRE_OPEN(-1); return m_pFile->Seek( iOffset ); }
int RageFile::Seek( int iOffset, int iWhence ) { REQUIRE_OPEN(-1); return m_pFile->Seek( iOffset, iWhence ); }
int RageFile::Tell() const { return m_pFile ? m_pFile->Tell() : -1; }
int RageFile::Read( void *p, size_t n ) { REQUIRE_OPEN(-1); return m_pFile->Read( p, n ); }
int RageFile::Read( CStdString &buf, int n ) { REQUIRE_OPEN(-1); return m_pFile->Read( buf, n ); }
int RageFile::Read( void *p, size_t bytes, int nmemb ) { REQUIRE_OPEN(-1); return m_pFile->Read( p, bytes, nmemb ); }
int RageFile::Write( const void *p, size_t n ) { REQUIRE_OPEN(-1); return m_pFile->Write( p, n ); }
int RageFile::Write( const void *p, size_t bytes, int nmemb ) { REQUIRE_OPEN(-1); return m_pFile->Write( p, bytes, nmemb ); }
int RageFile::Flush() { REQUIRE_OPEN(-1); return m_pFile->Flush(); }
int RageFile::GetLine( CStdString &out ) { REQUIRE_OPEN(-1); return m_pFile->GetLine( out ); }
int RageFile::PutLine( const CStdString &s ) { REQUIRE_OPEN(-1); return m_pFile->PutLine( s ); }
void RageFile::EnableCRC32( bool b ) { if( m_pFile ) m_pFile->EnableCRC32( b ); }
bool RageFile::GetCRC32( uint32_t *p ) { return m_pFile && m_pFile->GetCRC32( p ); }
int RageFile::GetFileSize() const { return m_pFile ? m_pFile->GetFileSize() : -1; }
int RageFile::GetFD() { return m_pFile ? m_pFile->GetFD() : -1; }
