#ifndef CRYPT_RAND_H
#define CRYPT_RAND_H

// The random pool: 1200 bytes of system entropy kept stirred by SHA-1. It is
// filled on first use; the bytes handed out are hashes of the pool, never the
// pool itself, and the pool is restirred with fresh entropy once 1200 bytes
// have been handed out. Safe to use from any thread.

#include "core/global.h"

namespace CryptRand
{
	// Fills the pool now instead of on first use.
	void Init();
	// Mixes caller-supplied noise (time stamps, names) into the pool.
	void AddRandomNoise( const CStdString &sNoise );
	unsigned char GetRandomByte();
	void GetRandomBytes( void *pBuffer, size_t iBytes );
}

// Sixteen lower-case hex digits from the pool.
CStdString MakeGuid();

#endif
