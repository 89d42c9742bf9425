/*
 * Wraps a Crypto++ hash object in init, update and final steps and feeds files to it in pieces.
 * Digest and DigestFile each run a CryptHash of their own from construction to Final.
 * UpdateFromFile takes the base HashTransformation, so signature accumulators go through the same
 * loop as plain digests.
 */
#include "core/global.h"
#include "crypto/CryptHash.h"
#include "files/RageFileBasic.h"

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>
#include <cryptopp/sha.h>

CryptHash::CryptHash( Algorithm algo )
{
	if( algo == MD5 )
		m_pHash.reset( new CryptoPP::Weak::MD5 );
	else
		m_pHash.reset( new CryptoPP::SHA1 );
}

// Defined here because the unique_ptr needs the complete HashTransformation to delete it, and the
// header only declares that class.
CryptHash::~CryptHash()
{
}

void CryptHash::Init()
{
	m_pHash->Restart();
}

void CryptHash::Update( const void *pData, size_t iBytes )
{
	m_pHash->Update( (const CryptoPP::byte *) pData, iBytes );
}

CStdString CryptHash::Final()
{
	// Crypto++ writes DigestSize() bytes straight into the string, so it must have its full length
	// first.
	CStdString sDigest( m_pHash->DigestSize(), '\0' );
	m_pHash->Final( (CryptoPP::byte *) &sDigest[0] );
	return sDigest;
}

size_t CryptHash::GetDigestSize() const
{
	return m_pHash->DigestSize();
}

CStdString CryptHash::Digest( Algorithm algo, const CStdString &sData )
{
	CryptHash hash( algo );
	hash.Update( sData );
	return hash.Final();
}

bool CryptHash::DigestFile( Algorithm algo, RageFileBasic &f, CStdString &sDigest, CStdString &sError )
{
	CryptHash hash( algo );
	if( !UpdateFromFile( *hash.m_pHash, f, sError ) )
		return false;
	// Set only after the whole file was read; a read error leaves sDigest as it was.
	sDigest = hash.Final();
	return true;
}

bool UpdateFromFile( CryptoPP::HashTransformation &hash, RageFileBasic &f, CStdString &sError )
{
	char buf[1024 * 32];
	for(;;)
	{
		const int iGot = f.Read( buf, sizeof(buf) );
		if( iGot == -1 )
		{
			sError = f.GetError();
			return false;
		}
		if( iGot == 0 )
			return true;
		hash.Update( (const CryptoPP::byte *) buf, iGot );
	}
}

CStdString BinaryToHex( const void *pData, size_t iBytes )
{
	static const char szDigits[] = "0123456789abcdef";
	const unsigned char *p = (const unsigned char *) pData;
	CStdString s;
	s.reserve( iBytes * 2 );
	for( size_t i = 0; i < iBytes; ++i )
	{
		// High half first: the byte 0x3F gives "3f".
		s += szDigits[p[i] >> 4];
		s += szDigits[p[i] & 0xF];
	}
	return s;
}
