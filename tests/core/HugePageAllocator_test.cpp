#include "core/HugePageAllocator.h"
#include "core/Sanitizers.h"
#include <gtest/gtest.h>
#include <cerrno>
#include <cstdint>
#include <sys/mman.h>
#include <string>
#include <vector>
#ifdef TREVALION_ASAN
#include <sanitizer/lsan_interface.h>
#endif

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

// What only a mapped block points to is not a leak: the leak checker,
// which scans the heap and the program's memory but not mappings of its
// own, is told of each block while it is mapped.
TEST( HugePageAllocator, WhatAMappedBlockPointsToIsNotReportedAsLeaked )
{
#ifndef TREVALION_ASAN
	GTEST_SKIP() << "no leak checker in this build";
#else
	std::vector<std::string, HugePageAllocator<std::string>> v;
	v.reserve( 100000 );
	for( int i = 0; i < 100000; ++i )
		v.emplace_back( 40, char( 'a' + i % 26 ) );
	EXPECT_EQ( (uintptr_t) v.data() % ( 2 * 1024 * 1024 ), 0u );
	EXPECT_EQ( __lsan_do_recoverable_leak_check(), 0 );
	// Unmapped again, the block is no longer scanned.
	v.clear();
	v.shrink_to_fit();
	EXPECT_EQ( __lsan_do_recoverable_leak_check(), 0 );
#endif
}

// A freed block stays mapped for the next block of its size, within a
// bound: a block larger than the bound goes back to the system at once.
TEST( HugePageAllocator, AFreedBlockServesTheNextOfItsSizeWithinABound )
{
	const size_t MB = 1024 * 1024;
	void *p = HugePages::Allocate( 8 * MB );
	static_cast<char *>( p )[0] = 1;
	HugePages::Free( p, 8 * MB );
	void *pOther = HugePages::Allocate( 4 * MB );
	EXPECT_NE( pOther, p );
	void *pAgain = HugePages::Allocate( 8 * MB - 100 ); // the same rounded size
	EXPECT_EQ( pAgain, p );
	static_cast<char *>( pAgain )[8 * MB - 101] = 2;
	HugePages::Free( pAgain, 8 * MB - 100 );
	HugePages::Free( pOther, 4 * MB );

	void *pHuge = HugePages::Allocate( 100 * MB );
	HugePages::Free( pHuge, 100 * MB );
	unsigned char c;
	EXPECT_EQ( mincore( pHuge, 4096, &c ), -1 ); // no longer mapped
	EXPECT_EQ( errno, ENOMEM );
}
