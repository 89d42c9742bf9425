/*
 * Checks that blending columns moves notes between tracks without changing how many each row has.
 * Blended runs one mode with one seed over a copy of a chart, so a test can compare the result
 * with its source or with another run. Random charts cover the general rules, while Stream gives a
 * chart whose original track can be worked out from the row alone. The tests depend on fixed
 * seeds, so a change in how random numbers are drawn can alter which charts they see.
 */
#include "core/global.h"
#include "charts/ColumnBlender.h"
#include "NoteDataUtilChecks.h"

namespace
{
NoteData Blended( NoteData nd, ColumnBlender::Mode mode, int iSeed )
{
	ColumnBlender( iSeed ).Blend( nd, mode, 0, MAX_NOTE_ROW );
	return nd;
}

// A stream: one tap every 16th, walking across the tracks.
NoteData Stream( int iTracks, int iRows )
{
	NoteData nd;
	nd.SetNumTracks( iTracks );
	for( int iRow = 0; iRow < iRows; iRow += 12 )
		nd.SetTapNote( (iRow / 12) % iTracks, iRow, TAP_ORIGINAL_TAP );
	return nd;
}
}

TEST( ColumnBlender, EveryModeRepeatsForASeedAndKeepsEachRow )
{
	const NoteData nd = RandomChart( 21, 6, 4000 );
	for( ColumnBlender::Mode mode : { ColumnBlender::SHUFFLE, ColumnBlender::SPOOKY, ColumnBlender::SUPER, ColumnBlender::SMART } )
	{
		const NoteData out = Blended( nd, mode, 99 );
		EXPECT_EQ( out, Blended( nd, mode, 99 ) ) << mode;
		// Shuffle has only 720 permutations for 6 tracks, so two seeds could coincide by chance
		// and these two must be ones that differ.
		EXPECT_NE( out, Blended( nd, mode, 100 ) ) << mode;
		EXPECT_EQ( NotesPerRow( out ), NotesPerRow( nd ) ) << mode;
		EXPECT_EQ( out.GetNumMines(), nd.GetNumMines() ) << mode;
		EXPECT_EQ( out.GetNumHoldNotes(), nd.GetNumHoldNotes() ) << mode;
		// The end row is exclusive, hence the + 1 that still admits the last row.
		EXPECT_TRUE( IsValidChart( out, nd.GetLastRow() + 1 ) ) << mode;
	}
}

TEST( ColumnBlender, PermutationsKeepColumnsTogether )
{
	// Shuffle: one permutation for the chart; Spooky: one per measure.
	const NoteData nd = Stream( 4, 192 * 8 );
	for( ColumnBlender::Mode mode : { ColumnBlender::SHUFFLE, ColumnBlender::SPOOKY } )
	{
		const NoteData out = Blended( nd, mode, 5 );
		std::map<std::pair<int, int>, int> mapTarget; // (scope, old track) -> new track
		for( int t = 0; t < 4; ++t )
			for( NoteData::const_iterator it = out.begin( t ); it != out.end( t ); ++it )
			{
				const int iScope = mode == ColumnBlender::SHUFFLE ? 0 : it->first / ROWS_PER_MEASURE;
				// Stream put each tap on track (row / 12) % 4, so the row tells the old track. Row
				// 204 gives 17 % 4 = 1, in scope 1 for Spooky.
				const auto key = std::make_pair( iScope, (it->first / 12) % 4 );
				EXPECT_TRUE( !mapTarget.count( key ) || mapTarget[key] == t ) << mode << " row " << it->first;
				mapTarget[key] = t;
			}
	}
}

TEST( ColumnBlender, SmartBlendAddsNoJacksToAStream )
{
	const NoteData out = Blended( Stream( 4, 192 * 16 ), ColumnBlender::SMART, 3 );
	int iLastTrack = -1;
	int iRow = -1;
	while( out.GetNextRowInAllTracks( iRow ) )
	{
		int iTrack = 0;
		// The search has no bound of its own; it ends because the row just found has a note on
		// some track.
		while( out.GetTapNote( iTrack, iRow ).type == TapNote::empty )
			++iTrack;
		EXPECT_NE( iTrack, iLastTrack ) << "row " << iRow;
		iLastTrack = iTrack;
	}
	// Plain per-row dealing does repeat columns somewhere in so long a stream.
	const NoteData super = Blended( Stream( 4, 192 * 16 ), ColumnBlender::SUPER, 3 );
	bool bJack = false;
	for( int r = 12; r < 192 * 16 && !bJack; r += 12 )
		for( int t = 0; t < 4; ++t )
			bJack |= super.GetTapNote( t, r ).type != TapNote::empty && super.GetTapNote( t, r - 12 ).type != TapNote::empty;
	EXPECT_TRUE( bJack );
}
