/*
 * Runs the chart editing, conversion and lighting operations on small charts built by hand and
 * compares each result with an expected chart or its note text. On random charts the tests check
 * rules instead, such as validity, width and no row lost. Rows count 48 to a beat and 192 to a
 * measure, and a line of chart text covers 192 rows divided by the number of lines in its measure.
 */
#include "core/global.h"
#include "charts/NoteDataUtil.h"
#include "NoteDataUtilChecks.h"
#include "charts/PadGeometry.h"

using namespace NoteDataUtil;

namespace
{
NoteData Notes( int iTracks, std::initializer_list<std::pair<int, int>> aTrackRows )
{
	NoteData nd;
	nd.SetNumTracks( iTracks );
	for( const auto &tr : aTrackRows )
		nd.SetTapNote( tr.first, tr.second, TAP_ORIGINAL_TAP );
	return nd;
}

// A hold's length lives in its head cell, in rows, so storing this one cell makes the whole hold.
TapNote Hold( int iDuration )
{
	TapNote tn = TAP_ORIGINAL_HOLD_HEAD;
	tn.iDuration = iDuration;
	return tn;
}
}

// Closing rows 48 to 95 drops the taps at 48 and 72, moves 96 to 48 and 200 to 152, and cuts the
// hold that ended at 60 back to row 48.
TEST( ShiftRows, NegativeErasesTheClosedRowsAndPullsTheRestUp )
{
	NoteData nd = Notes( 4, { { 1, 48 }, { 2, 72 }, { 3, 96 }, { 1, 200 } } );
	nd.SetTapNote( 0, 0, Hold( 60 ) ); // ends inside the closed rows
	ShiftRows( nd, 48, -48 );
	NoteData expected = Notes( 4, { { 3, 48 }, { 1, 152 } } );
	expected.SetTapNote( 0, 0, Hold( 48 ) );
	EXPECT_EQ( nd, expected );
}

TEST( ShiftRows, PositiveMovesLaterNotesAndStretchesHoldsOverTheStart )
{
	NoteData nd = Notes( 4, { { 1, 48 }, { 0, 96 } } );
	nd.SetTapNote( 0, 0, Hold( 60 ) );
	ShiftRows( nd, 48, 48 );
	NoteData expected = Notes( 4, { { 1, 96 }, { 0, 144 } } );
	expected.SetTapNote( 0, 0, Hold( 108 ) );
	EXPECT_EQ( nd, expected );
	EXPECT_TRUE( IsValidChart( nd ) );
}

// Doubling 96 rows adds 96, so the tap at 144, past the region, lands on 240.
TEST( ScaleRegion, ScalesTheRegionAndMovesLaterNotesByItsGrowth )
{
	NoteData nd = Notes( 4, { { 1, 48 }, { 2, 96 }, { 3, 144 } } );
	nd.SetTapNote( 0, 0, Hold( 24 ) );
	ScaleRegion( nd, 2, 0, 96 );
	NoteData expected = Notes( 4, { { 1, 96 }, { 2, 192 }, { 3, 240 } } );
	expected.SetTapNote( 0, 0, Hold( 48 ) );
	EXPECT_EQ( nd, expected );

	ScaleRegion( nd, 0.5f, 0, 192 );
	EXPECT_EQ( nd.GetTapNote( 2, 96 ).type, TapNote::tap );
	EXPECT_EQ( nd.GetTapNote( 3, 144 ).type, TapNote::tap );
	EXPECT_EQ( nd.GetTapNote( 0, 0 ).iDuration, 24 );
}

// On the 48-row grid 70 is 22 from row 48 and goes down, 73 is 23 from row 96 and goes up, and 300
// lies past the range. Both ends of the hold snap, 100 to 96 and 140 to 144, which makes it 48
// long.
TEST( SnapToNearestNoteType, MovesNotesToTheNearestGridRow )
{
	NoteData nd = Notes( 4, { { 0, 50 }, { 1, 70 }, { 2, 73 }, { 3, 300 } } );
	nd.SetTapNote( 3, 100, Hold( 40 ) );
	SnapToNearestNoteType( nd, NOTE_TYPE_4TH, NOTE_TYPE_4TH, 0, 200 );
	NoteData expected = Notes( 4, { { 0, 48 }, { 1, 48 }, { 2, 96 }, { 3, 300 } } );
	expected.SetTapNote( 3, 96, Hold( 48 ) );
	EXPECT_EQ( nd, expected );

	// With two grids the nearer row of either wins: 8ths (24) and 12ths (16).
	NoteData two = Notes( 1, { { 0, 30 }, { 0, 60 } } );
	SnapToNearestNoteType( two, NOTE_TYPE_8TH, NOTE_TYPE_12TH, 0, MAX_NOTE_ROW );
	EXPECT_EQ( two, Notes( 1, { { 0, 32 }, { 0, 64 } } ) );
}

