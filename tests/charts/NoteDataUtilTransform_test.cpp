/*
 * Checks the chart transforms in three ways: each rule on a small chart with a known result, the
 * rules that add or move notes on a chart of 2000 beats, and general rules on random charts. The
 * cases sit in tables, and a helper transforms a copy, so the input remains for comparison. Notes
 * that a transform adds carry a different source from those the test sets, so the tests that
 * compare with an expected chart convert them first; otherwise charts with the same notes would
 * differ.
 */
#include "core/global.h"
#include "charts/NoteDataUtil.h"
#include "NoteDataUtilChecks.h"
#include <functional>

using namespace NoteDataUtil;

namespace
{
// A measure of iLines lines, empty but for the lines given.
CStdString Measure( int iLines, const std::map<int, const char *> &mapLines, int iTracks = 4 )
{
	CStdString s;
	for( int l = 0; l < iLines; ++l )
	{
		const auto it = mapLines.find( l );
		s += it != mapLines.end() ? CStdString( it->second ) : CStdString( iTracks, '0' );
		s += "\n";
	}
	return s;
}

// nd is a copy, so the caller's chart stays as it was. The steps type is dance-single for the
// 8-track charts too.
NoteData Transformed( NoteData nd, TransformType tt, int iStart = 0, int iEnd = MAX_NOTE_ROW )
{
	Transform( nd, tt, STEPS_TYPE_DANCE_SINGLE, iStart, iEnd );
	return nd;
}
}

TEST( Transform, EachRuleOnASmallChart )
{
	struct Case { TransformType tt; CStdString sIn, sOut; int iTracks; };
	const Case aCases[] = {
		{ TRANSFORM_NOHOLDS, "2400\n3300\n", "1400\n0300\n" },
		{ TRANSFORM_NOROLLS, "2400\n3300\n", "2200\n3300\n" },
		{ TRANSFORM_HOLDSTOROLLS, "2400\n3300\n", "4400\n3300\n" },
		{ TRANSFORM_NOMINES, "1M00\n00M1\n", "1000\n0001\n" },
		{ TRANSFORM_LITTLE, "1000\n0100\n0010\n0001\n00K0\n0000\n0000\n0000\n", "1000\n0000\n0010\n0000\n00K0\n0000\n0000\n0000\n" },
		{ TRANSFORM_WIDE, "1000\n0001\n1100\n0000\n", "1010\n0101\n1100\n0000\n" },
		{ TRANSFORM_BIG, "1000\n0100\n0000\n0000\n", Measure( 8, { { 0, "1000" }, { 1, "0010" }, { 2, "0100" } } ) },
		{ TRANSFORM_QUICK, Measure( 8, { { 0, "1000" }, { 1, "0100" } } ), Measure( 16, { { 0, "1000" }, { 1, "0010" }, { 2, "0100" } } ) },
		{ TRANSFORM_SKIPPY, "1000\n0100\n0000\n0000\n", Measure( 16, { { 0, "1000" }, { 3, "0100" }, { 4, "0100" } } ) },
		{ TRANSFORM_MINES, "1000\n0200\n0300\n0001\n", Measure( 8, { { 0, "1000" }, { 1, "M000" }, { 2, "0200" }, { 4, "0300" }, { 5, "0M00" }, { 6, "0001" } } ) },
		{ TRANSFORM_ECHO, "1000\n0100\n0000\n0001\n", Measure( 8, { { 0, "1000" }, { 1, "1000" }, { 2, "0100" }, { 3, "0100" }, { 6, "0001" } } ) },
		{ TRANSFORM_STOMP, "1000\n0100\n1010\n0000\n", "1001\n0110\n1010\n0000\n" },
		{ TRANSFORM_PLANTED, "1000\n0100\n0000\n0010\n", "2000\n3200\n0300\n0010\n" },
		{ TRANSFORM_FLOORED, "1000\n0100\n0000\n0010\n", Measure( 16, { { 0, "2000" }, { 3, "3000" }, { 4, "0200" }, { 11, "0300" }, { 12, "0010" } } ) },
		{ TRANSFORM_TWISTER, Measure( 8, { { 0, "1000" }, { 1, "0100" }, { 2, "1000" }, { 3, "0100" } } ), Measure( 8, { { 0, "1000" }, { 1, "0010" }, { 2, "1000" }, { 3, "0010" } } ) },
		{ TRANSFORM_NOJUMPS, "1111\n0110\n", "1000\n0100\n" },
		{ TRANSFORM_NOQUADS, "1111\n0110\n", "1110\n0110\n" },
		{ TRANSFORM_NOHANDS, "2000\n3111\n0111\n", "2000\n3100\n0110\n" }, // the hold counts until it ends
		{ TRANSFORM_NOSTRETCH, "10000100\n10010000\n", "10000000\n10010000\n", 8 },
	};
	for( const Case &c : aCases )
	{
		// A case that leaves out iTracks gets zero from the aggregate's initialisation, which
		// stands for 4.
		const int iTracks = c.iTracks ? c.iTracks : 4;
		NoteData out = Transformed( Chart( c.sIn, iTracks ), c.tt );
		ConvertAdditionsToRegular( out );
		EXPECT_EQ( GetNoteText( out ), GetNoteText( Chart( c.sOut, iTracks ) ) ) << "transform " << c.tt;
	}
}

