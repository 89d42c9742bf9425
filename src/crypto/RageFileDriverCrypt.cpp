/*
 * Presents a directory of encrypted files as a read-only file driver, and makes such files with
 * Encrypt. A file is a 38-byte header followed by AES-CBC blocks. Open lets m_pRaw open the stored
 * file, has ReadHeader check it and derive the key, then wraps it in a RageFileObjCrypt that
 * decrypts on each read. Encrypt and ReadHeader share DeriveKey, MakeVerifyBlock and PaddedSize,
 * so both sides must keep to one layout. The driver types registered at the end differ only in the
 * preference that holds their passphrase.
 */
#include "core/global.h"
#include "crypto/RageFileDriverCrypt.h"
#include "config/Preference.h"
#include "files/RageFile.h"
#include "files/RageFileDriverDirect.h"
#include "files/RageFileObj.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "crypto/CryptHash.h"
#include "crypto/CryptRand.h"

#include <cerrno>
#include <cryptopp/aes.h>
#include <cryptopp/modes.h>

namespace
{
// Built-in values, kept as preferences so that a machine can be given its own.
Preference<CStdString> g_sCryptPassphrase( "CryptPassphrase", "Trevalion encrypted packages" );
Preference<CStdString> g_sPatchPassphrase( "PatchPassphrase", "Trevalion patch data" );

const char MAGIC[2] = { 'T', 'X' };
const int BLOCK = 16;
// In order: the magic, the plain size, the subkey that is also the IV, and the verify block; 2 + 4
// + 16 + 16 = 38 bytes.
const int HEADER_SIZE = 2 + 4 + BLOCK + BLOCK;

struct CryptHeader
{
	int m_iSize = 0;
	unsigned char m_Key[BLOCK];
	unsigned char m_IV[BLOCK];
};

int PaddedSize( int iSize )
{
	// Rounds up to whole blocks: 17 gives 32, while 16 stays 16 and 0 stays 0, so no extra block
	// is added to a full one.
	return (iSize + BLOCK - 1) / BLOCK * BLOCK;
}

void DeriveKey( const CStdString &sPassphrase, const unsigned char subkey[BLOCK], unsigned char key[BLOCK] )
{
	// SHA-1 yields 20 bytes, of which the first 16 become the AES-128 key. As the subkey is hashed
	// in, files with one passphrase still get keys of their own.
	CryptHash hash( CryptHash::SHA1 );
	hash.Update( sPassphrase );
	hash.Update( subkey, BLOCK );
	memcpy( key, hash.Final().data(), BLOCK );
}

// The result is a zero block encrypted under the key. Stored in the header, it lets a reader
// detect a wrong passphrase before decrypting any data.
void MakeVerifyBlock( const unsigned char key[BLOCK], unsigned char out[BLOCK] )
{
	static const unsigned char zero[BLOCK] = { 0 };
	CryptoPP::AES::Encryption aes( key, BLOCK );
	aes.ProcessBlock( zero, out );
}

// Reads and checks the header of an encrypted file; false with the reason.
// With bCheckKey false only the magic and size are read.
bool ReadHeader( RageFileBasic &raw, const CStdString &sPassphrase, bool bCheckKey, CryptHeader &h, CStdString &sError )
{
	unsigned char buf[HEADER_SIZE];
	// Failure shows only as text in sError, so callers must pass it in empty.
	ReadExact( raw, buf, sizeof(buf), sError );
	if( !sError.empty() )
		return false;
	if( memcmp( buf, MAGIC, sizeof(MAGIC) ) )
	{
		sError = "not an encrypted file";
		return false;
	}
	// Little-endian: 10 27 00 00 gives 0x2710, or 10000. The top byte is cast before its shift
	// because as an int it could run into the sign bit.
	const uint32_t iSize = buf[2] | (buf[3] << 8) | (buf[4] << 16) | ((uint32_t) buf[5] << 24);
	const int iRawSize = raw.GetFileSize();
	// The limit comes first and keeps padding plus header within an int. The raw size must then
	// match exactly: 100 plain bytes pad to 112, so the file must have 38 + 112 = 150.
	if( iSize > (uint32_t) INT32_MAX - HEADER_SIZE - BLOCK || iRawSize != HEADER_SIZE + PaddedSize( (int) iSize ) )
	{
		sError = ssprintf( "the file is %i bytes, the header says %u plain bytes", iRawSize, (unsigned) iSize );
		return false;
	}
	h.m_iSize = (int) iSize;
	memcpy( h.m_IV, buf + 6, BLOCK );
	// m_Key stays unset on this path, so the header must not be used for decrypting.
	if( !bCheckKey )
		return true;
	DeriveKey( sPassphrase, h.m_IV, h.m_Key );
	unsigned char verify[BLOCK];
	MakeVerifyBlock( h.m_Key, verify );
	if( memcmp( verify, buf + 6 + BLOCK, BLOCK ) )
	{
		sError = "wrong passphrase or damaged header";
		return false;
	}
	return true;
}

// The plain bytes of an encrypted file. Any run of blocks decrypts on its
// own given the cipher block before it (the IV for the first), so seeking
// costs nothing.
class RageFileObjCrypt: public RageFileObj
{
public:
	RageFileObjCrypt( RageFileBasic *pRaw, const CryptHeader &h ): m_pRaw( pRaw ), m_Header( h )
	{
		m_Decrypt.SetKeyWithIV( h.m_Key, BLOCK, h.m_IV );
		EnableReadBuffering();
	}
	int GetFileSize() const { return m_Header.m_iSize; }

protected:
	int ReadInternal( void *pBuffer, size_t iBytes )
	{
		// The limit is the plain size, not the padded one, so the padding is never handed out.
		if( m_iPos >= m_Header.m_iSize || iBytes == 0 )
			return 0;
		const int iWant = (int) std::min( iBytes, (size_t) (m_Header.m_iSize - m_iPos) );
		// For 30 bytes at position 20, iFirst is 1 and iLast is 49 / 16 = 3: three blocks, plus
		// block 0 for chaining. So 64 bytes are read from raw offset 38, and the copy below starts
		// 20 % 16 = 4 bytes into the plain blocks.
		const int iFirst = m_iPos / BLOCK, iLast = (m_iPos + iWant - 1) / BLOCK;
		const int iBlocks = iLast - iFirst + 1;
		// The block before the first, unless the first is the file's first.
		const int iPrev = iFirst > 0 ? 1 : 0;

		std::vector<unsigned char> cipher( (iBlocks + iPrev) * BLOCK ), plain( iBlocks * BLOCK );
		CStdString sError;
		// Seeks on every call, so nothing depends on where the last read left the raw file.
		if( m_pRaw->Seek( HEADER_SIZE + (iFirst - iPrev) * BLOCK ) == -1 )
			sError = m_pRaw->GetError();
		else
			ReadExact( *m_pRaw, cipher.data(), cipher.size(), sError );
		if( !sError.empty() )
		{
			SetError( sError );
			return -1;
		}
		// CBC XORs each decrypted block with the cipher block before it, so that block serves as
		// the IV here. Without this the decryptor would chain from wherever the previous read
		// ended.
		m_Decrypt.Resynchronize( iPrev ? cipher.data() : m_Header.m_IV, BLOCK );
		m_Decrypt.ProcessData( plain.data(), cipher.data() + iPrev * BLOCK, plain.size() );
		memcpy( pBuffer, plain.data() + m_iPos % BLOCK, iWant );
		// Moved only after success; a failed read leaves the position alone.
		m_iPos += iWant;
		return iWant;
	}
	int WriteInternal( const void *, size_t )
	{
		SetError( "Encrypted files are read-only" );
		return -1;
	}
	int SeekInternal( int iOffset )
	{
		// A seek past the end stops at the end, and the return value tells where it landed.
		m_iPos = std::min( iOffset, m_Header.m_iSize );
		return m_iPos;
	}
	RageFileObj *CopyInternal() const
	{
		// The copy gets a raw file of its own, since reads move the raw position. The header
		// already carries the key, so the passphrase is not needed again.
		return new RageFileObjCrypt( m_pRaw->Copy(), m_Header );
	}

private:
	std::unique_ptr<RageFileBasic> m_pRaw;
	CryptHeader m_Header;
	CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption m_Decrypt;
	int m_iPos = 0;
};
}

