// ThreadSanitizer: StripedSharedMutex\..*
#include "core/global.h"
#include "core/StripedSharedMutex.h"
#include <gtest/gtest.h>
#include <atomic>
#include <shared_mutex>
#include <thread>
#include <vector>

// Writers keep two counters equal; readers must never see them apart.  More
// readers than stripes, so some readers share a stripe.
TEST( StripedSharedMutex, WritersExcludeReadersAndEachOther )
{
	StripedSharedMutex m;
	int a = 0, b = 0;
	std::atomic<int> iTorn{ 0 };
	std::atomic<bool> bDone{ false };
	std::vector<std::thread> threads;
	for( int t = 0; t < StripedSharedMutex::NUM_STRIPES + 4; ++t )
		threads.emplace_back( [&] {
			while( !bDone.load() )
			{
				std::shared_lock<StripedSharedMutex> lock( m );
				if( a != b )
					++iTorn;
			}
		} );
	std::vector<std::thread> writers;
	for( int w = 0; w < 2; ++w )
		writers.emplace_back( [&] {
			for( int i = 0; i < 2000; ++i )
			{
				std::unique_lock<StripedSharedMutex> lock( m );
				++a;
				std::this_thread::yield();
				++b;
			}
		} );
	for( std::thread &t: writers )
		t.join();
	bDone = true;
	for( std::thread &t: threads )
		t.join();
	EXPECT_EQ( iTorn.load(), 0 );
	EXPECT_EQ( a, 4000 );
	EXPECT_EQ( b, 4000 );
}
