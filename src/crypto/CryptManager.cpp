/*
 * Signs files with an RSA key pair kept on disk and checks such signatures. Signing goes from
 * SignFileToFile through EnsureKeyPair, which supplies the pair, to Sign, which hashes the open
 * file and makes the signature bytes that are then written out. Verification reads the signature
 * file once and passes its bytes to VerifyWithKeyFile for one or more public keys, each attempt
 * ending in Verify. Crypto++ reports malformed keys by exception; the functions that decode keys
 * catch it and return false.
 */
#include "core/global.h"
#include "crypto/CryptManager.h"
#include "config/PrefsManager.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "crypto/CryptHash.h"
#include "crypto/CryptRand.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/stat.h>

#include <cryptopp/filters.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

CryptManager *CRYPTMAN = nullptr;

namespace
{
const char *const PRIVATE_KEY_PATH = "Data/private.rsa";
const char *const PUBLIC_KEY_PATH = "Data/public.rsa";
const char *const ALTERNATE_KEY_MASK = "Data/keys/*.rsa";
// In bits: a signature under such a key takes 1024 / 8 = 128 bytes.
const unsigned KEY_LENGTH = 1024;
// Far above any signature of a sane key: a larger file is not read at all.
const int MAX_SIGNATURE_FILE_SIZE = 1024;

// Sign and Verify both take their scheme from this type, so padding and hash always agree.
// Changing it makes signature files already written fail to verify.
typedef CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA1> RSASignature;

// Crypto++'s view of the engine's random pool.
class PoolRNG: public CryptoPP::RandomNumberGenerator
{
public:
	// Crypto++ builds its other generator calls on GenerateBlock, so this one override is enough.
	void GenerateBlock( CryptoPP::byte *pOutput, size_t iSize ) override { CryptRand::GetRandomBytes( pOutput, iSize ); }
};

CryptoPP::StringSource KeySource( const CStdString &sKey )
{
	// The last argument pumps all bytes through at once. With no filter attached they wait in the
	// source's own queue, where the key decoders read them.
	return CryptoPP::StringSource( (const CryptoPP::byte *) sKey.data(), sKey.size(), true );
}

// Public keys encode as SubjectPublicKeyInfo, private ones as PKCS #8.
CStdString EncodeKey( const CryptoPP::ASN1Object &key )
{
	std::string s;
	CryptoPP::StringSink sink( s );
	key.DEREncode( sink );
	return s;
}

bool WriteKeyFile( const CStdString &sPath, const CStdString &sKey, bool bPrivate )
{
	// bOK carries the outcome along: each step runs only if those before it succeeded, while Close
	// runs in either case.
	RageFile f;
	bool bOK = f.Open( sPath, RageFile::WRITE );
	// The private key is for the owner's eyes only: restricted before any of
	// it is written. A file with no descriptor is not on disk.
	if( bOK && bPrivate && f.GetFD() != -1 && fchmod( f.GetFD(), 0600 ) == -1 )
	{
		if( LOG )
			LOG->Warn( "Couldn't restrict the permissions of \"%s\": %s", sPath.c_str(), strerror( errno ) );
		bOK = false;
	}
	// Flush belongs to the test because buffered bytes may fail to reach the disk only at that
	// point. A short write counts as a failure too.
	bOK = bOK && f.Write( sKey ) == (int) sKey.size() && f.Flush() == 0;
	if( !bOK && LOG )
		LOG->Warn( "Couldn't write key \"%s\": %s", sPath.c_str(), f.GetError().c_str() );
	f.Close();
	return bOK;
}

// The machine's key pair, made (or the public half derived) when missing.
// A lost public key is derived from the private one rather than a new pair
// made, which would leave every earlier signature unverifiable.
bool EnsureKeyPair()
{
	// What is on disk decides. With both files there is nothing to do; with only the private key
	// its public half is written out; without a private key a new pair goes to both paths.
	if( IsAFile( PRIVATE_KEY_PATH ) )
	{
		if( IsAFile( PUBLIC_KEY_PATH ) )
			return true;
		CStdString sPriv;
		if( !GetFileContents( PRIVATE_KEY_PATH, sPriv ) )
			return false;
		// BERDecode throws on bytes that are no valid key. The private file is left untouched
		// then, and no new pair replaces it.
		try
		{
			CryptoPP::StringSource src = KeySource( sPriv );
			CryptoPP::RSA::PrivateKey priv;
			priv.BERDecode( src );
			// Building a PublicKey from the private key copies just the modulus and the public
			// exponent.
			return WriteKeyFile( PUBLIC_KEY_PATH, EncodeKey( CryptoPP::RSA::PublicKey( priv ) ), false );
		}
		catch( const CryptoPP::Exception &e )
		{
			if( LOG )
				LOG->Warn( "Couldn't read private key \"%s\": %s", PRIVATE_KEY_PATH, e.what() );
			return false;
		}
	}
	if( LOG )
		LOG->Trace( "Generating a %u-bit RSA key pair", KEY_LENGTH );
	return CryptManager::GenerateRSAKeyToFile( KEY_LENGTH, PRIVATE_KEY_PATH, PUBLIC_KEY_PATH );
}

// The signature file's bytes; false with the reason logged.
bool ReadSignatureFile( const CStdString &sPath, CStdString &sSignature )
{
	RageFile f;
	if( !f.Open( sPath ) )
	{
		if( LOG )
			LOG->Trace( "Couldn't open signature \"%s\": %s", sPath.c_str(), f.GetError().c_str() );
		return false;
	}
	const int iSize = f.GetFileSize();
	// A file of exactly 1024 bytes passes and one of 1025 is refused. 1024 bytes would be the
	// signature of an 8192-bit key.
	if( iSize > MAX_SIGNATURE_FILE_SIZE )
	{
		if( LOG )
			LOG->Warn( "Signature \"%s\" is %i bytes, more than the %i a signature may have", sPath.c_str(), iSize, MAX_SIGNATURE_FILE_SIZE );
		return false;
	}
	// One byte more than allowed shows a file that grew since the size was read.
	if( f.Read( sSignature, MAX_SIGNATURE_FILE_SIZE + 1 ) == -1 || (int) sSignature.size() > MAX_SIGNATURE_FILE_SIZE )
	{
		if( LOG )
			LOG->Warn( "Couldn't read signature \"%s\": %s", sPath.c_str(), f.GetError().c_str() );
		return false;
	}
	return true;
}

bool VerifyWithKeyFile( const CStdString &sPath, const CStdString &sSignature, const CStdString &sKeyFile, CStdString &sError )
{
	CStdString sKey;
	if( !GetFileContents( sKeyFile, sKey ) )
	{
		sError = ssprintf( "key \"%s\" missing", sKeyFile.c_str() );
		return false;
	}
	// Opened anew for each key: Verify reads to the end of the file, so a handle shared between
	// attempts would have nothing left to hash on the second.
	RageFile f;
	if( !f.Open( sPath ) )
	{
		sError = ssprintf( "couldn't open \"%s\": %s", sPath.c_str(), f.GetError().c_str() );
		return false;
	}
	return CryptManager::Verify( f, sSignature, sKey, sError );
}
}

