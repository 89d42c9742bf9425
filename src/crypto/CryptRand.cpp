#include "core/global.h"
#include "crypto/CryptRand.h"
#include "crypto/CryptHash.h"
#include "core/RageException.h"
#include "core/RageThreads.h"

#include <cerrno>
#include <sys/random.h>

namespace
{
const size_t POOL_SIZE = 1200;
const size_t HASH_SIZE = 20; // SHA-1
const size_t POOL_BLOCKS = POOL_SIZE / HASH_SIZE;

// The operating system's entropy. Without it no key or GUID made here could
// be trusted, so its failure is fatal.
void GetSystemNoise( unsigned char *p, size_t iBytes )
{
	while( iBytes > 0 )
	{
		const ssize_t iGot = getrandom( p, iBytes, 0 );
		if( iGot < 0 )
		{
			if( errno == EINTR )
				continue;
			RageFatalError( "getrandom failed: %s", strerror( errno ) );
		}
		p += iGot;
		iBytes -= (size_t) iGot;
	}
}

class RandomPool
{
public:
	RandomPool(): m_Mutex( "RandomPool" ) {}

	void Init()
	{
		LockMut( m_Mutex );
		InitLocked();
	}

	void AddNoise( const CStdString &sNoise )
	{
		LockMut( m_Mutex );
		InitLocked();
		// Fold the noise into one block of the pool, moving on each time so
		// that repeated noise lands in different places.
		CryptHash hash( CryptHash::SHA1 );
		hash.Update( sNoise );
		hash.Update( m_Pool + m_iNoiseBlock * HASH_SIZE, HASH_SIZE );
		XorBlock( m_iNoiseBlock, hash.Final() );
		m_iNoiseBlock = (m_iNoiseBlock + 1) % POOL_BLOCKS;
		m_iOutPos = HASH_SIZE; // the next byte already depends on it
	}

	void GetBytes( unsigned char *p, size_t iBytes )
	{
		LockMut( m_Mutex );
		InitLocked();
		while( iBytes-- > 0 )
		{
			if( m_iOutPos == HASH_SIZE )
				NextOutputBlock();
			*p++ = m_Out[m_iOutPos++];
		}
	}

private:
	void InitLocked()
	{
		if( m_bInitialized )
			return;
		GetSystemNoise( m_Pool, POOL_SIZE );
		Stir();
		m_bInitialized = true;
	}

	// Every block of the pool is XORed with the hash of the whole pool (as it
	// stands, earlier blocks already changed) and its index, after fresh
	// system noise went into the first block.
	void Stir()
	{
		unsigned char noise[HASH_SIZE];
		GetSystemNoise( noise, sizeof(noise) );
		XorBlock( 0, CStdString( (const char *) noise, sizeof(noise) ) );
		for( size_t i = 0; i < POOL_BLOCKS; ++i )
		{
			CryptHash hash( CryptHash::SHA1 );
			hash.Update( m_Pool, POOL_SIZE );
			hash.Update( &i, sizeof(i) );
			XorBlock( i, hash.Final() );
		}
		m_iBytesSinceStir = 0;
		m_iOutPos = HASH_SIZE;
	}

	void NextOutputBlock()
	{
		if( m_iBytesSinceStir >= POOL_SIZE )
			Stir();
		CryptHash hash( CryptHash::SHA1 );
		hash.Update( "out", 3 );
		hash.Update( &m_iCounter, sizeof(m_iCounter) );
		hash.Update( m_Pool, POOL_SIZE );
		const CStdString sBlock = hash.Final();
		memcpy( m_Out, sBlock.data(), HASH_SIZE );
		++m_iCounter;
		m_iOutPos = 0;
		m_iBytesSinceStir += HASH_SIZE;
	}

	void XorBlock( size_t iBlock, const CStdString &sBytes )
	{
		unsigned char *p = m_Pool + iBlock * HASH_SIZE;
		for( size_t i = 0; i < HASH_SIZE && i < sBytes.size(); ++i )
			p[i] ^= (unsigned char) sBytes[i];
	}

	RageMutex m_Mutex;
	bool m_bInitialized = false;
	unsigned char m_Pool[POOL_SIZE];
	unsigned char m_Out[HASH_SIZE];
	size_t m_iOutPos = HASH_SIZE;
	size_t m_iBytesSinceStir = 0;
	size_t m_iNoiseBlock = 0;
	uint64_t m_iCounter = 0;
};

RandomPool &GetPool()
{
	static RandomPool pool;
	return pool;
}
}

void CryptRand::Init()
{
	GetPool().Init();
}

void CryptRand::AddRandomNoise( const CStdString &sNoise )
{
	GetPool().AddNoise( sNoise );
}

unsigned char CryptRand::GetRandomByte()
{
	unsigned char c;
	GetPool().GetBytes( &c, 1 );
	return c;
}

void CryptRand::GetRandomBytes( void *pBuffer, size_t iBytes )
{
	GetPool().GetBytes( (unsigned char *) pBuffer, iBytes );
}

CStdString MakeGuid()
{
	CryptRand::Init();
	// A fixed mark: the bytes of a GUID never come straight after bytes that
	// another caller of the pool has seen.
	CryptRand::AddRandomNoise( "trevalionguid01" );
	unsigned char bytes[8];
	CryptRand::GetRandomBytes( bytes, sizeof(bytes) );
	return BinaryToHex( bytes, sizeof(bytes) );
}