RageFileDriverCrypt::RageFileDriverCrypt( const CStdString &sRoot, const IPreference &passphrase ):
	RageFileDriver( nullptr ), m_pRaw( new RageFileDriverDirect( sRoot, true ) ), m_Passphrase( passphrase )
{
}

RageFileDriverCrypt::~RageFileDriverCrypt()
{
}

RageFileBasic *RageFileDriverCrypt::Open( const CStdString &sPath, int iMode, int &iError )
{
	// Refused before the raw driver is asked, so an attempt to write never touches the stored
	// file.
	if( iMode & RageFile::WRITE )
	{
		iError = EROFS;
		return nullptr;
	}
	std::unique_ptr<RageFileBasic> pRaw( m_pRaw->Open( sPath, iMode, iError ) );
	if( pRaw == nullptr )
		return nullptr;
	CryptHeader h;
	CStdString sError;
	if( !ReadHeader( *pRaw, m_Passphrase.ToString(), true, h, sError ) )
	{
		if( LOG )
			LOG->Warn( "Can't open encrypted file \"%s\": %s", sPath.c_str(), sError.c_str() );
		// A file that exists but fails the header check gets this code; if the raw open fails, its
		// own iError stands.
		iError = EBADMSG;
		return nullptr;
	}
	return new RageFileObjCrypt( pRaw.release(), h );
}

