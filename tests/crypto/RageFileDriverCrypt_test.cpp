// Encrypted files written by the developer tool and read back through the
// "patch" and "crypt" drivers: contents, sizes, seeking and damaged files.
#include "core/global.h"
#include "files/RageFileDriver.h"
#include "crypto/RageFileDriverCrypt.h"
#include "core/RandomGenerator.h"
#include "CryptTest.h"

#include <cerrno>

namespace
{
// Test data that is the same on every run. i * 7 alone repeats every 256 bytes; the i / 251 term
// shifts later stretches, so byte 0 is 0 but byte 256 is 1793 mod 256 = 1, and data read from the
// wrong offset shows up.
std::string Bytes( size_t iSize )
{
	std::string s( iSize, '\0' );
	for( size_t i = 0; i < iSize; ++i )
		s[i] = (char) (i * 7 + i / 251);
	return s;
}

class CryptDriverTest: public CryptTest
{
protected:
	void SetUp() override
	{
		CryptTest::SetUp();
		// Files in the host folder "enc" appear decrypted under "/Patch", while m_Dir still reads
		// and writes their raw bytes.
		FILEMAN->Mount( "patch", m_Dir.HostPath( "enc" ), "/Patch" );
	}
	// Encrypts with the tool; extra arguments choose the passphrase.
	void Pack( const std::string &sName, const std::string &sPlain, const std::string &sOpts = "" )
	{
		m_Dir.WriteFile( "plain", sPlain );
		int iRet;
		const std::string sOut = RunCoreTool( "cryptpack " + sOpts + " " + ShellQuote( m_Dir.HostPath( "plain" ) ) + " " +
			ShellQuote( m_Dir.HostPath( "enc/" + sName ) ), &iRet, true );
		// ASSERT returns only from Pack, not from the test that called it; a failed pack is
		// recorded and the test carries on.
		ASSERT_EQ( iRet, 0 ) << sOut;
		// The tool wrote the file from another process, so a cached listing might not show it yet.
		FILEMAN->FlushDirCache();
	}
};
}

TEST_F( CryptDriverTest, ReadsBackEverySize )
{
	for( size_t iSize: { 0, 15, 16, 17, 100000 } )
	{
		const std::string sPlain = Bytes( iSize ), sName = ssprintf( "f%u", (unsigned) iSize );
		Pack( sName, sPlain );
		const std::string sRaw = m_Dir.ReadFile( "enc/" + sName );
		// A 38-byte header, then the data rounded up to whole 16-byte blocks: 17 bytes take 32, 70
		// in all, and an empty file is the header alone.
		EXPECT_EQ( sRaw.size(), 38 + (iSize + 15) / 16 * 16 ) << iSize;
		// Shorter data has no whole block to look for, and searching for the empty string would
		// match at 0 and fail the check.
		if( iSize >= 16 )
		{
			EXPECT_EQ( sRaw.find( sPlain.substr( 0, 16 ) ), std::string::npos ); // not stored in the clear
		}
		EXPECT_EQ( Contents( "/Patch/" + sName ), sPlain ) << iSize;
		// Both size queries give the plain length, 17 and not 32 or 70, so the padding never
		// reaches a reader.
		EXPECT_EQ( FILEMAN->GetFileSizeInBytes( "/Patch/" + sName ), (int) iSize );
		RageFile f;
		ASSERT_TRUE( f.Open( "/Patch/" + sName ) );
		EXPECT_EQ( f.GetFileSize(), (int) iSize );
	}
	// The same data encrypts differently each time (a fresh subkey).
	Pack( "again", Bytes( 100000 ) );
	EXPECT_NE( m_Dir.ReadFile( "enc/again" ), m_Dir.ReadFile( "enc/f100000" ) );
}

