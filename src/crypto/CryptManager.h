#ifndef CRYPT_MANAGER_H
#define CRYPT_MANAGER_H

// RSA signatures of files (PKCS #1 v1.5 with SHA-1) and MD5 digests.
// Public keys are DER SubjectPublicKeyInfo, private keys DER PKCS #8.

#include "core/global.h"

class RageFileBasic;

class CryptManager
{
public:
	// With "SignProfileData" on, makes the machine's key pair when it is
	// missing.
	CryptManager();
	~CryptManager();
	CryptManager( const CryptManager & ) = delete;
	CryptManager &operator=( const CryptManager & ) = delete;

	// Both key files of the machine's pair; false (with the reason logged)
	// when they cannot be written.
	static bool GenerateRSAKeyToFile( unsigned iKeyLength, const CStdString &sPrivFilename, const CStdString &sPubFilename );
	// DER-encoded key pair.
	static bool GenerateRSAKey( unsigned iKeyLength, CStdString &sPrivKey, CStdString &sPubKey, CStdString &sError );

	// Signs sPath with the machine's private key into sSignatureFile (sPath
	// + ".sig" when empty); false, with the reason logged, on failure. Only
	// while "SignProfileData" is on.
	static bool SignFileToFile( const CStdString &sPath, CStdString sSignatureFile = "" );
	// Whether sSignatureFile (sPath + ".sig" when empty) signs sPath under the
	// machine's public key or one of the alternate keys in "Data/keys/".
	// Only while "SignProfileData" is on.
	static bool VerifyFileWithFile( const CStdString &sPath, CStdString sSignatureFile = "" );
	// The same under one given public key file.
	static bool VerifyFileWithFile( const CStdString &sPath, const CStdString &sSignatureFile, const CStdString &sPublicKeyFile );

	// Signs the rest of the file under the DER private key.
	static bool Sign( RageFileBasic &file, CStdString &sSignature, const CStdString &sPrivKey, CStdString &sError );
	// Checks the rest of the file against the signature under the DER public
	// key; on false sError says why ("Signature mismatch" when the data or
	// signature differ).
	static bool Verify( RageFileBasic &file, const CStdString &sSignature, const CStdString &sPublicKey, CStdString &sError );

	// The file's MD5 digest in 32 lower-case hex digits; "" (logged) when it
	// cannot be read.
	static CStdString GetMD5( const CStdString &sPath );
};

extern CryptManager *CRYPTMAN; // global and accessible from anywhere

#endif
