#ifndef CRYPT_HASH_H
#define CRYPT_HASH_H

// Message digests (MD5, SHA-1) with the usual init, update and final steps.

#include "core/global.h"
#include <memory>

namespace CryptoPP { class HashTransformation; }
class RageFileBasic;

class CryptHash
{
public:
	enum Algorithm { MD5, SHA1 };

	explicit CryptHash( Algorithm algo );
	~CryptHash();
	CryptHash( const CryptHash & ) = delete;
	CryptHash &operator=( const CryptHash & ) = delete;

	// Drops whatever was fed since the last Final.
	void Init();
	void Update( const void *pData, size_t iBytes );
	void Update( const CStdString &s ) { Update( s.data(), s.size() ); }
	// The raw digest (16 bytes for MD5, 20 for SHA-1); starts over afterwards.
	CStdString Final();
	size_t GetDigestSize() const;

	static CStdString Digest( Algorithm algo, const CStdString &sData );
	// Reads the file from its current position to the end.
	static bool DigestFile( Algorithm algo, RageFileBasic &f, CStdString &sDigest, CStdString &sError );

private:
	std::unique_ptr<CryptoPP::HashTransformation> m_pHash;
};

// Feeds the file from its position to its end into a Crypto++ hash or
// signature accumulator; false with the file's error text on a read error.
bool UpdateFromFile( CryptoPP::HashTransformation &hash, RageFileBasic &f, CStdString &sError );

// Two lower-case hex digits per byte.
CStdString BinaryToHex( const void *pData, size_t iBytes );
inline CStdString BinaryToHex( const CStdString &s ) { return BinaryToHex( s.data(), s.size() ); }

#endif