TEST_F( CryptDriverTest, SeeksAnywhere )
{
	const std::string sPlain = Bytes( 100000 );
	Pack( "f", sPlain );
	RageFile f;
	ASSERT_TRUE( f.Open( "/Patch/f" ) );
	RandomGenerator rnd( 5 );
	for( int i = 0; i < 200; ++i )
	{
		// Positions run to a few bytes past the end, to try the clamping in Seek; lengths stay at
		// 39 or less to fit buf.
		const int iPos = (int) (rnd() * 100010), iLen = (int) (rnd() * 40);
		ASSERT_EQ( f.Seek( iPos ), std::min( iPos, 100000 ) );
		char buf[40];
		const int iGot = f.Read( buf, iLen );
		// A failed read counts as no bytes, as a negative length would turn into a huge one. The
		// position is clamped because substr throws beyond the end; at 99990 a request for 20 must
		// give 10.
		ASSERT_EQ( std::string( buf, std::max( iGot, 0 ) ), sPlain.substr( std::min( iPos, 100000 ), iLen ) ) << iPos << " " << iLen;
	}
	// From the end, and a copy of the handle keeps its own position.
	ASSERT_EQ( f.Seek( -17, SEEK_END ), 100000 - 17 );
	std::unique_ptr<RageFileBasic> pCopy( f.Copy() );
	CStdString sTail;
	// -1 reads to the end. The copy begins where the original stands, 17 bytes before it, and its
	// reading must not move the original.
	EXPECT_EQ( pCopy->Read( sTail, -1 ), 17 );
	EXPECT_EQ( sTail, sPlain.substr( 100000 - 17 ) );
	EXPECT_EQ( f.Tell(), 100000 - 17 );
}

TEST_F( CryptDriverTest, DamagedOrForeignFilesDoNotOpen )
{
	Pack( "good", Bytes( 100 ) );
	const std::string sGood = m_Dir.ReadFile( "enc/good" );
	struct Case { const char *m_szName; std::string m_sBytes; };
	std::string sVerify = sGood, sMagic = sGood;
	sVerify[30] ^= 1; // inside the verify block
	sMagic[0] = 'P';
	// The good file is 38 + 112 = 150 bytes. "truncated" loses its last block, leaving 134, and
	// "header" stops within the header itself.
	const Case aCases[] = {
		{ "verify", sVerify },
		{ "magic", sMagic },
		{ "truncated", sGood.substr( 0, sGood.size() - 16 ) },
		{ "header", sGood.substr( 0, 20 ) },
		{ "plain", "just a plain text file, not encrypted at all" },
	};
	for( const Case &c: aCases )
	{
		m_Dir.WriteFile( std::string( "enc/" ) + c.m_szName, c.m_sBytes );
		RageFile f;
		EXPECT_FALSE( f.Open( std::string( "/Patch/" ) + c.m_szName ) ) << c.m_szName;
		EXPECT_FALSE( f.GetError().empty() ) << c.m_szName;
		// The log names the path as the driver sees it, without the "/Patch" mount point.
		EXPECT_TRUE( LogHas( ssprintf( "Can't open encrypted file \"/%s\"", c.m_szName ) ) ) << c.m_szName;
	}
	EXPECT_TRUE( LogHas( "wrong passphrase or damaged header" ) );

	// Read-only.
	RageFileDriver *pDriver = FILEMAN->GetFileDriver( "/Patch" );
	ASSERT_NE( pDriver, nullptr );
	int iError = 0;
	EXPECT_EQ( pDriver->Open( "/good", RageFile::WRITE, iError ), nullptr );
	EXPECT_EQ( iError, EROFS );
	// Gives back the driver taken with GetFileDriver above.
	FILEMAN->ReleaseFileDriver( pDriver );
}

TEST_F( CryptDriverTest, EachTypeHasItsOwnPassphrasePreference )
{
	// Both drivers read the same host folder, so the passphrase is what decides which mount can
	// read a file.
	FILEMAN->Mount( "crypt", m_Dir.HostPath( "enc" ), "/Packages" );
	Pack( "p", "patch bytes", "--type patch" );
	Pack( "c", "package bytes", "--type crypt" );
	EXPECT_EQ( Contents( "/Patch/p" ), "patch bytes" );
	EXPECT_EQ( Contents( "/Packages/c" ), "package bytes" );
	EXPECT_NE( Contents( "/Patch/c" ), "package bytes" );
	EXPECT_NE( Contents( "/Packages/p" ), "patch bytes" );

	// A machine given its own passphrase reads files made with it.
	Pack( "own", "own bytes", "--passphrase 'machine secret'" );
	EXPECT_NE( Contents( "/Patch/own" ), "own bytes" );
	IPreference::GetPreferenceByName( "PatchPassphrase" )->FromString( "machine secret" );
	// The mount was made before the preference changed and is not renewed, so the passphrase has
	// to be looked up when a file is opened.
	EXPECT_EQ( Contents( "/Patch/own" ), "own bytes" );
	// Restores the default so that later tests in this process don't read with the changed
	// passphrase.
	IPreference::GetPreferenceByName( "PatchPassphrase" )->LoadDefault();
}