CryptManager::CryptManager()
{
	// The result can be ignored, since SignFileToFile calls EnsureKeyPair again. PREFSMAN has to
	// exist before this object for the pair to be made at start-up.
	if( PREFSMAN != nullptr && PREFSMAN->m_bSignProfileData )
		EnsureKeyPair();
}

CryptManager::~CryptManager()
{
}

bool CryptManager::GenerateRSAKey( unsigned iKeyLength, CStdString &sPrivKey, CStdString &sPubKey, CStdString &sError )
{
	try
	{
		PoolRNG rng;
		CryptoPP::RSA::PrivateKey priv;
		priv.GenerateRandomWithKeySize( rng, iKeyLength );
		// A Crypto++ private RSA key is an ASN1Object by two routes, its public and its private
		// side. The cast picks the PKCS #8 side; without it the conversion is ambiguous.
		sPrivKey = EncodeKey( static_cast<const CryptoPP::PKCS8PrivateKey &>( priv ) );
		sPubKey = EncodeKey( CryptoPP::RSA::PublicKey( priv ) );
		return true;
	}
	catch( const CryptoPP::Exception &e )
	{
		sError = e.what();
		return false;
	}
}

// The files are written one after the other, not as one step. If the second write fails, the
// private key stays, and for the machine's own paths EnsureKeyPair later derives the public half
// from it.
bool CryptManager::GenerateRSAKeyToFile( unsigned iKeyLength, const CStdString &sPrivFilename, const CStdString &sPubFilename )
{
	CStdString sPriv, sPub, sError;
	if( !GenerateRSAKey( iKeyLength, sPriv, sPub, sError ) )
	{
		if( LOG )
			LOG->Warn( "Couldn't generate an RSA key: %s", sError.c_str() );
		return false;
	}
	// The private key first: a public key without its partner is useless.
	return WriteKeyFile( sPrivFilename, sPriv, true ) && WriteKeyFile( sPubFilename, sPub, false );
}

