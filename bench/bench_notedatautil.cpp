// Every transform and turn over charts of growing length: the time per row
// should stay flat (linear in the chart, up to the maps' logarithm).
#include "global.h"
#include "NoteData.h"
#include "NoteDataUtil.h"
#include "RandomGenerator.h"
#include <benchmark/benchmark.h>

using namespace NoteDataUtil;

static NoteData MakeChart( int iRows )
{
	RandomGenerator rnd( 17 );
	NoteData nd;
	nd.SetNumTracks( 4 );
	for( int iRow = 0; iRow < iRows; iRow += 12 )
		for( int t = 0; t < 4; ++t )
		{
			const int iKind = rnd( 12 );
			if( iKind > 3 || nd.IsHoldNoteAtRow( t, iRow ) )
				continue;
			TapNote tn = iKind == 3 ? TAP_ORIGINAL_MINE : iKind == 2 ? TAP_ORIGINAL_HOLD_HEAD : TAP_ORIGINAL_TAP;
			tn.iDuration = iKind == 2 ? 24 + rnd( 72 ) : 0;
			PlaceNote( nd, t, iRow, tn );
		}
	return nd;
}

static void BM_Transform( benchmark::State &state )
{
	const NoteData nd = MakeChart( (int) state.range( 1 ) );
	for( auto _ : state )
	{
		NoteData copy = nd;
		Transform( copy, (TransformType) state.range( 0 ), STEPS_TYPE_DANCE_SINGLE );
		benchmark::DoNotOptimize( copy );
	}
	state.SetItemsProcessed( state.iterations() * state.range( 1 ) );
}
BENCHMARK( BM_Transform )->ArgsProduct( { benchmark::CreateDenseRange( 0, NUM_TRANSFORM_TYPES - 1, 1 ), { 2500, 10000 } } );

static void BM_Turn( benchmark::State &state )
{
	const NoteData nd = MakeChart( (int) state.range( 1 ) );
	for( auto _ : state )
	{
		NoteData copy = nd;
		Turn( copy, STEPS_TYPE_DANCE_SINGLE, (TurnType) state.range( 0 ), 0, MAX_NOTE_ROW, 1 );
		benchmark::DoNotOptimize( copy );
	}
	state.SetItemsProcessed( state.iterations() * state.range( 1 ) );
}
BENCHMARK( BM_Turn )->ArgsProduct( { benchmark::CreateDenseRange( 0, NUM_TURN_TYPES - 1, 1 ), { 2500, 10000 } } );
