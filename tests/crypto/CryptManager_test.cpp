// Signing and verification of files: the machine's key pair, alternate keys,
// damaged and oversized signatures, the preference guard, and signatures
// exchanged with openssl as an independent peer.
#include "core/global.h"
#include "crypto/CryptManager.h"
#include "CryptTest.h"

#include <sys/stat.h>

namespace
{
class CryptManagerTest: public CryptTest
{
protected:
	void SetUp() override
	{
		// The base fixture mounts the folder at "/" and turns signing on. No CryptManager is made
		// here, because constructing one can write a key pair and several tests depend on when
		// that happens.
		CryptTest::SetUp();
		m_Dir.WriteFile( "f", "some profile data\n" );
	}
	// Runs a shell command in the test folder.
	bool Shell( const std::string &sCmd ) const
	{
		// Only the exit status counts, as the output is thrown away. sCmd is pasted in unquoted so
		// that it may carry arguments, and the cd lets it name files relative to the test folder.
		return system( ("cd " + ShellQuote( m_Dir.HostPath() ) + " && " + sCmd + " >/dev/null 2>&1").c_str() ) == 0;
	}
	bool HaveOpenSSL() const { return Shell( "openssl version" ); }

	// Verify on the file through the file system.
	bool VerifyWithKey( const std::string &sSig, const std::string &sKeyFile, CStdString &sError ) const
	{
		// Each call opens the file anew, so the check starts at its first byte whatever ran
		// before. EXPECT is used because ASSERT can't return from a function that yields a value.
		RageFile f;
		EXPECT_TRUE( f.Open( "f" ) );
		return CryptManager::Verify( f, sSig, m_Dir.ReadFile( sKeyFile ), sError );
	}
};
}

TEST_F( CryptManagerTest, SignsWithGeneratedPairAndRejectsTampering )
{
	CryptManager cm;
	// Constructing the manager is enough to create both halves of the pair.
	ASSERT_TRUE( m_Dir.Exists( "Data/private.rsa" ) && m_Dir.Exists( "Data/public.rsa" ) );
	struct stat st;
	ASSERT_EQ( stat( m_Dir.HostPath( "Data/private.rsa" ).c_str(), &st ), 0 );
	// The mask drops the file type bits of st_mode, leaving the permissions: read and write for
	// the owner, nothing for others.
	EXPECT_EQ( st.st_mode & 0777, 0600u );

	ASSERT_TRUE( CryptManager::SignFileToFile( "f" ) );
	// An RSA signature is as long as the modulus: 128 bytes for a 1024-bit key.
	EXPECT_EQ( m_Dir.ReadFile( "f.sig" ).size(), 128u );
	EXPECT_TRUE( CryptManager::VerifyFileWithFile( "f", "f.sig" ) );

	CStdString sError;
	EXPECT_TRUE( VerifyWithKey( m_Dir.ReadFile( "f.sig" ), "Data/public.rsa", sError ) ) << sError;

	// A flipped byte of the file, then of the signature.
	const std::string sData = m_Dir.ReadFile( "f" ), sSig = m_Dir.ReadFile( "f.sig" );
	m_Dir.WriteFile( "f", "Some profile data\n" );
	EXPECT_FALSE( CryptManager::VerifyFileWithFile( "f", "f.sig" ) );
	EXPECT_FALSE( VerifyWithKey( sSig, "Data/public.rsa", sError ) );
	EXPECT_EQ( sError, "Signature mismatch" );
	// The original contents go back first, so that the next failure can only come from the changed
	// signature.
	m_Dir.WriteFile( "f", sData );
	std::string sBadSig = sSig;
	// Flips one bit and keeps the length at 128, so the refusal comes from the comparison and not
	// from the length check.
	sBadSig[60] ^= 1;
	EXPECT_FALSE( VerifyWithKey( sBadSig, "Data/public.rsa", sError ) );
	EXPECT_EQ( sError, "Signature mismatch" );
}