bool CryptManager::SignFileToFile( const CStdString &sPath, CStdString sSignatureFile )
{
	ASSERT( PREFSMAN != nullptr );
	// A failed ASSERT ends the program, so callers must test the preference before they call.
	ASSERT( PREFSMAN->m_bSignProfileData );
	if( sSignatureFile.empty() )
		sSignatureFile = sPath + ".sig";

	if( !IsAFile( sPath ) )
	{
		if( LOG )
			LOG->Warn( "SignFileToFile: \"%s\" doesn't exist", sPath.c_str() );
		return false;
	}

	CStdString sError, sPrivKey, sSignature;
	RageFile in;
	CStdString sWriteError;
	// The chain stops at the first step that fails, and an empty sError afterwards means success.
	// A step added here must therefore put text into sError when it fails. Sign does so itself,
	// hence the empty statement in its branch.
	if( !EnsureKeyPair() || !GetFileContents( PRIVATE_KEY_PATH, sPrivKey ) )
		sError = ssprintf( "no private key in \"%s\"", PRIVATE_KEY_PATH );
	else if( !in.Open( sPath ) )
		sError = ssprintf( "couldn't open \"%s\": %s", sPath.c_str(), in.GetError().c_str() );
	else if( !Sign( in, sSignature, sPrivKey, sError ) )
		;
	// A signature cut short by a crash must never stand in for a good one.
	else if( !WriteFileSafely( sSignatureFile, sSignature, sWriteError ) )
		sError = ssprintf( "couldn't write \"%s\": %s", sSignatureFile.c_str(), sWriteError.c_str() );

	if( sError.empty() )
		return true;
	if( LOG )
		LOG->Warn( "SignFileToFile failed: %s", sError.c_str() );
	return false;
}

bool CryptManager::VerifyFileWithFile( const CStdString &sPath, CStdString sSignatureFile )
{
	ASSERT( PREFSMAN != nullptr );
	ASSERT( PREFSMAN->m_bSignProfileData );
	if( sSignatureFile.empty() )
		sSignatureFile = sPath + ".sig";

	CStdString sSignature, sError;
	if( !ReadSignatureFile( sSignatureFile, sSignature ) )
		return false;
	// The machine's own key is tried first; the alternate keys are listed only if it does not
	// match.
	if( VerifyWithKeyFile( sPath, sSignature, PUBLIC_KEY_PATH, sError ) )
		return true;

	std::vector<CStdString> asKeys;
	GetDirListing( ALTERNATE_KEY_MASK, asKeys, false, true );
	// Sorted so that the order of attempts does not depend on the order of the listing.
	std::sort( asKeys.begin(), asKeys.end() );
	for( const CStdString &sKey: asKeys )
	{
		if( LOG )
			LOG->Trace( "Trying alternate key \"%s\" ...", sKey.c_str() );
		// The first key that matches ends the search. sError is overwritten by each failure, so
		// the trace below gives the reason for the last key tried.
		if( VerifyWithKeyFile( sPath, sSignature, sKey, sError ) )
			return true;
	}
	if( LOG )
		LOG->Trace( "\"%s\" is not signed by \"%s\": %s", sPath.c_str(), sSignatureFile.c_str(), sError.c_str() );
	return false;
}

