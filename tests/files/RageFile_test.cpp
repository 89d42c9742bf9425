// The file handle, the buffered object base and the binary readers, over a
// folder on disk and over memory.
#include "core/global.h"
#include "files/RageFile.h"
#include "files/RageFileDriverMem.h"
#include "files/RageFileManager.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Lines come back without their ends, whichever ends they had.
TEST( RageFile, GetLineStripsLineEndsThenReportsTheEnd )
{
	struct Case { const char *szText; std::vector<CStdString> asLines; } cases[] = {
		{ "l1\r\nl2\n", { "l1", "l2" } },
		{ "a\nlast without end", { "a", "last without end" } },
		{ "\n\r\n", { "", "" } },
		{ "", {} },
	};
	TestDir dir;
	for( const Case &c: cases )
	{
		dir.WriteFile( "lines.txt", c.szText );
		RageFile f;
		ASSERT_TRUE( f.Open( dir.VPath( "lines.txt" ) ) ) << f.GetError();
		std::vector<CStdString> asGot;
		CStdString sLine;
		int iRet;
		while( (iRet = f.GetLine( sLine )) > 0 )
			asGot.push_back( sLine );
		EXPECT_EQ( iRet, 0 ) << c.szText;
		EXPECT_EQ( asGot, c.asLines ) << c.szText;
		EXPECT_TRUE( f.AtEOF() );
	}
}

TEST( RageFile, WritesReachTheDiskAndPutLineEndsWithCRLF )
{
	TestDir dir;
	{
		RageFile f;
		ASSERT_TRUE( f.Open( dir.VPath( "new/sub/out.txt" ), RageFile::WRITE ) ) << f.GetError();
		EXPECT_EQ( f.PutLine( "x" ), 3 );
		EXPECT_EQ( f.Write( "yz" ), 2 );
	}
	EXPECT_EQ( dir.ReadFile( "new/sub/out.txt" ), "x\r\nyz" );
}

TEST( RageFile, ReadsSeeksAndCopies )
{
	TestDir dir;
	dir.WriteFile( "d.bin", "0123456789" );
	RageFile f;
	ASSERT_TRUE( f.Open( dir.VPath( "d.bin" ) ) );
	EXPECT_EQ( f.GetFileSize(), 10 );

	char buf[12];
	EXPECT_EQ( f.Read( buf, 3 ), 3 );
	EXPECT_EQ( CStdString( buf, 3 ), "012" );
	EXPECT_EQ( f.Seek( 2, SEEK_CUR ), 5 );
	EXPECT_EQ( f.Tell(), 5 );
	EXPECT_EQ( f.Seek( -2, SEEK_END ), 8 );
	CStdString sRest;
	EXPECT_EQ( f.Read( sRest, -1 ), 2 );
	EXPECT_EQ( sRest, "89" );
	EXPECT_EQ( f.Read( buf, 1 ), 0 );
	EXPECT_TRUE( f.AtEOF() );

	// Items: only whole ones count.
	f.Seek( 0 );
	EXPECT_EQ( f.Read( buf, 4, 3 ), 2 );

	// A copy starts where the original is and moves on its own.
	f.Seek( 4 );
	std::unique_ptr<RageFileBasic> pCopy( f.Copy() );
	ASSERT_TRUE( pCopy != nullptr );
	EXPECT_EQ( pCopy->Read( buf, 2 ), 2 );
	EXPECT_EQ( CStdString( buf, 2 ), "45" );
	EXPECT_EQ( f.Tell(), 4 );
}

