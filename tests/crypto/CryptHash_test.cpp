// Digests against published test vectors, the random pool and GUIDs.
#include "core/global.h"
#include "crypto/CryptManager.h"
#include "crypto/CryptHash.h"
#include "crypto/CryptRand.h"
#include "CryptTest.h"

#include <set>
#include <thread>

namespace
{
// One row of the vector table. m_szHex is compared as text with the output of BinaryToHex, so a
// new row must give its digest in lower-case hex.
struct DigestCase
{
	CryptHash::Algorithm m_Algo;
	std::string m_sInput;
	const char *m_szHex;
};
const DigestCase g_Cases[] = {
	{ CryptHash::MD5, "", "d41d8cd98f00b204e9800998ecf8427e" },
	{ CryptHash::MD5, "abc", "900150983cd24fb0d6963f7d28e17f72" },
	{ CryptHash::MD5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
	{ CryptHash::MD5, "12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a" },
	{ CryptHash::SHA1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709" },
	{ CryptHash::SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d" },
	{ CryptHash::SHA1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1" },
};
}

TEST( CryptHash, KnownVectorsWholeAndInPieces )
{
	for( const DigestCase &c: g_Cases )
	{
		EXPECT_EQ( BinaryToHex( CryptHash::Digest( c.m_Algo, c.m_sInput ) ), c.m_szHex ) << c.m_sInput;

		// Fed one byte at a time after a discarded start: Init starts over.
		CryptHash hash( c.m_Algo );
		// If Init kept any state, these seven bytes would be hashed ahead of the input and Final
		// would miss the vector.
		hash.Update( "garbage" );
		hash.Init();
		for( char ch: c.m_sInput )
			hash.Update( &ch, 1 );
		EXPECT_EQ( BinaryToHex( hash.Final() ), c.m_szHex ) << c.m_sInput;
		// The sizes are raw bytes, half the hex length. The table holds only MD5 and SHA1, so "not
		// MD5" means 20 here; a row with a third algorithm needs its own size.
		EXPECT_EQ( hash.GetDigestSize(), c.m_Algo == CryptHash::MD5 ? 16u : 20u );
	}
}

TEST( CryptHash, CoreToolPrintsHexDigests )
{
	EXPECT_EQ( RunCoreTool( "md5 abc" ), "900150983cd24fb0d6963f7d28e17f72\n" );
	// The quotes hand the tool an empty argument, which must be hashed as empty input and not
	// taken for a missing one.
	EXPECT_EQ( RunCoreTool( "md5 ''" ), "d41d8cd98f00b204e9800998ecf8427e\n" );
	EXPECT_EQ( RunCoreTool( "sha1 abc" ), "a9993e364706816aba3e25717850c26c9cd0d89d\n" );

	TestDir dir;
	dir.WriteFile( "f", "message digest" );
	EXPECT_EQ( RunCoreTool( "md5 --file " + ShellQuote( dir.HostPath( "f" ) ) ), "f96b697d7cb7938d525a2f31aaf161d0\n" );
	int iRet;
	RunCoreTool( "sha1 --file " + ShellQuote( dir.HostPath( "missing" ) ), &iRet );
	EXPECT_EQ( iRet, 1 );
}

class GetMD5Test: public CryptTest {};

TEST_F( GetMD5Test, FileDigestAsLowerHexOrEmpty )
{
	// Bigger than one read, so the digest spans several.
	std::string sData( 100000, 'a' );
	m_Dir.WriteFile( "big", sData );
	EXPECT_EQ( CryptManager::GetMD5( "big" ), BinaryToHex( CryptHash::Digest( CryptHash::MD5, sData ) ) );
	EXPECT_EQ( CryptManager::GetMD5( "big" ).size(), 32u );

	// A file that can't be read gives an empty string, which a caller can tell from the digest of
	// an empty file.
	EXPECT_EQ( CryptManager::GetMD5( "missing" ), "" );
	EXPECT_TRUE( LogHas( "GetMD5(missing)" ) );
}

TEST( CryptRand, PoolBytesCoverEveryValueAcrossRestirs )
{
	// Several times the pool's size, so the stream runs through restirs.
	std::vector<unsigned char> buf( 6000 );
	CryptRand::GetRandomBytes( buf.data(), buf.size() );
	std::set<unsigned char> seen( buf.begin(), buf.end() );
	// With 6000 even random bytes the chance that some value never turns up is about 256 *
	// (255/256)^6000, or 2 in 100 million, so a failure points to the generator and not to luck.
	EXPECT_EQ( seen.size(), 256u );

	// Noise changes what comes next; the stream never repeats a block.
	CryptRand::AddRandomNoise( "noise" );
	std::vector<unsigned char> next( 20 );
	CryptRand::GetRandomBytes( next.data(), next.size() );
	// The search tries every offset of the earlier 6000 bytes, not just multiples of 20; getting
	// the end back means the block was not found.
	EXPECT_EQ( std::search( buf.begin(), buf.end(), next.begin(), next.end() ), buf.end() );
}

TEST( CryptRand, GuidsAreDistinctLowerHexFromAnyThread )
{
	// Each thread fills a vector of its own, so push_back needs no lock; the vectors are read only
	// after the joins.
	std::vector<CStdString> asGuids[4];
	std::vector<std::thread> threads;
	for( auto &v: asGuids )
		threads.emplace_back( [&v] { for( int i = 0; i < 250; ++i ) v.push_back( MakeGuid() ); } );
	for( auto &t: threads )
		t.join();

	std::set<CStdString> all;
	for( const auto &v: asGuids )
	{
		for( const CStdString &s: v )
		{
			EXPECT_EQ( s.size(), 16u );
			EXPECT_EQ( s.find_first_not_of( "0123456789abcdef" ), CStdString::npos ) << s;
			all.insert( s );
		}
	}
	// 4 threads times 250 GUIDs; the set drops duplicates, so one repeat, within a thread or
	// across two, would leave 999.
	EXPECT_EQ( all.size(), 1000u );
}