void RageFileDriverCrypt::GetDirListing( const CStdString &sDir, const CStdString &sPattern, std::vector<CStdString> &asOut, bool bOnlyDirs, const CStdString &sPrefix )
{
	m_pRaw->GetDirListing( sDir, sPattern, asOut, bOnlyDirs, sPrefix );
}

FileType RageFileDriverCrypt::GetFileType( const CStdString &sPath )
{
	return m_pRaw->GetFileType( sPath );
}

int RageFileDriverCrypt::GetFileSizeInBytes( const CStdString &sPath )
{
	int iError;
	std::unique_ptr<RageFileBasic> pRaw( m_pRaw->Open( sPath, RageFile::READ, iError ) );
	CryptHeader h;
	CStdString sError;
	// No passphrase is needed for the size, so a file that Open would refuse for a wrong one still
	// reports its size here. An unreadable or malformed file gives -1.
	if( pRaw == nullptr || !ReadHeader( *pRaw, CStdString(), false, h, sError ) )
		return -1;
	return h.m_iSize;
}

int RageFileDriverCrypt::GetFileHash( const CStdString &sPath )
{
	return m_pRaw->GetFileHash( sPath );
}

void RageFileDriverCrypt::FlushDirCache( const CStdString &sPath )
{
	m_pRaw->FlushDirCache( sPath );
}

bool RageFileDriverCrypt::Remount( const CStdString &sNewRoot )
{
	return m_pRaw->Remount( sNewRoot );
}

CStdString RageFileDriverCrypt::Encrypt( const CStdString &sPlain, const CStdString &sPassphrase )
{
	unsigned char subkey[BLOCK], key[BLOCK], verify[BLOCK];
	// A fresh random subkey makes two encryptions of the same data differ.
	CryptRand::GetRandomBytes( subkey, BLOCK );
	DeriveKey( sPassphrase, subkey, key );
	MakeVerifyBlock( key, verify );

	const uint32_t iSize = (uint32_t) sPlain.size();
	const unsigned char size[4] = { (unsigned char) iSize, (unsigned char) (iSize >> 8), (unsigned char) (iSize >> 16), (unsigned char) (iSize >> 24) };
	CStdString sOut( MAGIC, sizeof(MAGIC) );
	sOut.append( (const char *) size, sizeof(size) );
	sOut.append( (const char *) subkey, BLOCK );
	sOut.append( (const char *) verify, BLOCK );

	CStdString sPadded = sPlain;
	// The zeros need no marker, because the header's size tells a reader where the data ends.
	// Empty input adds no block and yields the bare 38-byte header, which ReadHeader accepts.
	sPadded.resize( PaddedSize( (int) sPlain.size() ), '\0' );
	CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption enc( key, BLOCK, subkey );
	const size_t iStart = sOut.size();
	sOut.resize( iStart + sPadded.size() );
	enc.ProcessData( (CryptoPP::byte *) &sOut[iStart], (const CryptoPP::byte *) sPadded.data(), sPadded.size() );
	return sOut;
}

namespace
{
struct CryptEntry: public FileDriverEntry
{
	CryptEntry( const char *szType, const IPreference &passphrase ): FileDriverEntry( szType ), m_Passphrase( passphrase ) {}
	RageFileDriver *Create( const CStdString &sRoot ) const { return new RageFileDriverCrypt( sRoot, m_Passphrase ); }
	// A reference, so the passphrase is looked up when asked for and follows later changes to the
	// preference.
	const IPreference &m_Passphrase;
};
// The preferences are defined earlier in the same file and so are constructed before these entries
// refer to them.
const CryptEntry g_CryptEntry( "crypt", g_sCryptPassphrase );
const CryptEntry g_PatchEntry( "patch", g_sPatchPassphrase );
}

bool RageFileDriverCrypt::GetPassphrase( const CStdString &sType, CStdString &sOut )
{
	// Null for an unknown type and equally for a driver type that is no CryptEntry; sOut is left
	// alone in both cases.
	const CryptEntry *pEntry = dynamic_cast<const CryptEntry *>( FileDriverEntry::Find( sType ) );
	if( pEntry == nullptr )
		return false;
	sOut = pEntry->m_Passphrase.ToString();
	return true;
}