// Unlike the overload above, this one neither asserts the preference nor fills in an empty
// signature name, and it tries no alternate keys.
bool CryptManager::VerifyFileWithFile( const CStdString &sPath, const CStdString &sSignatureFile, const CStdString &sPublicKeyFile )
{
	CStdString sSignature, sError;
	if( !ReadSignatureFile( sSignatureFile, sSignature ) )
		return false;
	if( VerifyWithKeyFile( sPath, sSignature, sPublicKeyFile, sError ) )
		return true;
	if( LOG )
		LOG->Trace( "\"%s\" is not signed by \"%s\": %s", sPath.c_str(), sSignatureFile.c_str(), sError.c_str() );
	return false;
}

bool CryptManager::Sign( RageFileBasic &file, CStdString &sSignature, const CStdString &sPrivKey, CStdString &sError )
{
	try
	{
		CryptoPP::StringSource src = KeySource( sPrivKey );
		// The signer decodes the key from the source as it is built, and throws if that fails.
		RSASignature::Signer signer( src );
		PoolRNG rng;
		std::unique_ptr<CryptoPP::PK_MessageAccumulator> pAcc( signer.NewSignatureAccumulator( rng ) );
		// The accumulator is itself a HashTransformation, so the file is hashed piece by piece and
		// never held whole in memory.
		if( !UpdateFromFile( *pAcc, file, sError ) )
			return false;
		// SignatureLength gives the room needed and SignAndRestart the bytes really written, so
		// the string is sized first and then cut to fit. The false skips the restart, as the
		// accumulator is dropped right after.
		sSignature.assign( signer.SignatureLength(), '\0' );
		sSignature.resize( signer.SignAndRestart( rng, *pAcc, (CryptoPP::byte *) &sSignature[0], false ) );
		return true;
	}
	catch( const CryptoPP::Exception &e )
	{
		sError = e.what();
		return false;
	}
}

bool CryptManager::Verify( RageFileBasic &file, const CStdString &sSignature, const CStdString &sPublicKey, CStdString &sError )
{
	try
	{
		CryptoPP::StringSource src = KeySource( sPublicKey );
		RSASignature::Verifier verifier( src );
		// Checked before the file is read, so a signature made with a key of another size fails at
		// once: 256 bytes against a 1024-bit key reports "got 256, expected 128".
		if( sSignature.size() != verifier.SignatureLength() )
		{
			sError = ssprintf( "Invalid signature length: got %i, expected %i", (int) sSignature.size(), (int) verifier.SignatureLength() );
			return false;
		}
		std::unique_ptr<CryptoPP::PK_MessageAccumulator> pAcc( verifier.NewVerificationAccumulator() );
		// The accumulator collects both the signature and the hash of the file, which is why
		// VerifyAndRestart needs nothing else.
		verifier.InputSignature( *pAcc, (const CryptoPP::byte *) sSignature.data(), sSignature.size() );
		// A read error leaves the file's own error text in sError, which tells it apart from a
		// mismatch.
		if( !UpdateFromFile( *pAcc, file, sError ) )
			return false;
		if( !verifier.VerifyAndRestart( *pAcc ) )
		{
			sError = "Signature mismatch";
			return false;
		}
		return true;
	}
	catch( const CryptoPP::Exception &e )
	{
		sError = e.what();
		return false;
	}
}

CStdString CryptManager::GetMD5( const CStdString &sPath )
{
	RageFile f;
	CStdString sDigest, sError;
	// Either failing step fills sError and falls through to the warning; success returns from
	// inside the chain.
	if( !f.Open( sPath ) )
		sError = f.GetError();
	else if( CryptHash::DigestFile( CryptHash::MD5, f, sDigest, sError ) )
		return BinaryToHex( sDigest );
	if( LOG )
		LOG->Warn( "GetMD5(%s): %s", sPath.c_str(), sError.c_str() );
	return CStdString();
}
