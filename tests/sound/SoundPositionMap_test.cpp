#include "core/global.h"
#include "sound/RageSoundPosMap.h"
#include <gtest/gtest.h>

TEST( SoundPositionMap, ExtendsContinuousBlocksAndAppendsLoops )
{
	SoundPositionMap map;
	map.Insert( 0, 0, 256 );
	map.Insert( 256, 256, 256 );
	bool bApprox = false;
	EXPECT_EQ( map.Search( 511, &bApprox ), 511 );
	EXPECT_FALSE( bApprox );

	// A loop back to the start is a new block.
	map.Insert( 512, 0, 256 );
	EXPECT_EQ( map.Search( 512, &bApprox ), 0 );
	EXPECT_EQ( map.Search( 700, &bApprox ), 188 );
	EXPECT_FALSE( bApprox );
}

TEST( SoundPositionMap, AnswersNearestEdgeOutsideBlocks )
{
	struct Case { int64_t iFrame; int64_t iExpect; };
	SoundPositionMap map;
	bool bApprox = false;
	EXPECT_EQ( map.Search( 10, &bApprox ), 0 );
	EXPECT_TRUE( bApprox );

	map.Insert( 0, 1000, 512 );
	bApprox = false;
	EXPECT_EQ( map.Search( 300, &bApprox ), 1300 );
	EXPECT_FALSE( bApprox );

	map.Clear();
	map.Insert( 0, 0, 512 );
	map.Insert( 1000, 5000, 100 );
	const Case aCases[] = {
		{ 600, 512 },    // just past the first block's end
		{ 900, 5000 },   // nearer the second block's start
		{ 756, 512 },    // equally near: the older block wins
		{ 2000, 5100 },  // ahead of everything
		{ -50, 0 },      // behind everything
	};
	for( const Case &c : aCases )
	{
		bApprox = false;
		EXPECT_EQ( map.Search( c.iFrame, &bApprox ), c.iExpect ) << c.iFrame;
		EXPECT_TRUE( bApprox ) << c.iFrame;
	}
}

TEST( SoundPositionMap, KeepsAboutTwoSecondsOfBlocks )
{
	SoundPositionMap map;
	// Blocks that never continue one another (every one is a seek).
	for( int i = 0; i < 5000; ++i )
		map.Insert( int64_t( i ) * 256, i * 512, 256 );

	// The newest blocks stay...
	bool bApprox = false;
	EXPECT_EQ( map.Search( 4999 * 256 + 1, &bApprox ), 4999 * 512 + 1 );
	EXPECT_FALSE( bApprox );
	// ... the oldest kept one sits just beyond 100000 frames back (ignoring itself) ...
	const int64_t iKeptBlocks = SoundPositionMap::MAX_FRAMES / 256 + 1;
	const int64_t iOldest = 5000 - iKeptBlocks;
	EXPECT_EQ( map.Search( iOldest * 256, &bApprox ), iOldest * 512 );
	EXPECT_FALSE( bApprox );
	// ... and the one before it is gone.
	map.Search( (iOldest - 1) * 256, &bApprox );
	EXPECT_TRUE( bApprox );
}