// The rules that store cells while they walk the chart, on a chart long
// enough that its tracks move in memory many times meanwhile: every cell
// lands where the rule says, as on a short chart.
TEST( Transform, RulesThatAddNotesKeepTheirPlaceOnALongChart )
{
	const int BEATS = 2000, EIGHTH = ROWS_PER_BEAT / 2, SIXTEENTH = ROWS_PER_BEAT / 4;
	typedef std::function<void( NoteData &in, NoteData &out )> Build;
	// build fills the chart and what the rule makes of it, bar the chart's
	// own cells when the rule only adds.
	struct Case { TransformType tt; Build build; bool bOnlyAdds = true; };
	const Case aCases[] = {
		// 4ths alternating between two tracks: an 8th between each pair.
		{ TRANSFORM_BIG, [&]( NoteData &in, NoteData &out ) {
			for( int b = 0; b < BEATS; ++b )
			{
				in.SetTapNote( b % 2, b * ROWS_PER_BEAT, TAP_ORIGINAL_TAP );
				// The last tap has no next one to pair with, so 2000 taps gain 1999.
				if( b + 1 < BEATS )
					out.SetTapNote( 2, b * ROWS_PER_BEAT + EIGHTH, TAP_ORIGINAL_TAP );
			} } },
		{ TRANSFORM_QUICK, [&]( NoteData &in, NoteData &out ) {
			for( int e = 0; e < BEATS * 2; ++e )
			{
				in.SetTapNote( e % 2, e * EIGHTH, TAP_ORIGINAL_TAP );
				if( e + 1 < BEATS * 2 )
					out.SetTapNote( 2, e * EIGHTH + SIXTEENTH, TAP_ORIGINAL_TAP );
			} } },
		// 4ths in one track: a copy a 16th before each but the first.
		{ TRANSFORM_SKIPPY, [&]( NoteData &in, NoteData &out ) {
			for( int b = 0; b < BEATS; ++b )
			{
				in.SetTapNote( 0, b * ROWS_PER_BEAT, TAP_ORIGINAL_TAP );
				// The copy takes the track of the later tap and sits at b * 48 - 12: for beat 1,
				// row 36.
				if( b > 0 )
					out.SetTapNote( 0, b * ROWS_PER_BEAT - SIXTEENTH, TAP_ORIGINAL_TAP );
			} } },
		// An echo (a mine) an 8th after each 4th but the last.
		{ TRANSFORM_ECHO, [&]( NoteData &in, NoteData &out ) {
			for( int b = 0; b < BEATS; ++b )
			{
				in.SetTapNote( 0, b * ROWS_PER_BEAT, TAP_ORIGINAL_TAP );
				if( b + 1 < BEATS )
					out.SetTapNote( 0, b * ROWS_PER_BEAT + EIGHTH, TAP_ORIGINAL_TAP );
			} } },
		{ TRANSFORM_MINES, [&]( NoteData &in, NoteData &out ) {
			for( int b = 0; b < BEATS; ++b )
			{
				in.SetTapNote( 0, b * ROWS_PER_BEAT, TAP_ORIGINAL_TAP );
				if( b + 1 < BEATS )
					out.SetTapNote( 0, b * ROWS_PER_BEAT + EIGHTH, TAP_ORIGINAL_MINE );
			} } },
		// A run of 8ths in one track: every second tap moves across.
		{ TRANSFORM_TWISTER, [&]( NoteData &in, NoteData &out ) {
			for( int e = 0; e < BEATS * 2; ++e )
			{
				in.SetTapNote( 0, e * EIGHTH, TAP_ORIGINAL_TAP );
				// Odd 8ths go to track 3 and even ones stay in track 0.
				out.SetTapNote( e % 2 ? 3 : 0, e * EIGHTH, TAP_ORIGINAL_TAP );
			} }, false },
	};
	for( const Case &c : aCases )
	{
		NoteData in, expected;
		in.SetNumTracks( 4 );
		expected.SetNumTracks( 4 );
		c.build( in, expected );
		// The input's own cells join the expected ones only when the rule adds. Twister's build
		// writes its whole result, and merging the input would bring back the taps it moved.
		for( int t = 0; c.bOnlyAdds && t < 4; ++t )
			for( NoteData::const_iterator it = in.begin( t ); it != in.end( t ); ++it )
				expected.SetTapNote( t, it->first, it->second );
		NoteData out = Transformed( in, c.tt );
		ConvertAdditionsToRegular( out );
		EXPECT_EQ( out, expected ) << "transform " << c.tt;
	}
}

