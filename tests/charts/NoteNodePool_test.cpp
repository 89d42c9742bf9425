#include "core/global.h"
#include "charts/NoteData.h"
#include "charts/NoteNodePool.h"
#include <gtest/gtest.h>
#include <utility>
#include <vector>

TEST( NoteNodePool, ReusesFreedBlocksAndPassesOtherSizesOn )
{
	NoteNodePool pool;
	void *a = pool.Allocate( 100 );
	void *b = pool.Allocate( 100 );
	EXPECT_NE( a, b );
	EXPECT_EQ( (uintptr_t) a % alignof( std::max_align_t ), 0u );
	pool.Free( a, 100 );
	EXPECT_EQ( pool.Allocate( 100 ), a );
	// Far smaller or larger requests are the heap's (ASan checks the pairing).
	void *pSmall = pool.Allocate( 8 ), *pLarge = pool.Allocate( 1000 );
	pool.Free( pSmall, 8 );
	pool.Free( pLarge, 1000 );
	pool.Free( a, 100 );
	pool.Free( b, 100 );
}

namespace
{
NoteData MakeChart( int iNotes, int iTracks = 4 )
{
	NoteData nd;
	nd.SetNumTracks( iTracks );
	for( int i = 0; i < iNotes; ++i )
		nd.SetTapNote( i % iTracks, i * 12, TAP_ORIGINAL_TAP );
	return nd;
}
}

// Every track owns a pool: copies, moves, swaps and growing the track list
// must leave each chart whole and free nothing another chart still uses
// (ASan reports any node outliving its pool).
TEST( NoteNodePool, ChartsKeepTheirNotesThroughCopiesMovesAndSwaps )
{
	std::unique_ptr<NoteData> pOriginal( new NoteData( MakeChart( 3000 ) ) );
	NoteData copy( *pOriginal );
	NoteData assigned = MakeChart( 10 );
	assigned = *pOriginal;
	pOriginal->SetTapNote( 0, 5, TAP_ORIGINAL_MINE );
	pOriginal.reset(); // the copies' nodes are their own
	EXPECT_EQ( copy, assigned );
	EXPECT_EQ( copy.GetNumTapNotes(), 3000 );

	NoteData::const_iterator it = copy.begin( 1 );
	NoteData moved( std::move( copy ) );
	EXPECT_EQ( it, moved.begin( 1 ) ); // moving keeps the nodes
	copy.SetNumTracks( 2 );             // the moved-from chart stays usable
	copy.SetTapNote( 1, 48, TAP_ORIGINAL_TAP );
	EXPECT_EQ( copy.GetNumTapNotes(), 1 );

	NoteData other = MakeChart( 7, 2 );
	std::swap( moved, other );
	EXPECT_EQ( other.GetNumTapNotes(), 3000 );
	EXPECT_EQ( moved.GetNumTapNotes(), 7 );
	other.ClearAll();
	EXPECT_TRUE( other.IsEmpty() );
	for( int i = 0; i < 100; ++i )
		other.SetTapNote( 3, i, TAP_ORIGINAL_HOLD_HEAD ); // reuses the freed blocks
	EXPECT_EQ( other.GetNumTapNotes(), 100 );

	// More tracks move the existing ones to a new array.
	moved.SetNumTracks( 40 );
	EXPECT_EQ( moved.GetNumTapNotes(), 7 );
	std::vector<NoteData> aCharts( 3, assigned );
	aCharts.push_back( MakeChart( 50 ) );
	aCharts.erase( aCharts.begin() );
	EXPECT_EQ( aCharts[0], assigned );
	EXPECT_EQ( aCharts.back().GetNumTapNotes(), 50 );
}
