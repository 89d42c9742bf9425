// The memory, slice, gzip and time-out drivers.
#include "core/global.h"
#include "files/RageFile.h"
#include "files/RageFileDriverDeflate.h"
#include "files/RageFileDriverMem.h"
#include "files/RageFileDriverSlice.h"
#include "files/RageFileDriverTimeout.h"
#include "files/RageFileManager.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <cerrno>
#include <memory>
#include <zlib.h>

namespace
{
// GoogleTest builds a new fixture object for each test, so one test's mounts do not reach the
// next.
class DriverTest: public ::testing::Test
{
protected:
	ScopedFileManager m_FileMan;
};

TEST_F( DriverTest, MemoryFilesAtAtMem )
{
	ASSERT_TRUE( FILEMAN->Mount( "mem", "", "/@mem" ) );
	RageFile f;
	ASSERT_TRUE( f.Open( "/@mem/music.ogg", RageFile::WRITE ) );
	f.Write( "abc" );
	f.Close();
	EXPECT_EQ( FILEMAN->GetFileSizeInBytes( "/@mem/music.ogg" ), 3 );
	EXPECT_TRUE( IsAFile( "/@MEM/Music.ogg" ) );

	// An open reader keeps its contents past the removal.
	ASSERT_TRUE( f.Open( "/@mem/music.ogg" ) );
	// f was opened for reading just before, so it has to go on serving "abc" although the name is
	// gone.
	EXPECT_TRUE( FILEMAN->Remove( "/@mem/music.ogg" ) );
	EXPECT_FALSE( DoesFileExist( "/@mem/music.ogg" ) );
	CStdString s;
	f.Read( s, -1 );
	EXPECT_EQ( s, "abc" );
}

TEST_F( DriverTest, AnUnmountedMemoryDriverServesOnlyItsOwnOpens )
{
	RageFileDriverMem mem;
	int iErr = 0;
	std::unique_ptr<RageFileBasic> w( mem.Open( "/tmp-patch.zyn", RageFile::WRITE, iErr ) );
	ASSERT_TRUE( w != nullptr );
	w->Write( "data" );
	// This asks the manager, which knows nothing of a driver that was not mounted.
	EXPECT_FALSE( DoesFileExist( "/tmp-patch.zyn" ) );

	std::unique_ptr<RageFileBasic> r( mem.Open( "/tmp-patch.zyn", RageFile::READ, iErr ) );
	ASSERT_TRUE( r != nullptr );
	// w is still open here: what it wrote is visible to a reader before the writer closes.
	EXPECT_EQ( r->GetFileSize(), 4 );
	EXPECT_EQ( mem.Open( "/other", RageFile::READ, iErr ), nullptr );
	EXPECT_EQ( iErr, ENOENT );
	EXPECT_TRUE( mem.Remove( "/tmp-patch.zyn" ) );
	EXPECT_EQ( mem.Open( "/tmp-patch.zyn", RageFile::READ, iErr ), nullptr );
}

TEST_F( DriverTest, SliceShowsItsRangeOnly )
{
	RageFileDriverMem mem;
	int iErr;
	std::unique_ptr<RageFileBasic> w( mem.Open( "/f", RageFile::WRITE, iErr ) );
	for( int i = 0; i < 100; ++i )
	{
		// Byte i holds the value i, so a value read back tells which offset of the parent it came
		// from.
		const char c = (char) i;
		w->Write( &c, 1 );
	}
	std::unique_ptr<RageFileBasic> parent( mem.Open( "/f", RageFile::READ, iErr ) );
	// Covers the parent's bytes 10 to 29. The slice is declared after the parent and so goes
	// first.
	RageFileDriverSlice slice( parent.get(), 10, 20 );
	EXPECT_EQ( slice.GetFileSize(), 20 );

	char buf[32];
	// Asks for 32 bytes and gets the 20 there are; the next read returns 0 for the end, not an
	// error.
	ASSERT_EQ( slice.Read( buf, sizeof(buf) ), 20 );
	for( int i = 0; i < 20; ++i )
		EXPECT_EQ( buf[i], 10 + i );
	EXPECT_EQ( slice.Read( buf, 1 ), 0 );

	// The parent may be moved by others between reads.
	EXPECT_EQ( slice.Seek( 5 ), 5 );
	parent->Seek( 90 );
	// The slice keeps its own position: it still reads offset 5, the parent's byte 10 + 5 = 15,
	// not byte 90.
	ASSERT_EQ( slice.Read( buf, 1 ), 1 );
	EXPECT_EQ( buf[0], 15 );
	// A seek past the end stops at the end, 20, and returns where it stopped.
	EXPECT_EQ( slice.Seek( 25 ), 20 );
	EXPECT_EQ( slice.Read( buf, 1 ), 0 );
	EXPECT_TRUE( slice.AtEOF() );
	EXPECT_EQ( slice.Write( "x", 1 ), -1 );
}

TEST_F( DriverTest, GzipStreamsInflateAndCheckTheirCRC )
{
	TestDir dir;
	std::string sData;
	for( int i = 0; i < 5000; ++i )
		sData += ssprintf( "line %d\n", i );
	{
		gzFile gz = gzopen( dir.HostPath( "t.gz" ).c_str(), "wb" );
		gzwrite( gz, sData.data(), sData.size() );
		// Closing writes the remaining data and the trailer, so it has to come before the file is
		// opened for reading.
		gzclose( gz );
	}
	RageFile *pFile = new RageFile;
	ASSERT_TRUE( pFile->Open( dir.VPath( "t.gz" ) ) );
	CStdString sError;
	uint32_t iCRC = 0;
	// The test hands pFile over with this call and afterwards manages just the returned stream.
	std::unique_ptr<RageFileBasic> pGz( GunzipFile( pFile, sError, &iCRC ) );
	ASSERT_TRUE( pGz != nullptr ) << sError;
	// The checksum comes from the trailer and is known here before any data was read through pGz.
	EXPECT_EQ( iCRC, (uint32_t) crc32( 0, (const Bytef *) sData.data(), sData.size() ) );
	CStdString sOut;
	EXPECT_EQ( pGz->Read( sOut, -1 ), (int) sData.size() );
	EXPECT_EQ( sOut, sData );

	// A flipped CRC in the trailer.
	std::string sRaw = dir.ReadFile( "t.gz" );
	// A gzip file ends in a four-byte CRC and a four-byte length, so the eighth byte from the end
	// is the first of the CRC.
	sRaw[sRaw.size() - 8] ^= 1;
	dir.WriteFile( "bad.gz", sRaw );
	pFile = new RageFile;
	ASSERT_TRUE( pFile->Open( dir.VPath( "bad.gz" ) ) );
	pGz.reset( GunzipFile( pFile, sError ) );
	ASSERT_TRUE( pGz != nullptr );
	// The header is intact, so opening succeeds; the mismatch can show only once the data has been
	// inflated.
	EXPECT_EQ( pGz->Read( sOut, -1 ), -1 );
	EXPECT_EQ( pGz->GetError(), "CRC error" );

	dir.WriteFile( "plain", "not gzip data" );
	pFile = new RageFile;
	ASSERT_TRUE( pFile->Open( dir.VPath( "plain" ) ) );
	EXPECT_EQ( GunzipFile( pFile, sError ), nullptr );
	EXPECT_EQ( sError, "Not a gzip file" );
}

// A memory driver whose reads take as long as asked.
class SlowMem: public RageFileDriverMem
{
public:
	// In seconds, and static so that a test can change the delay of files already open. It
	// outlives the test and so is set back to 0.
	static float s_fDelay;
	RageFileBasic *Open( const CStdString &sPath, int iMode, int &iError );
};
float SlowMem::s_fDelay = 0;

// Owns the file it wraps and passes the calls on. Only the Read overload taking a buffer and a
// byte count sleeps; the others go straight to the wrapped file, whose own reads do not come back
// through here.
class SlowObj: public RageFileBasic
{
public:
	explicit SlowObj( RageFileBasic *p ): m_p( p ) {}
	~SlowObj() { delete m_p; }
	int Read( void *pBuf, size_t n ) { usleep( (unsigned long) (SlowMem::s_fDelay * 1000000) ); return m_p->Read( pBuf, n ); }
	CStdString GetError() const { return m_p->GetError(); }
	void ClearError() { m_p->ClearError(); }
	bool AtEOF() const { return m_p->AtEOF(); }
	int Seek( int i ) { return m_p->Seek( i ); }
	int Seek( int i, int w ) { return m_p->Seek( i, w ); }
	int Tell() const { return m_p->Tell(); }
	int Read( CStdString &s, int n ) { return m_p->Read( s, n ); }
	int Read( void *p, size_t b, int n ) { return m_p->Read( p, b, n ); }
	int Write( const void *p, size_t n ) { return m_p->Write( p, n ); }
	int Write( const CStdString &s ) { return m_p->Write( s ); }
	int Write( const void *p, size_t b, int n ) { return m_p->Write( p, b, n ); }
	int Flush() { return m_p->Flush(); }
	int GetLine( CStdString &s ) { return m_p->GetLine( s ); }
	int PutLine( const CStdString &s ) { return m_p->PutLine( s ); }
	void EnableCRC32( bool b ) { m_p->EnableCRC32( b ); }
	bool GetCRC32( uint32_t *p ) { return m_p->GetCRC32( p ); }
	int GetFileSize() const { return m_p->GetFileSize(); }
	// The copy is wrapped as well, so it is as slow as the original and has its own file to
	// delete.
	RageFileBasic *Copy() const { return new SlowObj( m_p->Copy() ); }
private:
	RageFileBasic *m_p;
};

RageFileBasic *SlowMem::Open( const CStdString &sPath, int iMode, int &iError )
{
	RageFileBasic *p = RageFileDriverMem::Open( sPath, iMode, iError );
	// A failed open stays null, with iError as the memory driver set it.
	return p ? new SlowObj( p ) : nullptr;
}

TEST_F( DriverTest, TimeoutDriverGivesUpOnAHangingDriver )
{
	SlowMem *pSlow = new SlowMem;
	// Mounted as an object, since this class has no type name that Mount could look up.
	FILEMAN->Mount( pSlow, "slow", "", "/@mcint/" );
	// The time-out driver's root is a path in the mounted tree: a request for /@mc/card.txt ends
	// at /@mcint/card.txt.
	ASSERT_TRUE( FILEMAN->Mount( "timeout", "/@mcint/", "/@mc/" ) );
	{
		RageFile f;
		ASSERT_TRUE( f.Open( "/@mc/card.txt", RageFile::WRITE ) );
		f.Write( "on the card" );
	}
	EXPECT_EQ( FILEMAN->GetFileSizeInBytes( "/@mc/card.txt" ), 11 );
	std::vector<CStdString> as;
	GetDirListing( "/@mc/*", as );
	EXPECT_EQ( as, std::vector<CStdString> { "card.txt" } );

	// Set after the write and the listing above, which therefore ran undelayed. From here a read
	// takes 2 seconds against a time-out of 0.1.
	SlowMem::s_fDelay = 2;
	RageFileDriverTimeout::SetTimeout( 0.1f );
	RageFile f;
	ASSERT_TRUE( f.Open( "/@mc/card.txt" ) );
	RageTimer start;
	char buf[4];
	EXPECT_EQ( f.Read( buf, 4 ), -1 );
	// The limit lies between the time-out and the 2 second delay, so a call that waited for the
	// read would fail here.
	EXPECT_LT( start.Ago(), 0.5f );
	EXPECT_EQ( f.GetError(), "Operation timed out" );

	// Without a time-out the call waits for the late one and then runs.
	RageFileDriverTimeout::SetTimeout( -1 );
	SlowMem::s_fDelay = 0;
	// The late read may have moved the position by up to 4 bytes; without this seek the next read
	// could return fewer than 11.
	f.Seek( 0 );
	CStdString s;
	EXPECT_EQ( f.Read( s, -1 ), 11 );
	EXPECT_EQ( s, "on the card" );
	f.Close();

	// Mounting over a mount point where nothing is fails.
	EXPECT_FALSE( FILEMAN->Mount( "timeout", "/@nothing/", "/@t/" ) );
	// The time-out driver goes first, because it works through the slow one's mount. The empty
	// root and mount point match whatever the type was mounted with.
	FILEMAN->Unmount( "timeout", "", "" );
	FILEMAN->Unmount( "slow", "", "" );
}
}