TEST( Transform, AddedNotesAreMarkedUntilConverted )
{
	// The tap at row 0 is echoed an 8th later, at row 24.
	NoteData nd = Transformed( Chart( "1000\n0000\n0000\n0001\n" ), TRANSFORM_ECHO );
	EXPECT_EQ( nd.GetTapNote( 0, 0 ).source, TapNote::original );
	EXPECT_EQ( nd.GetTapNote( 0, 24 ).source, TapNote::addition );
	ConvertAdditionsToRegular( nd );
	EXPECT_EQ( nd.GetTapNote( 0, 24 ).source, TapNote::original );
}

TEST( Transform, RangeLeavesOtherRowsAlone )
{
	NoteData nd = RandomChart( 3, 4, 400 );
	// Nothing may reach across the range's edges for the comparison to hold.
	for( int t = 0; t < 4; ++t )
		for( int iEdge : { 96, 192 } )
		{
			int iHead;
			// Replacing the head with a tap removes the hold, as its length is kept in the head.
			if( nd.IsHoldNoteAtRow( t, iEdge, &iHead ) )
				nd.SetTapNote( t, iHead, TAP_ORIGINAL_TAP );
		}
	// The same range is cleared from the untouched chart and from each result, so what is left to
	// compare is the rows outside it.
	NoteData outside = nd;
	outside.ClearRange( 96, 192 );
	for( int tt = 0; tt < NUM_TRANSFORM_TYPES; ++tt )
	{
		NoteData out = Transformed( nd, (TransformType) tt, 96, 192 );
		out.ClearRange( 96, 192 );
		EXPECT_EQ( out, outside ) << "transform " << tt;
	}
}

