#include "core/HugePageAllocator.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>

// Blocks of 2 MiB and more are mapped aligned to 2 MiB; smaller ones come
// from the heap. Either way what a container keeps in them survives its
// growth and copies.
TEST( HugePageAllocator, LargeAndSmallBlocksHoldTheirContents )
{
	std::vector<uint32_t, HugePageAllocator<uint32_t>> v;
	for( uint32_t i = 0; i < 3u * 1024 * 1024; ++i )
		v.push_back( i * 7 );
	EXPECT_EQ( (uintptr_t) v.data() % ( 2 * 1024 * 1024 ), 0u );
	bool bIntact = true;
	for( uint32_t i = 0; i < v.size(); ++i )
		bIntact = bIntact && v[i] == i * 7;
	EXPECT_TRUE( bIntact );
	const auto copy = v;
	EXPECT_TRUE( copy == v );
	v.clear();
	v.shrink_to_fit();

	std::vector<std::string, HugePageAllocator<std::string>> small( 10, std::string( 40, 'x' ) );
	small.emplace_back( "last" );
	EXPECT_EQ( small.back(), "last" );
	EXPECT_EQ( small[3], std::string( 40, 'x' ) );

	HugePageAllocator<char> a;
	EXPECT_THROW( a.allocate( size_t( -1 ) ), std::bad_alloc );
}