TEST( Alter, EachOperationOnTheClipboard )
{
	const CStdString sIn = "1000\n0100\n0011\n0000\n";
	// Copying a half copies its empty cells too, so 0011 becomes 0000 when left goes to right.
	// Collapsing left packs a row's notes against track 0 and keeps their number, and shifting
	// wraps at the edge. Backwards swaps rows 0 and 96, so the empty line stays last.
	const struct { AlterType at; const char *szOut; } aCases[] = {
		{ ALTER_BACKWARDS, "0011\n0100\n1000\n0000\n" },
		{ ALTER_SWAP_SIDES, "0010\n0001\n1100\n0000\n" },
		{ ALTER_COPY_LEFT_TO_RIGHT, "1010\n0101\n0000\n0000\n" },
		{ ALTER_COPY_RIGHT_TO_LEFT, "0000\n0000\n1111\n0000\n" },
		{ ALTER_CLEAR_LEFT, "0000\n0000\n0011\n0000\n" },
		{ ALTER_CLEAR_RIGHT, "1000\n0100\n0000\n0000\n" },
		{ ALTER_COLLAPSE_TO_ONE, "1000\n1000\n1000\n0000\n" },
		{ ALTER_COLLAPSE_LEFT, "1000\n1000\n1100\n0000\n" },
		{ ALTER_SHIFT_LEFT, "0001\n1000\n0110\n0000\n" },
		{ ALTER_SHIFT_RIGHT, "0100\n0010\n1001\n0000\n" },
	};
	for( const auto &c : aCases )
	{
		NoteData nd = Chart( sIn );
		Alter( nd, c.at );
		EXPECT_EQ( GetNoteText( nd ), GetNoteText( Chart( c.szOut ) ) ) << "alter " << c.at;
	}
}

TEST( Alter, HoldsStayValid )
{
	for( int at = 0; at < NUM_ALTER_TYPES; ++at )
	{
		NoteData nd = RandomChart( 9, 5, 2000 );
		// Read before Alter changes the chart, because the limit has to come from the input.
		const int iLast = nd.GetLastRow();
		Alter( nd, (AlterType) at );
		EXPECT_TRUE( IsValidChart( nd, iLast + 1 ) ) << "alter " << at;
	}
}

// The window's offset runs 0, 1, 2, 1, 0 over the five measures, so the tap in track 3 of the
// fourth one lands in 3 + 1 = 4.
TEST( WidenBySlidingWindow, TheWindowMovesAMeasureAtATimeAndTurnsAtTheEdge )
{
	const NoteData in = Notes( 4, { { 0, 0 }, { 0, 192 }, { 0, 384 }, { 3, 576 }, { 0, 768 } } );
	NoteData out;
	WidenBySlidingWindow( in, out, 6 );
	EXPECT_EQ( out, Notes( 6, { { 0, 0 }, { 1, 192 }, { 2, 384 }, { 4, 576 }, { 0, 768 } } ) );
}

// In the second row the hold that ends there takes one of the four presses, so three of the five
// taps stay, while the third row keeps four. The taps dropped are those in the highest tracks.
TEST( RemoveUnplayableRows, AtMostFourPressesCountingHolds )
{
	NoteData nd = Chart( "200000\n311111\n011111\n", 6 );
	RemoveUnplayableRows( nd );
	EXPECT_EQ( GetNoteText( nd ), GetNoteText( Chart( "200000\n311100\n011110\n", 6 ) ) );
}

