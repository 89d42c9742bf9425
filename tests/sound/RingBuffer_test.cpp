/*
 * Checks a fixed-size ring buffer first by its counts, then by its raw pointers across the wrap,
 * and last with two threads. Reads and writes are all or nothing: a block that does not fit, or is
 * not there yet, is refused. The threaded test relies on that to retry whole blocks.
 */
#include "core/global.h"
#include "core/RageUtil_CircularBuffer.h"
#include <gtest/gtest.h>
#include <numeric>
#include <thread>

TEST( RingBuffer, CountsSpaceAndRefusesOverfill )
{
	RingBuffer<char> buf( 1024 );
	EXPECT_EQ( buf.num_writable(), 1024u );
	EXPECT_EQ( buf.num_readable(), 0u );

	std::vector<char> data( 1025, 'x' );
	EXPECT_FALSE( buf.write( data.data(), 1025 ) );
	EXPECT_EQ( buf.num_readable(), 0u );

	ASSERT_TRUE( buf.write( data.data(), 1000 ) );
	ASSERT_TRUE( buf.read( data.data(), 600 ) );
	// 1000 written and 600 read leave 400 to read, and 1024 - 400 = 624 to write.
	EXPECT_EQ( buf.num_writable(), 624u );
	EXPECT_EQ( buf.num_readable(), 400u );
	EXPECT_FALSE( buf.read( data.data(), 401 ) );

	buf.clear();
	// The full capacity is usable; no element is lost to telling full from empty.
	ASSERT_TRUE( buf.write( data.data(), 1024 ) );
	EXPECT_EQ( buf.num_writable(), 0u );
	EXPECT_FALSE( buf.write( data.data(), 1 ) );
}

TEST( RingBuffer, WrapsInOrderAndMarksConsumedSlots )
{
	RingBuffer<int> buf( 8 );
	std::vector<int> in( 8 ), out( 8 );
	std::iota( in.begin(), in.end(), 1 );
	ASSERT_TRUE( buf.write( in.data(), 6 ) );
	ASSERT_TRUE( buf.read( out.data(), 6 ) );

	// The next write runs past the end of the storage and on at its start.
	int *p[2];
	unsigned n[2];
	buf.get_write_pointers( p, n );
	EXPECT_EQ( n[0] + n[1], 8u );
	// Six in and six out put the position at 6. Three slots up to the end mean storage for nine,
	// one more than the capacity. The seven written next split into 3 and 4.
	EXPECT_EQ( n[0], 3u );
	ASSERT_TRUE( buf.write( in.data(), 7 ) );
	// Fetched before the read, so that p can still inspect the slots once they are consumed.
	buf.get_read_pointers( p, n );
	EXPECT_EQ( n[0], 3u );
	EXPECT_EQ( n[1], 4u );

	ASSERT_TRUE( buf.read( out.data(), 7 ) );
	EXPECT_EQ( std::vector<int>( out.begin(), out.begin() + 7 ), std::vector<int>( in.begin(), in.begin() + 7 ) );
	// Consumed slots read back as 0xFF bytes: where the read began and where it ended.
	EXPECT_EQ( p[0][0], -1 );
	EXPECT_EQ( p[1][3], -1 );
}

TEST( RingBuffer, OneWriterOneReaderWithoutLock )
{
	const int N = 200000;
	RingBuffer<int> buf( 1000 );
	std::thread writer( [&] {
		for( int i = 0; i < N; )
		{
			// Blocks of 37 and 53 do not divide the capacity, so the wrap falls at changing places
			// within a block.
			int block[37];
			const int n = std::min( 37, N - i );
			for( int j = 0; j < n; ++j )
				block[j] = i + j;
			if( buf.write( block, n ) )
				i += n;
			else
				std::this_thread::yield();
		}
	} );

	int iNext = 0;
	bool bInOrder = true;
	while( iNext < N )
	{
		int block[53];
		// Only this thread reads, so the count can grow but not shrink before the read below.
		const unsigned n = std::min( 53u, buf.num_readable() );
		if( n == 0 || !buf.read( block, n ) )
		{
			std::this_thread::yield();
			continue;
		}
		for( unsigned j = 0; j < n; ++j )
			bInOrder &= block[j] == iNext++;
	}
	writer.join();
	EXPECT_TRUE( bInOrder );
}
