#include "online/PackageDownload.h"
#include "NetTestSupport.h"
#include "files/RageFileManager.h"
#include <gtest/gtest.h>
#include "files/RageFile.h"
#include <unistd.h>

namespace
{
// The content expected for Big.ZIP. Without i / 251 the bytes would repeat every 256, and a lost
// or swapped block could go unseen; with it byte 251 is (1757 + 1) & 0xFF = 222.
std::string Big()
{
	std::string s( 3 * 1024 * 1024, '\0' );
	for( size_t i = 0; i < s.size(); ++i )
		s[i] = char( (i * 7 + i / 251) & 0xFF );
	return s;
}
}

class PackageDownloadTest: public ::testing::Test
{
protected:
	static void SetUpTestSuite() { s_pHttp = new HttpFixture; }
	static void TearDownTestSuite() { delete s_pHttp; }
	static HttpFixture *s_pHttp;

	PackageDownloadTest()
	{
		m_Dir.WriteFile( "Packages/dummy.txt", "" );
		PackageDownload::SetPackCheckFn( []( const CStdString &sPath, CStdString &sError ) {
			// Stands for the user packs' check: a pack may not bring keys.
			RageFile f;
			CStdString sBytes;
			if( f.Open( sPath ) )
				f.Read( sBytes );
			// A zip keeps its entry names as plain bytes, so searching the raw file finds them
			// without unpacking.
			if( sBytes.find( "data/keys/" ) == std::string::npos )
				return true;
			sError = "it holds data/keys/";
			return false;
		} );
	}
	// The check is set for the class, not for one download, so it would otherwise reach later
	// tests.
	~PackageDownloadTest() { PackageDownload::SetPackCheckFn( nullptr ); }

	// Fetches and updates until the transfer ends; the final status.
	std::string Get( PackageDownload &d, const std::string &sUrl )
	{
		// A refused address never starts a transfer; the status already holds the reason.
		if( !d.Fetch( sUrl ) )
			return d.GetStatus();
		// The download's own 30-second idle limit ends a stuck transfer.
		while( d.IsDownloading() )
		{
			d.Update();
			usleep( 200 );
		}
		return d.GetStatus();
	}
	// Files left in Packages/ besides the dummy.
	std::vector<CStdString> Left()
	{
		std::vector<CStdString> as;
		FILEMAN->FlushDirCache();
		FILEMAN->GetDirListing( m_Dir.VPath( "Packages/*" ), as, false, false );
		as.erase( std::remove( as.begin(), as.end(), CStdString( "dummy.txt" ) ), as.end() );
		return as;
	}

	// Built in this order and destroyed in reverse, so the file manager outlasts the folder and
	// the log capture.
	ScopedFileManager m_Files;
	TestDir m_Dir;
	LogCapture m_Log;
};
HttpFixture *PackageDownloadTest::s_pHttp = nullptr;

TEST_F( PackageDownloadTest, SavesWithAndWithoutLength )
{
	ASSERT_GT( s_pHttp->Port(), 0 );
	for( const char *szPath: { "/Big.ZIP", "/nolen/Big.ZIP" } )
	{
		PackageDownload d( m_Dir.VPath( "Packages/" ) );
		EXPECT_EQ( "Done;3145728B", Get( d, s_pHttp->Url( szPath ) ) ) << szPath;
		// Compared inside EXPECT_TRUE so that a mismatch does not print 3 MiB.
		EXPECT_TRUE( m_Dir.ReadFile( "Packages/Big.ZIP" ) == Big() ) << szPath;
		EXPECT_EQ( std::vector<CStdString>{ "Big.ZIP" }, Left() );
		EXPECT_EQ( "File Already Exists", Get( d, s_pHttp->Url( szPath ) ) );
		// Both addresses end in the same file name, so the second round would otherwise stop at
		// "File Already Exists".
		FILEMAN->Remove( m_Dir.VPath( "Packages/Big.ZIP" ) );
	}
	PackageDownload d( m_Dir.VPath( "Packages/" ) );
	EXPECT_EQ( "Done;", Get( d, s_pHttp->Url( "/pack/Pack.zip" ) ).substr( 0, 5 ) );
	EXPECT_TRUE( m_Dir.Exists( "Packages/Pack.zip" ) );
}