TEST( Transform, RandomChartsStayValidAndCountsFollowTheRule )
{
	// SAME demands equal note counts in every row, while FEWER and MORE let rows change one way
	// only and also accept no change.
	enum Counts { SAME, FEWER, MORE };
	typedef std::function<bool( const NoteData &before, const NoteData &after )> Check;
	auto None = []( const NoteData &, const NoteData & ) { return true; };
	struct Case { TransformType tt; Counts counts; Check check; };
	// NoMines and Mines are SAME because NotesPerRow leaves mines out, and the hold rules are SAME
	// because a hold head counts as one note, like the tap it replaces. The check covers what the
	// counts can't show.
	const Case aCases[] = {
		{ TRANSFORM_NOHOLDS, SAME, []( const NoteData &, const NoteData &a ) { return a.GetNumHoldNotes() == 0; } },
		{ TRANSFORM_HOLDSTOROLLS, SAME, []( const NoteData &b, const NoteData &a ) {
			return a.GetNumHoldNotes() == 0 && a.GetNumRolls() == b.GetNumHoldNotes() + b.GetNumRolls(); } },
		{ TRANSFORM_NOROLLS, SAME, []( const NoteData &, const NoteData &a ) { return a.GetNumRolls() == 0; } },
		{ TRANSFORM_NOMINES, SAME, []( const NoteData &, const NoteData &a ) { return a.GetNumMines() == 0; } },
		{ TRANSFORM_LITTLE, FEWER, []( const NoteData &, const NoteData &a ) {
			for( const auto &row : NotesPerRow( a ) )
				if( row.first % ROWS_PER_BEAT != 0 )
					return false;
			return true; } },
		{ TRANSFORM_WIDE, MORE, None }, { TRANSFORM_BIG, MORE, None }, { TRANSFORM_QUICK, MORE, None },
		{ TRANSFORM_BMRIZE, MORE, None }, { TRANSFORM_SKIPPY, MORE, None },
		{ TRANSFORM_MINES, SAME, []( const NoteData &b, const NoteData &a ) { return a.GetNumMines() > b.GetNumMines(); } },
		{ TRANSFORM_ECHO, MORE, None }, { TRANSFORM_STOMP, MORE, None },
		{ TRANSFORM_PLANTED, SAME, []( const NoteData &b, const NoteData &a ) { return a.GetNumHoldNotes() > b.GetNumHoldNotes(); } },
		{ TRANSFORM_FLOORED, SAME, []( const NoteData &b, const NoteData &a ) { return a.GetNumHoldNotes() > b.GetNumHoldNotes(); } },
		{ TRANSFORM_TWISTER, SAME, None },
		{ TRANSFORM_NOJUMPS, FEWER, []( const NoteData &, const NoteData &a ) { return a.GetNumJumps() == 0; } },
		{ TRANSFORM_NOHANDS, FEWER, []( const NoteData &, const NoteData &a ) { return a.GetNumHands() == 0; } },
		{ TRANSFORM_NOQUADS, FEWER, []( const NoteData &, const NoteData &a ) { return a.GetNumQuads() == 0; } },
		{ TRANSFORM_NOSTRETCH, FEWER, None },
	};
	for( int iSeed = 1; iSeed <= 6; ++iSeed )
	{
		// Seeds 3 and 6 use 8 tracks, the others 4.
		const int iTracks = iSeed % 3 == 0 ? 8 : 4;
		const NoteData nd = RandomChart( iSeed, iTracks, 3000 );
		const std::map<int, int> mapBefore = NotesPerRow( nd );
		for( const Case &c : aCases )
		{
			const NoteData out = Transformed( nd, c.tt );
			EXPECT_TRUE( IsValidChart( out, nd.GetLastRow() + 1 ) ) << "transform " << c.tt << " seed " << iSeed;
			EXPECT_TRUE( c.check( nd, out ) ) << "transform " << c.tt << " seed " << iSeed;
			const std::map<int, int> mapAfter = NotesPerRow( out );
			if( c.counts == SAME )
			{
				EXPECT_EQ( mapAfter, mapBefore ) << "transform " << c.tt;
				continue;
			}
			// Rows only lose notes (or only gain them).
			const std::map<int, int> &mapFewer = c.counts == FEWER ? mapAfter : mapBefore;
			const std::map<int, int> &mapMore = c.counts == FEWER ? mapBefore : mapAfter;
			// Walking the map that should be smaller catches both a row with too many notes and a
			// row the other map lacks, which counts as 0 there. With FEWER, a row that went from 1
			// note to 2 fails, as 2 is not at most 1.
			for( const auto &row : mapFewer )
				EXPECT_LE( row.second, mapMore.count( row.first ) ? mapMore.at( row.first ) : 0 ) << "transform " << c.tt << " row " << row.first;
		}
	}
}
