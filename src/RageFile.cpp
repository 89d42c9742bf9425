/*
 * Forwards file operations from a RageFile to a handle it owns, here one over a C FILE. Open drops
 * the previous handle and makes a new one; Close deletes it, which also closes the FILE. Without a
 * handle, reads, writes and seeks fail with -1 and a recorded text. Errors live in two places, the
 * handle and the RageFile, and GetError looks at the handle first.
 */
#include "global.h"
#include "RageFile.h"
#include "RageUtil.h"
#include <cerrno>

// Interim handle over the C library, serving host paths directly, until the
// virtual file system serves it.
namespace
{
class RageFileStdio: public RageFileBasic
{
public:
	// Takes ownership of f, which must not be null because the destructor passes it to fclose.
	RageFileStdio( FILE *f ): m_f( f ), m_bEOF( false ), m_bCRC( false ), m_iCRC( 0 ) {}
	~RageFileStdio() { fclose( m_f ); }
	CStdString GetError() const { return m_sError; }
	void ClearError() { m_sError = ""; }
	bool AtEOF() const { return m_bEOF; }
	int Seek( int iOffset ) { return Seek( iOffset, SEEK_SET ); }
	// Returns the new absolute position, not fseek's 0. The end flag is cleared even when the seek
	// fails.
	int Seek( int iOffset, int iWhence ) { m_bEOF = false; if( fseek( m_f, iOffset, iWhence ) ) { m_sError = strerror( errno ); return -1; } return (int) ftell( m_f ); }
	int Tell() const { return (int) ftell( m_f ); }
	// A short read is an error only if ferror says so; otherwise it marks the end. Reading exactly
	// the last 10 of 10 bytes leaves AtEOF false until the next read comes up short.
	int Read( void *p, size_t n ) { size_t r = fread( p, 1, n, m_f ); if( r < n ) { if( ferror( m_f ) ) { m_sError = strerror( errno ); return -1; } m_bEOF = true; } return (int) r; }
	int Read( CStdString &buf, int iBytes )
	{
		buf.clear();
		char tmp[4096];
		// A negative iBytes never counts down, so the loop runs to the end of the file. A request
		// for 5000 is read as 4096 and then 904.
		while( iBytes != 0 )
		{
			size_t want = iBytes < 0 ? sizeof(tmp) : std::min( sizeof(tmp), (size_t) iBytes );
			int r = Read( tmp, want );
			if( r < 0 ) return -1;
			if( r == 0 ) break;
			buf.append( tmp, r );
			if( iBytes > 0 ) iBytes -= r;
		}
		return (int) buf.size();
	}
	// Counts whole items: 10 bytes read as 4-byte items give 2, though all 10 are consumed.
	int Read( void *p, size_t bytes, int nmemb ) { int r = Read( p, bytes * nmemb ); return r < 0 ? -1 : (int) (r / bytes); }
	int Write( const void *p, size_t n ) { if( fwrite( p, 1, n, m_f ) != n ) { m_sError = strerror( errno ); return -1; } return (int) n; }
	int Write( const CStdString &s ) { return Write( s.data(), s.size() ); }
	int Write( const void *p, size_t bytes, int nmemb ) { int r = Write( p, bytes * nmemb ); return r < 0 ? -1 : nmemb; }
	int Flush() { return fflush( m_f ) ? -1 : 0; }
	int GetLine( CStdString &out )
	{
		out.clear();
		int c;
		// Tells an empty line, which returns 1, from the end of the file, which returns 0.
		bool bAny = false;
		while( (c = fgetc( m_f )) != EOF )
		{
			bAny = true;
			if( c == '\n' ) break;
			out += (char) c;
		}
		// A last line without a line break still returns 1, with the end flag already set.
		if( c == EOF ) { if( ferror( m_f ) ) return -1; m_bEOF = true; }
		if( !out.empty() && out.back() == '\r' ) out.pop_back();
		return bAny ? 1 : 0;
	}
	int PutLine( const CStdString &s ) { if( Write( s ) < 0 ) return -1; return Write( "\r\n", 2 ) < 0 ? -1 : 0; }
	void EnableCRC32( bool b ) { m_bCRC = b; }
	bool GetCRC32( uint32_t *p ) { return false; }
	// Measures by seeking to the end, then restores the position so that reading can go on.
	int GetFileSize() const { long cur = ftell( m_f ); fseek( m_f, 0, SEEK_END ); long n = ftell( m_f ); fseek( m_f, cur, SEEK_SET ); return (int) n; }
	RageFileBasic *Copy() const { return nullptr; }
private:
	FILE *m_f;
	CStdString m_sError;
	bool m_bEOF, m_bCRC;
	uint32_t m_iCRC;
};
}

RageFile::RageFile(): m_pFile( nullptr ), m_iMode( 0 ) {}
RageFile::RageFile( const RageFile &cpy ): m_pFile( cpy.m_pFile ? cpy.m_pFile->Copy() : nullptr ), m_sPath( cpy.m_sPath ), m_iMode( cpy.m_iMode ) {}
RageFileBasic *RageFile::Copy() const { return new RageFile( *this ); }

bool RageFile::Open( const CStdString &sPath, int iMode )
{
	Close();
	m_sPath = sPath;
	m_iMode = iMode;
	// Binary mode keeps line endings as they are. The WRITE bit creates the file or empties an
	// existing one.
	FILE *f = fopen( sPath.c_str(), (iMode & WRITE) ? "wb" : "rb" );
	if( f == nullptr )
	{
		// There is no handle to hold this error, so the RageFile keeps it.
		SetError( strerror( errno ) );
		return false;
	}
	m_pFile = new RageFileStdio( f );
	return true;
}

// Clearing the pointer makes a second Close harmless.
void RageFile::Close() { delete m_pFile; m_pFile = nullptr; }
CStdString RageFile::GetError() const { if( m_pFile && !m_pFile->GetError().empty() ) return m_pFile->GetError(); return m_sError; }
void RageFile::ClearError() { if( m_pFile ) m_pFile->ClearError(); m_sError = ""; }
void RageFile::SetError( const CStdString &err ) { m_sError = err; }
// A macro, so that its return leaves the calling method.
#define REQUIRE_OPEN(ret) do { if( !m_pFile ) { SetError( "File not open" ); return ret; } } while(0)
// No handle counts as the end, so a loop that waits for it stops.
bool RageFile::AtEOF() const { return m_pFile == nullptr || m_pFile->AtEOF(); }
int RageFile::Seek( int iOffset ) { REQUIRE_OPEN(-1); return m_pFile->Seek( iOffset ); }
int RageFile::Seek( int iOffset, int iWhence ) { REQUIRE_OPEN(-1); return m_pFile->Seek( iOffset, iWhence ); }
// Being const, this cannot record an error and only returns -1.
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