TEST( LoadConverted, WideningVisitsEveryPadAndNarrowingFolds )
{
	NoteData dbl;
	LoadConverted( Notes( 4, { { 0, 0 }, { 3, 192 }, { 2, 384 } } ), STEPS_TYPE_DANCE_SINGLE, dbl, STEPS_TYPE_DANCE_DOUBLE );
	EXPECT_EQ( dbl, Notes( 8, { { 0, 0 }, { 7, 192 }, { 2, 384 } } ) );

	NoteData single;
	// Tracks 0 and 4 of row 0 fold onto the same track and merge into one tap, and track 5 becomes
	// 1.
	LoadConverted( Notes( 8, { { 0, 0 }, { 4, 0 }, { 3, 48 }, { 5, 48 } } ), STEPS_TYPE_DANCE_DOUBLE, single, STEPS_TYPE_DANCE_SINGLE );
	EXPECT_EQ( single, Notes( 4, { { 0, 0 }, { 3, 48 }, { 1, 48 } } ) );

	// Any steps type to any other leaves a valid chart of the new width.
	const NoteData rnd = RandomChart( 4, 10, 3000 );
	for( StepsType st : { STEPS_TYPE_DANCE_SOLO, STEPS_TYPE_DANCE_THREEPANEL, STEPS_TYPE_TECHNO_DOUBLE8, STEPS_TYPE_BM_SINGLE7 } )
	{
		NoteData out;
		LoadConverted( rnd, STEPS_TYPE_PUMP_DOUBLE, out, st );
		EXPECT_EQ( out.GetNumTracks(), PadGeometry::GetNumTracks( st ) );
		EXPECT_TRUE( IsValidChart( out, rnd.GetLastRow() + 1 ) ) << st;
		// Folding may merge notes within a row, so only the number of rows that have notes is
		// compared.
		EXPECT_EQ( NotesPerRow( out ).size(), NotesPerRow( rnd ).size() ) << "no row lost, steps type " << st;
	}
}

TEST( NotesOfType, ClearingAndKeepingSplitTheChart )
{
	NoteData nd = RandomChart( 2, 4, 800 );
	nd.SetTapNote( 1, 8, TAP_ORIGINAL_AUTO_KEYSOUND );
	nd.SetTapNote( 3, 500, TAP_ORIGINAL_AUTO_KEYSOUND );
	NoteData cleared = nd, kept = nd;
	ClearNotesOfType( cleared, TapNote::autoKeysound );
	KeepOnlyNotesOfType( kept, TapNote::autoKeysound );
	EXPECT_EQ( kept.GetNumNonEmptyCells(), 2 );
	EXPECT_EQ( cleared.GetNumNonEmptyCells() + 2, nd.GetNumNonEmptyCells() );
	for( int t = 0; t < 4; ++t )
		for( NoteData::const_iterator it = kept.begin( t ); it != kept.end( t ); ++it )
			cleared.SetTapNote( t, it->first, it->second );
	EXPECT_EQ( cleared, nd );
}

TEST( Lights, FromTwoChartsFillsMarqueeAndBass )
{
	const NoteData marquee = Chart( "1000\n0200\n0300\n000M\n" );
	const NoteData bass = Chart( "0100\n0000\n0010\n0000\n" );
	NoteData out;
	LoadTransformedLightsFromTwo( marquee, bass, out );
	EXPECT_EQ( GetNoteText( out ), GetNoteText( Chart( "10000011\n02000000\n03000011\n00000000\n", 8 ) ) );
}

TEST( LightsDeathTest, FromTwoChartsNeedsFourMarqueeTracks )
{
	const NoteData three = Chart( "100\n", 3 ), four = Chart( "1000\n" );
	NoteData out;
	EXPECT_DEATH( LoadTransformedLightsFromTwo( three, four, out ), "marquee chart of at least 4 tracks" );
}

TEST( Lights, FromOneChartTheBassFollowsTheBeat )
{
	NoteData out;
	LoadTransformedLights( Chart( "1000\n0100\n0000\n0000\n0011\n0000\n0000\n0000\n" ), out, 8 );
	EXPECT_EQ( GetNoteText( out ), GetNoteText( Chart( "10000011\n01000000\n00000000\n00000000\n00110011\n00000000\n00000000\n00000000\n", 8 ) ) );

	// A three-panel chart still lights the marquee.
	LoadTransformedLights( Chart( "100\n001\n", 3 ), out, 8 );
	// Two rows of one marquee and two bass taps make 6. The first call left 8 taps in out, so the
	// count also shows that the old cells are gone.
	EXPECT_EQ( out.GetNumTapNotes(), 6 );
	EXPECT_EQ( out.GetNumTapNotes( 0, MAX_NOTE_ROW ) - out.GetNumTapNotes(), 0 );
}

TEST( Lights, EveryNoteRowLightsAllButTheButtons )
{
	NoteData out;
	LoadLightsFromEveryNoteRow( Chart( "1000\n0M00\n0011\n0000\n" ), out );
	EXPECT_EQ( GetNoteText( out ), GetNoteText( Chart( "11110011\n00000000\n11110011\n00000000\n", 8 ) ) );
}