TEST_F( PackageDownloadTest, FailuresLeaveNoFile )
{
	// A status with a code has the number and the text run together, as in "404Not Found".
	struct { const char *szPath, *szStatus; } cases[] = {
		{ "/missing.zip", "404Not Found" },
		{ "/short/Big.ZIP", "Failed." },
		{ "/over/Big.ZIP", "Failed." },
		{ "/keys/Keys.zip", "Failed." },
		{ "/bad.zip", "-100Malformed response." },
	};
	for( const auto &c: cases )
	{
		PackageDownload d( m_Dir.VPath( "Packages/" ) );
		EXPECT_EQ( c.szStatus, Get( d, s_pHttp->Url( c.szPath ) ) ) << c.szPath;
		EXPECT_TRUE( Left().empty() ) << c.szPath;
	}
	// "Failed." does not say why; the pack check's reason goes to the log.
	EXPECT_TRUE( m_Log.Has( "data/keys/" ) );
}

TEST_F( PackageDownloadTest, InvalidAddresses )
{
	std::string sPort = std::to_string( s_pHttp->Port() );
	// The last address writes its ".." as %2e%2e, so it must be refused in escaped form too.
	for( std::string sUrl: { "http://127.0.0.1:" + sPort + "/..\\x.zip", std::string( "ftp://127.0.0.1/a.zip" ),
		std::string( "http://127.0.0.1:0/a.zip" ), std::string( "http://127.0.0.1:70000/a.zip" ),
		std::string( "127.0.0.1/a.zip" ), "http://127.0.0.1:" + sPort + "/a/%2e%2e/x;rm.zip" } )
	{
		PackageDownload d( m_Dir.VPath( "Packages/" ) );
		EXPECT_EQ( "Invalid URL.", Get( d, sUrl ) ) << sUrl;
		EXPECT_TRUE( Left().empty() ) << sUrl;
	}
	PackageDownload d( m_Dir.VPath( "Packages/" ) );
	// Port 1 is a valid number, so this gets past the address check and fails at the connection.
	EXPECT_EQ( "Failed to connect.", Get( d, "http://127.0.0.1:1/a.zip" ) );
}

TEST_F( PackageDownloadTest, PageLinks )
{
	PackageDownload d( m_Dir.VPath( "Packages/" ) );
	EXPECT_EQ( "Done;", Get( d, s_pHttp->Url( "/dir/" ) ).substr( 0, 5 ) );
	// Entry 0 is the fixed "--Visit URL--" row; the page's own links start at 1, and both lists
	// share their indexes.
	EXPECT_EQ( (std::vector<CStdString>{ " ", s_pHttp->Url( "/dir/a.zip" ) }), d.m_asLinkAddresses );
	EXPECT_EQ( (std::vector<CStdString>{ "--Visit URL--", "Pack A" }), d.m_asLinkTitles );

	EXPECT_EQ( "Done;", Get( d, s_pHttp->Url( "/bigpage/" ) ).substr( 0, 5 ) );
	// The same object is used again: a new page replaces the old links.
	EXPECT_EQ( (std::vector<CStdString>{ " ", s_pHttp->Url( "/bigpage/one.zip" ) }), d.m_asLinkAddresses );

	EXPECT_EQ( "-100Malformed response.", Get( d, s_pHttp->Url( "/hugehead/" ) ) );
}

TEST( PackageDownloadText, QuotesAndEscapes )
{
	EXPECT_EQ( "a b", PackageDownload::StripQuotes( "  \"a b\" rest" ) );
	// A quote that is never closed runs to the end of the text.
	EXPECT_EQ( "x", PackageDownload::StripQuotes( "'x" ) );
	EXPECT_EQ( "", PackageDownload::StripQuotes( "   " ) );
	EXPECT_EQ( "/a%20b%7Bc%7D", PackageDownload::EscapePath( "a b{c}" ) );
	EXPECT_EQ( "/", PackageDownload::EscapePath( "" ) );
}
