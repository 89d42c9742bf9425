#ifndef RAGE_FILE_DRIVER_CRYPT_H
#define RAGE_FILE_DRIVER_CRYPT_H

// A read-only folder of encrypted files: the types "crypt" (packages) and
// "patch" (patch data), each with its own passphrase preference. Files are
// served decrypted, with their plain size; a file that is not in the
// encrypted format (or not under this passphrase) fails to open.
//
// File format:
//   "TX"                 2 bytes
//   plain size           uint32, little-endian
//   subkey               16 random bytes
//   verify block         AES-128 of 16 zero bytes under the file key
//   data                 AES-128-CBC, IV = subkey, the last block zero-padded
// The file key is the first 16 bytes of SHA-1(passphrase, subkey).

#include "files/RageFileDriver.h"
#include <memory>

class IPreference;
class RageFileDriverDirect;

class RageFileDriverCrypt: public RageFileDriver
{
public:
	// sRoot is a host folder; the passphrase is read from the preference at
	// each open, so a changed preference applies to files opened later.
	RageFileDriverCrypt( const CStdString &sRoot, const IPreference &passphrase );
	~RageFileDriverCrypt();

	RageFileBasic *Open( const CStdString &sPath, int iMode, int &iError );
	void GetDirListing( const CStdString &sDir, const CStdString &sPattern, std::vector<CStdString> &asOut, bool bOnlyDirs, const CStdString &sPrefix );
	FileType GetFileType( const CStdString &sPath );
	int GetFileSizeInBytes( const CStdString &sPath );
	int GetFileHash( const CStdString &sPath );
	void FlushDirCache( const CStdString &sPath );
	bool Remount( const CStdString &sNewRoot );

	// The encrypted form of sPlain under sPassphrase, with a fresh subkey.
	static CStdString Encrypt( const CStdString &sPlain, const CStdString &sPassphrase );
	// The current passphrase of a driver type ("crypt", "patch"); false for
	// another type.
	static bool GetPassphrase( const CStdString &sType, CStdString &sOut );

private:
	std::unique_ptr<RageFileDriverDirect> m_pRaw;
	const IPreference &m_Passphrase;
};

#endif