// A whole read gives the file to its end at any size, from where the
// handle is, as the file is when read; once at the end it stays there, even
// if the file grows.
TEST( RageFile, WholeReadsReachTheEndAndStayThere )
{
	TestDir dir;
	for( size_t iSize: { 0, 1, 4095, 4096, 4097, 70000 } )
	{
		std::string sBytes;
		for( size_t i = 0; i < iSize; ++i )
			sBytes += (char) ('a' + i % 26);
		dir.WriteFile( "w.bin", sBytes );
		for( int iSkip: { 0, 3 } )
		{
			RageFile f;
			ASSERT_TRUE( f.Open( dir.VPath( "w.bin" ) ) );
			char buf[3];
			const int iSkipped = iSkip ? f.Read( buf, iSkip ) : 0;
			CStdString sGot;
			EXPECT_EQ( f.Read( sGot, -1 ), (int) iSize - iSkipped ) << iSize;
			EXPECT_EQ( sGot, sBytes.substr( iSkipped ) ) << iSize;
			EXPECT_TRUE( f.AtEOF() ) << iSize;
			FILE *fp = fopen( dir.HostPath( "w.bin" ).c_str(), "ab" );
			fputs( "more", fp );
			fclose( fp );
			EXPECT_EQ( f.Read( sGot, -1 ), 0 ) << iSize;
			EXPECT_TRUE( sGot.empty() );
			dir.WriteFile( "w.bin", sBytes );
		}
		// Grown or cut short after it was opened: read as it is now.
		for( const std::string &sNow: { sBytes + "grown", sBytes.substr( 0, iSize / 2 ) } )
		{
			RageFile f;
			ASSERT_TRUE( f.Open( dir.VPath( "w.bin" ) ) );
			FILE *fp = fopen( dir.HostPath( "w.bin" ).c_str(), "wb" );
			fwrite( sNow.data(), 1, sNow.size(), fp );
			fclose( fp );
			CStdString sGot;
			EXPECT_EQ( f.Read( sGot, -1 ), (int) sNow.size() ) << iSize;
			EXPECT_EQ( sGot, sNow ) << iSize;
			dir.WriteFile( "w.bin", sBytes );
		}
	}
}

TEST( RageFile, FailuresLeaveTheSystemErrorText )
{
	TestDir dir;
	RageFile f;
	EXPECT_FALSE( f.Open( dir.VPath( "missing.txt" ) ) );
	EXPECT_EQ( f.GetError(), "No such file or directory" );
	// No driver serves the path at all.
	EXPECT_FALSE( f.Open( "/nowhere-mounted/x.txt" ) );
	EXPECT_FALSE( f.GetError().empty() );
	// Reading a closed handle fails instead of crashing.
	char c;
	EXPECT_EQ( f.Read( &c, 1 ), -1 );
	f.Close();
	f.Close();
}

TEST( RageFile, BinaryReadersTrackTheFirstError )
{
	RageFileDriverMem mem;
	int iErr;
	{
		std::unique_ptr<RageFileBasic> w( mem.Open( "/b", RageFile::WRITE, iErr ) );
		const unsigned char bytes[] = { 0x01, 0x00, 0x00, 0x80, 0x34, 0x12, 0xAB };
		w->Write( bytes, sizeof(bytes) );
	}
	std::unique_ptr<RageFileBasic> f( mem.Open( "/b", RageFile::READ, iErr ) );
	CStdString sError;
	EXPECT_EQ( ReadLE32( *f, sError ), 0x80000001u );
	EXPECT_EQ( ReadLE16( *f, sError ), 0x1234 );
	EXPECT_EQ( ReadByte( *f, sError ), 0xAB );
	EXPECT_EQ( sError, "" );
	EXPECT_EQ( ReadLE16( *f, sError ), 0 );
	EXPECT_EQ( sError, "Unexpected end of file" );

	// Once set, the text stays and reads do nothing.
	f->Seek( 0 );
	EXPECT_EQ( ReadByte( *f, sError ), 0 );
	EXPECT_EQ( f->Tell(), 0 );

	TestDir dir;
	dir.WriteFile( "two", "ab" );
	RageFile two;
	ASSERT_TRUE( two.Open( dir.VPath( "two" ) ) );
	char buf[4];
	CStdString sShort;
	ReadExact( two, buf, 4, sShort );
	EXPECT_EQ( sShort, "Unexpected end of file" );
}

TEST( RageFile, ReadsAndWritesMixOnOneHandle )
{
	TestDir dir;
	dir.WriteFile( "rw", "abcdef" );
	RageFile f;
	// Open for write empties the file; read back what was written.
	ASSERT_TRUE( f.Open( dir.VPath( "rw" ), RageFile::READ | RageFile::WRITE ) );
	f.Write( "hello" );
	f.Seek( 1 );
	char buf[3];
	ASSERT_EQ( f.Read( buf, 3 ), 3 );
	EXPECT_EQ( CStdString( buf, 3 ), "ell" );
	f.Write( "P" );
	f.Close();
	EXPECT_EQ( dir.ReadFile( "rw" ), "hellP" );
}
}
