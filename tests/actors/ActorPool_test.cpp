// ThreadSanitizer: ActorPool\.ThreadsShareThePoolWithoutSharingBlocks
#include "actors/ActorPool.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

// Blocks of one 64-byte class come back for the next request of that class
// and of no other; they are line-aligned and laid one after another.
TEST( ActorPool, BlocksComeBackByClass )
{
	void *a = ActorPool::Allocate( 100 ), *b = ActorPool::Allocate( 128 );
	EXPECT_EQ( uintptr_t( a ) % 64, 0u );
	EXPECT_EQ( uintptr_t( b ) % 64, 0u );
	EXPECT_NE( a, b );
	ActorPool::Free( a, 100 );
	void *c = ActorPool::Allocate( 200 ); // another class: a fresh block
	EXPECT_NE( c, a );
	EXPECT_EQ( ActorPool::Allocate( 65 ), a );
	ActorPool::Free( b, 128 );
	ActorPool::Free( c, 200 );
	ActorPool::Free( a, 65 );

	std::vector<char *> v;
	for( int i = 0; i < 3; ++i )
		v.push_back( static_cast<char *>( ActorPool::Allocate( 576 + 64 ) ) );
	EXPECT_EQ( v[1] - v[0], 640 );
	EXPECT_EQ( v[2] - v[1], 640 );
	for( char *p: v )
		ActorPool::Free( p, 640 );
}

// Each arena carves and reuses blocks of its own: actors made between
// another arena's arrays still lie one after another, and a freed block
// goes back to its own arena only.
TEST( ActorPool, ArenasKeepTheirOwnBlocks )
{
	std::vector<char *> vActors, vGlyphs;
	for( int i = 0; i < 3; ++i )
	{
		vActors.push_back( static_cast<char *>( ActorPool::Allocate( 768 ) ) );
		vGlyphs.push_back( static_cast<char *>( ActorPool::Allocate( 2304, ActorPool::GLYPHS ) ) );
	}
	EXPECT_EQ( vActors[1] - vActors[0], 768 );
	EXPECT_EQ( vActors[2] - vActors[1], 768 );
	EXPECT_EQ( vGlyphs[1] - vGlyphs[0], 2304 );
	EXPECT_EQ( vGlyphs[2] - vGlyphs[1], 2304 );

	ActorPool::Free( vActors[0], 768 );
	char *pGlyphs = static_cast<char *>( ActorPool::Allocate( 768, ActorPool::GLYPHS ) );
	EXPECT_NE( pGlyphs, vActors[0] );
	EXPECT_EQ( ActorPool::Allocate( 768 ), vActors[0] );
	ActorPool::Free( pGlyphs, 768, ActorPool::GLYPHS );
	for( int i = 0; i < 3; ++i )
	{
		ActorPool::Free( vActors[i], 768 );
		ActorPool::Free( vGlyphs[i], 2304, ActorPool::GLYPHS );
	}
}

// Blocks past the largest class, and empty ones, are the heap's.
TEST( ActorPool, LargeBlocksAreTheHeaps )
{
	for( size_t n: { size_t( 0 ), ActorPool::MAX_BYTES + 1, size_t( 1 << 20 ) } )
	{
		char *p = static_cast<char *>( ActorPool::Allocate( n ) );
		ASSERT_NE( p, nullptr );
		memset( p, 0x5a, n );
		ActorPool::Free( p, n );
	}
	ActorPool::Free( nullptr, 64 );
}

// Many threads making and freeing actors' blocks: no block is handed to
// two at once (each thread's pattern survives), and regions are added as
// they fill.
TEST( ActorPool, ThreadsShareThePoolWithoutSharingBlocks )
{
	const int THREADS = 4, BLOCKS = 20000;
	std::vector<std::thread> vThreads;
	std::vector<int> vBad( THREADS, 0 );
	for( int t = 0; t < THREADS; ++t )
		vThreads.emplace_back( [t, &vBad] {
			std::vector<unsigned char *> v;
			const size_t n = 64 * ( 1 + t % 3 ) + 8;
			for( int i = 0; i < BLOCKS; ++i )
			{
				v.push_back( static_cast<unsigned char *>( ActorPool::Allocate( n ) ) );
				memset( v.back(), t + 1, n );
				if( i % 3 == 2 )
				{
					ActorPool::Free( v[i - 1], n );
					v[i - 1] = nullptr;
				}
			}
			for( unsigned char *p: v )
			{
				if( p == nullptr )
					continue;
				for( size_t j = 0; j < n; ++j )
					vBad[t] += p[j] != t + 1;
				ActorPool::Free( p, n );
			}
		} );
	for( std::thread &t: vThreads )
		t.join();
	for( int t = 0; t < THREADS; ++t )
		EXPECT_EQ( vBad[t], 0 ) << "thread " << t;
}