TEST_F( CryptManagerTest, WrongLengthAndOversizedSignaturesAreRefused )
{
	CryptManager cm;
	ASSERT_TRUE( CryptManager::SignFileToFile( "f" ) );
	const std::string sSig = m_Dir.ReadFile( "f.sig" );

	CStdString sError;
	EXPECT_FALSE( VerifyWithKey( sSig.substr( 0, 127 ), "Data/public.rsa", sError ) );
	EXPECT_EQ( sError, "Invalid signature length: got 127, expected 128" );
	EXPECT_FALSE( VerifyWithKey( sSig + "x", "Data/public.rsa", sError ) );
	EXPECT_EQ( sError, "Invalid signature length: got 129, expected 128" );
	EXPECT_FALSE( VerifyWithKey( sSig, "f", sError ) ); // not a key
	EXPECT_FALSE( sError.empty() );

	// Over 1024 bytes the signature file is not even read.
	for( size_t iSize: { (size_t) 1025, (size_t) 1024 * 1024 } )
	{
		// The file starts with a valid signature and is padded with zeros, 897 of them for the
		// 1025-byte case, so its opening bytes give no reason to refuse it.
		m_Dir.WriteFile( "big.sig", sSig + std::string( iSize - sSig.size(), '\0' ) );
		EXPECT_FALSE( CryptManager::VerifyFileWithFile( "f", "big.sig" ) ) << iSize;
		EXPECT_TRUE( LogHas( ssprintf( "Signature \"big.sig\" is %u bytes", (unsigned) iSize ) ) ) << iSize;
	}
	EXPECT_FALSE( CryptManager::VerifyFileWithFile( "f", "missing.sig" ) );
}

TEST_F( CryptManagerTest, AlternateKeysAreTriedAfterTheMachineKey )
{
	// Signed under a pair that is then moved to the alternate keys.
	{
		// The inner scope ends this manager before its keys are moved; the signature stays on disk
		// for the second manager to check.
		CryptManager cm;
		ASSERT_TRUE( CryptManager::SignFileToFile( "f" ) );
	}
	m_Dir.WriteFile( "Data/keys/alt.rsa", m_Dir.ReadFile( "Data/public.rsa" ) );
	m_Dir.WriteFile( "Data/keys/other.txt", "not a key" );
	ASSERT_EQ( remove( m_Dir.HostPath( "Data/public.rsa" ).c_str() ), 0 );
	ASSERT_EQ( remove( m_Dir.HostPath( "Data/private.rsa" ).c_str() ), 0 );
	// The keys were removed through host paths, behind the file manager's back. Without the flush
	// the next CryptManager could still find them in a cached listing and not make a new pair.
	FILEMAN->FlushDirCache();
	CryptManager cm; // a new machine pair

	EXPECT_TRUE( CryptManager::VerifyFileWithFile( "f", "f.sig" ) );
	EXPECT_TRUE( LogHas( "Trying alternate key \"Data/keys/alt.rsa\" ..." ) );
	EXPECT_FALSE( LogHas( "other.txt" ) );
	EXPECT_TRUE( CryptManager::VerifyFileWithFile( "f", "f.sig", "Data/keys/alt.rsa" ) );
	// Naming a key file rules out the alternates: the new machine key doesn't match, and alt.rsa,
	// which would, is not consulted.
	EXPECT_FALSE( CryptManager::VerifyFileWithFile( "f", "f.sig", "Data/public.rsa" ) );
}

TEST_F( CryptManagerTest, MissingHalvesOfTheKeyPair )
{
	{
		CryptManager cm;
		ASSERT_TRUE( CryptManager::SignFileToFile( "f" ) );
	}
	// The public half comes back from the private one: old signatures hold.
	ASSERT_EQ( remove( m_Dir.HostPath( "Data/public.rsa" ).c_str() ), 0 );
	FILEMAN->FlushDirCache();
	// Had the constructor made a whole new pair here, f.sig would no longer verify; the next check
	// shows that the private key was kept.
	CryptManager cm;
	EXPECT_TRUE( CryptManager::VerifyFileWithFile( "f", "f.sig" ) );

	// With no private key signing makes a fresh pair instead of failing.
	ASSERT_EQ( remove( m_Dir.HostPath( "Data/private.rsa" ).c_str() ), 0 );
	FILEMAN->FlushDirCache();
	// The second argument names the signature file, so f.sig stays as the old key left it for the
	// comparison below.
	EXPECT_TRUE( CryptManager::SignFileToFile( "f", "g.sig" ) );
	EXPECT_TRUE( CryptManager::VerifyFileWithFile( "f", "g.sig" ) );
	// The old public key was replaced along with the private one and no alternate holds a copy, so
	// nothing can verify f.sig any more.
	EXPECT_FALSE( CryptManager::VerifyFileWithFile( "f", "f.sig" ) );

	EXPECT_FALSE( CryptManager::SignFileToFile( "missing" ) );
	EXPECT_TRUE( LogHas( "SignFileToFile: \"missing\" doesn't exist" ) );
	// A private key that is present but unreadable is treated differently from an absent one:
	// signing fails and no new pair is made in its place.
	m_Dir.WriteFile( "Data/private.rsa", "garbage" );
	EXPECT_FALSE( CryptManager::SignFileToFile( "f" ) );
	EXPECT_TRUE( LogHas( "SignFileToFile failed: " ) );
}

