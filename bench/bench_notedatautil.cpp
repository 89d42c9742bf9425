// Every transform and turn over charts of growing length: the time per row
// should stay flat (linear in the chart, up to the maps' logarithm). Each
// operation is its own family so that its complexity is fitted on its own.
#include "core/global.h"
#include "charts/NoteData.h"
#include "charts/NoteDataUtil.h"
#include "core/RandomGenerator.h"
#include <benchmark/benchmark.h>
#include <string>

using namespace NoteDataUtil;

namespace
{
NoteData MakeChart( int iRows )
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

const char *const TRANSFORM_NAMES[NUM_TRANSFORM_TYPES] = {
	"NoHolds", "HoldsToRolls", "NoRolls", "NoMines", "Little", "Wide", "Big", "Quick", "BMRize",
	"Skippy", "Mines", "Echo", "Stomp", "Planted", "Floored", "Twister", "NoJumps", "NoHands",
	"NoQuads", "NoStretch" };
const char *const TURN_NAMES[NUM_TURN_TYPES] = {
	"Left", "Right", "Mirror", "Shuffle", "SuperShuffle", "SwapLeftRight", "SwapUpDown",
	"CouplesMirror", "SwapSides", "SoftShuffle", "SpookyShuffle", "SmartBlender" };

// Times fn( copy ) on a fresh copy of a chart of state.range( 0 ) rows. The
// copy is not timed: rebuilding a chart's nodes each round costs more than
// the quick transforms, and how the heap returns them is no part of those.
template<typename Fn>
void Measure( benchmark::State &state, Fn fn )
{
	const NoteData nd = MakeChart( (int) state.range( 0 ) );
	NoteData copy;
	for( auto _ : state )
	{
		state.PauseTiming();
		copy = nd;
		state.ResumeTiming();
		fn( copy );
		benchmark::DoNotOptimize( copy );
	}
	state.SetItemsProcessed( state.iterations() * state.range( 0 ) );
	state.SetComplexityN( state.range( 0 ) );
}

// The copy itself, for comparison.
void BM_CopyChart( benchmark::State &state )
{
	const NoteData nd = MakeChart( (int) state.range( 0 ) );
	for( auto _ : state )
	{
		NoteData copy = nd;
		benchmark::DoNotOptimize( copy );
	}
	state.SetItemsProcessed( state.iterations() * state.range( 0 ) );
	state.SetComplexityN( state.range( 0 ) );
}

void Sizes( benchmark::internal::Benchmark *b )
{
	b->Arg( 2500 )->Arg( 10000 )->Arg( 40000 )->Complexity( benchmark::oN );
}

const bool g_bRegistered = [] {
	Sizes( benchmark::RegisterBenchmark( "BM_CopyChart", BM_CopyChart ) );
	for( int i = 0; i < NUM_TRANSFORM_TYPES; ++i )
		Sizes( benchmark::RegisterBenchmark( (std::string( "BM_Transform/" ) + TRANSFORM_NAMES[i]).c_str(), [i]( benchmark::State &state ) {
			Measure( state, [i]( NoteData &nd ) { Transform( nd, (TransformType) i, STEPS_TYPE_DANCE_SINGLE ); } );
		} ) );
	for( int i = 0; i < NUM_TURN_TYPES; ++i )
		Sizes( benchmark::RegisterBenchmark( (std::string( "BM_Turn/" ) + TURN_NAMES[i]).c_str(), [i]( benchmark::State &state ) {
			Measure( state, [i]( NoteData &nd ) { Turn( nd, STEPS_TYPE_DANCE_SINGLE, (TurnType) i, 0, MAX_NOTE_ROW, 1 ); } );
		} ) );
	return true;
}();
}