TEST_F( CryptManagerTest, SignatureChecksNeedThePreference )
{
	PREFSMAN->m_bSignProfileData.Set( false );
	// The death checks run the call in a child process, so the test itself goes on after the
	// assertion ends that child.
	EXPECT_DEATH( CryptManager::SignFileToFile( "f" ), "Assertion 'PREFSMAN->m_bSignProfileData' failed" );
	EXPECT_DEATH( CryptManager::VerifyFileWithFile( "f", "f.sig" ), "Assertion 'PREFSMAN->m_bSignProfileData' failed" );
	// Nor is a key pair made for it.
	CryptManager cm;
	EXPECT_FALSE( m_Dir.Exists( "Data/private.rsa" ) );
}

TEST_F( CryptManagerTest, CoreToolSignAndVerify )
{
	const std::string sRoot = "--root " + ShellQuote( m_Dir.HostPath() ) + " ";
	// The tool runs as its own process and doesn't see the preference set by the fixture, so it is
	// passed on the command line.
	const std::string sOn = sRoot + "--args '--SignProfileData=1' ";
	int iRet;
	RunCoreTool( "sign " + sOn + "f", &iRet );
	EXPECT_EQ( iRet, 0 );
	EXPECT_EQ( m_Dir.ReadFile( "f.sig" ).size(), 128u );
	EXPECT_EQ( RunCoreTool( "verify " + sOn + "f" ), "true\n" );

	m_Dir.WriteFile( "f", "some profile dat4\n" );
	EXPECT_EQ( RunCoreTool( "verify " + sOn + "f", &iRet ), "false\n" );
	// The verdict comes out twice, as text and as the exit status, so that scripts can use either.
	EXPECT_EQ( iRet, 1 );
	m_Dir.WriteFile( "big.sig", std::string( 1025, 'x' ) );
	EXPECT_EQ( RunCoreTool( "verify " + sOn + "f big.sig" ), "false\n" );

	// Off, as it is by default.
	for( const char *szCmd : { "sign ", "verify " } )
	{
		const std::string sOut = RunCoreTool( szCmd + sRoot + "f", &iRet, true );
		EXPECT_EQ( iRet, 1 ) << szCmd;
		EXPECT_NE( sOut.find( "signing is off: set the preference \"SignProfileData\"" ), std::string::npos ) << sOut;
	}
}

TEST_F( CryptManagerTest, OpenSSLSignaturesVerifyHere )
{
	if( !HaveOpenSSL() )
		GTEST_SKIP() << "no openssl command";
	// 1024 bits give the 128-byte signatures that the length check at the end expects.
	ASSERT_TRUE( Shell( "openssl genrsa -out k.pem 1024" ) );
	ASSERT_TRUE( Shell( "openssl rsa -in k.pem -pubout -outform DER -out k.der" ) );
	ASSERT_TRUE( Shell( "openssl dgst -sha1 -sign k.pem -out f.sig f" ) );

	CStdString sError;
	// No CryptManager is constructed in this test: Verify is static and takes the key's bytes, so
	// the machine pair plays no part.
	EXPECT_TRUE( VerifyWithKey( m_Dir.ReadFile( "f.sig" ), "k.der", sError ) ) << sError;
	EXPECT_TRUE( CryptManager::VerifyFileWithFile( "f", "f.sig", "k.der" ) );
	EXPECT_FALSE( VerifyWithKey( m_Dir.ReadFile( "f.sig" ).substr( 0, 127 ), "k.der", sError ) );
	EXPECT_EQ( sError, "Invalid signature length: got 127, expected 128" );
}

TEST_F( CryptManagerTest, OwnSignaturesVerifyWithOpenSSL )
{
	if( !HaveOpenSSL() )
		GTEST_SKIP() << "no openssl command";
	CryptManager cm;
	ASSERT_TRUE( CryptManager::SignFileToFile( "f" ) );
	// Converted to PEM for the dgst command. The conversion is a check as well, since it fails
	// unless public.rsa is a DER public key that openssl can parse.
	ASSERT_TRUE( Shell( "openssl pkey -pubin -inform DER -in Data/public.rsa -out pub.pem" ) );
	EXPECT_TRUE( Shell( "openssl dgst -sha1 -verify pub.pem -signature f.sig f" ) );
	m_Dir.WriteFile( "f", "tampered" );
	// Shell returns false for any failure, but the same command has just succeeded, so what makes
	// it fail now is the changed file.
	EXPECT_FALSE( Shell( "openssl dgst -sha1 -verify pub.pem -signature f.sig f" ) );
	// openssl reads the private key as well.
	EXPECT_TRUE( Shell( "openssl pkey -inform DER -in Data/private.rsa -noout" ) );
}
