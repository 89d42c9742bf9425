/*
 * Pins down how a chart stores its notes by track and row: what writes, holds, copies and range
 * copies leave in the cells, and what walking, counting, Lua text and judgement queries read from
 * them. A test builds its own chart, gives it tracks first, as a new one has none, then writes
 * cells and reads them back, so the tests share no state. A hold is a single head cell with a
 * duration. Rows run 48 to the beat.
 */
#include "core/global.h"
#include "charts/NoteData.h"
#include "charts/NoteDataWithScoring.h"
#include "charts/TimingData.h"
#include "ChartFixtures.h"
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

TEST( TapNote, NewCellDefaults )
{
	TapNote tn;
	EXPECT_EQ( tn.type, TapNote::empty );
	EXPECT_EQ( tn.sAttackModifiers, "" );
	EXPECT_EQ( tn.result.tns, TNS_NONE );
	EXPECT_EQ( tn.HoldResult.hns, HNS_NONE );
	EXPECT_EQ( tn.HoldResult.fLife, 1.0f );
	EXPECT_EQ( tn.HoldResult.iLastHeldRow, 0 );
	EXPECT_FALSE( tn.HoldResult.bHeld || tn.HoldResult.bActive );
	EXPECT_EQ( TAP_ORIGINAL_ROLL_HEAD.subType, TapNote::hold_head_roll );
}

TEST( NoteData, StructureAndCells )
{
	NoteData nd;
	EXPECT_EQ( nd.GetNumTracks(), 0 );
	nd.SetNumTracks( 3 );
	EXPECT_TRUE( nd.IsEmpty() );
	nd.SetTapNote( 2, 10, TAP_ORIGINAL_MINE );
	nd.SetTapNote( 0, -1, TAP_ORIGINAL_TAP ); // ignored
	EXPECT_EQ( nd.GetTapNote( 2, 10 ).type, TapNote::mine );
	EXPECT_EQ( nd.GetTapNote( 0, -1 ).type, TapNote::empty );
	EXPECT_EQ( nd.GetNumNonEmptyCells(), 1 );

	NoteData copy = nd;
	nd.SetTapNote( 2, 10, TAP_EMPTY );
	EXPECT_TRUE( nd.IsEmpty() );
	EXPECT_FALSE( copy.IsEmpty() );

	// ClearAll drops the notes but keeps the 3 tracks; Init drops the tracks as well, so a chart
	// needs SetNumTracks again after it.
	copy.ClearAll();
	EXPECT_TRUE( copy.IsEmpty() );
	EXPECT_EQ( copy.GetNumTracks(), 3 );
	copy.Init();
	EXPECT_EQ( copy.GetNumTracks(), 0 );
}

// Appending is SetTapNote for rows in order; a row not past the last cell
// still lands (or replaces) like SetTapNote.
TEST( NoteData, AppendTapNoteActsAsSetTapNote )
{
	NoteData nd;
	nd.SetNumTracks( 1 );
	nd.AppendTapNote( 0, 10, TAP_ORIGINAL_TAP );
	nd.AppendTapNote( 0, 20, TAP_ORIGINAL_MINE );
	nd.AppendTapNote( 0, 5, TAP_ORIGINAL_TAP );   // before the end
	nd.AppendTapNote( 0, 20, TAP_ORIGINAL_ATTACK ); // an existing row
	NoteData set;
	set.SetNumTracks( 1 );
	set.SetTapNote( 0, 5, TAP_ORIGINAL_TAP );
	set.SetTapNote( 0, 10, TAP_ORIGINAL_TAP );
	set.SetTapNote( 0, 20, TAP_ORIGINAL_ATTACK );
	EXPECT_EQ( nd, set );
}

namespace
{
// Note i goes to track i % iTracks at row i * 12, so no two share a cell and GetNumTapNotes equals
// iNotes. With 4 tracks, note 5 is on track 1, row 60.
NoteData MakeChart( int iNotes, int iTracks = 4 )
{
	NoteData nd;
	nd.SetNumTracks( iTracks );
	for( int i = 0; i < iNotes; ++i )
		nd.SetTapNote( i % iTracks, i * 12, TAP_ORIGINAL_TAP );
	return nd;
}
}

// Copies, moves, swaps and growing the track list leave each chart whole
// and free nothing another chart still uses.
TEST( NoteData, ChartsKeepTheirNotesThroughCopiesMovesAndSwaps )
{
	std::unique_ptr<NoteData> pOriginal( new NoteData( MakeChart( 3000 ) ) );
	NoteData copy( *pOriginal );
	NoteData assigned = MakeChart( 10 );
	assigned = *pOriginal;
	// The original is changed and freed only once both copies exist; cells still shared with it
	// would be dangling when the copies are compared and counted.
	pOriginal->SetTapNote( 0, 5, TAP_ORIGINAL_MINE );
	pOriginal.reset(); // the copies' cells are their own
	EXPECT_EQ( copy, assigned );
	EXPECT_EQ( copy.GetNumTapNotes(), 3000 );

	NoteData::const_iterator it = copy.begin( 1 );
	NoteData moved( std::move( copy ) );
	EXPECT_EQ( it, moved.begin( 1 ) ); // moving keeps the cells where they are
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
		other.SetTapNote( 3, i, TAP_ORIGINAL_HOLD_HEAD );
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

TEST( NoteData, HoldsEraseWhatTheyCoverAndMerge )
{
	NoteData nd;
	nd.SetNumTracks( 2 );
	nd.SetTapNote( 0, 96, TAP_ORIGINAL_TAP );
	nd.SetTapNote( 1, 96, TAP_ORIGINAL_TAP );
	nd.AddHoldNote( 0, 48, 144, TAP_ORIGINAL_HOLD_HEAD );
	EXPECT_EQ( nd.GetTapNote( 0, 96 ).type, TapNote::empty );
	EXPECT_EQ( nd.GetTapNote( 1, 96 ).type, TapNote::tap ); // other tracks untouched
	EXPECT_EQ( nd.GetTapNote( 0, 48 ).type, TapNote::hold_head );
	EXPECT_EQ( nd.GetTapNote( 0, 48 ).iDuration, 96 );

	// Rows 100 to 200 overlap the hold on 48 to 144, so the two become one from the earlier head
	// to the later end: 200 - 48 = 152. The second head must not stay behind as a cell.
	nd.AddHoldNote( 0, 100, 200, TAP_ORIGINAL_HOLD_HEAD );
	EXPECT_EQ( nd.GetTapNote( 0, 100 ).type, TapNote::empty );
	EXPECT_EQ( nd.GetTapNote( 0, 48 ).iDuration, 152 );

	int iHead = -1;
	EXPECT_TRUE( nd.IsHoldNoteAtRow( 0, 200, &iHead ) );
	EXPECT_EQ( iHead, 48 );
	EXPECT_TRUE( nd.IsHoldNoteAtRow( 0, 48 ) );
	EXPECT_FALSE( nd.IsHoldNoteAtRow( 0, 201 ) );
	EXPECT_FALSE( nd.IsHoldNoteAtRow( 0, 47 ) );
	EXPECT_FALSE( nd.IsHoldNoteAtRow( 1, 96 ) );
	EXPECT_EQ( nd.GetLastRow(), 200 );
}

TEST( NoteData, RangesAndNavigation )
{
	NoteData nd;
	nd.SetNumTracks( 2 );
	nd.AddHoldNote( 0, 0, 48, TAP_ORIGINAL_HOLD_HEAD );
	nd.SetTapNote( 0, 96, TAP_ORIGINAL_TAP );
	nd.SetTapNote( 1, 72, TAP_ORIGINAL_TAP );

	NoteData::const_iterator begin, end;
	nd.GetTapNoteRange( 0, 0, 96, begin, end );
	EXPECT_EQ( std::distance( begin, end ), 1 ); // [start, end)
	// From row 24 on, the hold on 0 to 48 is still held, so begin may point to a row before the
	// start asked for.
	nd.GetTapNoteRangeInclusive( 0, 24, 100, begin, end );
	ASSERT_NE( begin, end );
	EXPECT_EQ( begin->first, 0 ); // the hold reaching into the range
	nd.GetTapNoteRangeInclusive( 0, 48, 100, begin, end );
	EXPECT_EQ( begin->first, 96 ); // ends at the start: only adjacent
	nd.GetTapNoteRangeInclusive( 0, 48, 100, begin, end, true );
	EXPECT_EQ( begin->first, 0 );

	int iRow = 0;
	// iRow is both the start and the result, and the search looks strictly past it: 0 leads to 72,
	// skipping the hold's end at 48, which is no cell. When nothing is left the call returns false
	// and leaves iRow alone.
	ASSERT_TRUE( nd.GetNextRowInAllTracks( iRow ) );
	EXPECT_EQ( iRow, 72 );
	ASSERT_TRUE( nd.GetNextRowInTrack( 0, iRow ) );
	EXPECT_EQ( iRow, 96 );
	EXPECT_FALSE( nd.GetNextRowInTrack( 0, iRow ) );
	EXPECT_EQ( iRow, 96 );
	ASSERT_TRUE( nd.GetPrevRowInAllTracks( iRow ) );
	EXPECT_EQ( iRow, 72 );
	iRow = 0;
	EXPECT_FALSE( nd.GetPrevRowInAllTracks( iRow ) );
	EXPECT_EQ( nd.GetFirstRow(), 0 );
	EXPECT_FLOAT_EQ( nd.GetLastBeat(), 2.0f );
}

TEST( NoteData, CountsOfFixtureF )
{
	const NoteData nd = MakeFixtureF();
	EXPECT_EQ( nd.GetNumRowsWithTapOrHoldHead(), 4 );
	EXPECT_EQ( nd.GetNumJumps(), 3 );
	EXPECT_EQ( nd.GetNumHands(), 2 ); // 48, and 144 with the hold held
	EXPECT_EQ( nd.GetNumQuads(), 0 );
	EXPECT_EQ( nd.GetNumHoldNotes(), 1 );
	EXPECT_EQ( nd.GetNumRolls(), 0 );
	EXPECT_EQ( nd.GetNumMines(), 1 );
	EXPECT_EQ( nd.GetNumTapNotes(), 8 );
	EXPECT_EQ( nd.GetLastRow(), 240 );
	EXPECT_EQ( nd.GetNumTapNotesInRow( 48 ), 3 );
	EXPECT_EQ( nd.GetNumTracksWithNoteAtRow( 240 ), 1 );
	EXPECT_FALSE( nd.IsThereATapOrHoldHeadAtRow( 240 ) );
	EXPECT_EQ( nd.GetNumRowsWithTaps( 48, 144 ), 2 ); // [start, end)
	// A hold counts where its head is: the head lies before row 97, so the hold is left out
	// although it is still held at 144.
	EXPECT_EQ( nd.GetNumHoldNotes( 97, MAX_NOTE_ROW ), 0 );
}

TEST( NoteData, EmptyChartEdges )
{
	NoteData nd;
	nd.SetNumTracks( 4 );
	EXPECT_EQ( nd.GetLastRow(), 0 );
	EXPECT_EQ( nd.GetFirstRow(), 0 );
	EXPECT_EQ( nd.GetNumJumps(), 0 );
	EXPECT_EQ( nd.NotesToLuaText( "x", -1, -1, nullptr, 0 ), "x = {\n}" );
}

TEST( NoteData, CopyRangeMovesAndClears )
{
	NoteData src;
	src.SetNumTracks( 2 );
	src.SetTapNote( 0, 96, TAP_ORIGINAL_TAP );
	src.SetTapNote( 1, 120, TAP_ORIGINAL_MINE );
	src.AddHoldNote( 1, 130, 300, TAP_ORIGINAL_HOLD_HEAD ); // starts inside: kept whole

	NoteData dst;
	dst.SetNumTracks( 2 );
	dst.SetTapNote( 0, 10, TAP_ORIGINAL_TAP );  // inside the destination span
	dst.SetTapNote( 0, 60, TAP_ORIGINAL_TAP );  // after it
	// Rows shift by -96: 96 lands on 0, 120 on 24 and the head at 130 on 34, still 300 - 130 = 170
	// long. The span 0 to 48 is emptied, which takes the tap at 10 and spares the one at 60.
	dst.CopyRange( src, 96, 144, 0 );
	EXPECT_EQ( dst.GetTapNote( 0, 0 ).type, TapNote::tap );
	EXPECT_EQ( dst.GetTapNote( 1, 24 ).type, TapNote::mine );
	EXPECT_EQ( dst.GetTapNote( 1, 34 ).iDuration, 170 );
	EXPECT_EQ( dst.GetTapNote( 0, 10 ).type, TapNote::empty );
	EXPECT_EQ( dst.GetTapNote( 0, 60 ).type, TapNote::tap );

	NoteData unchanged = dst;
	dst.CopyRange( src, 144, 96, 0 );
	EXPECT_EQ( dst, unchanged );

	// Within one chart, overlapping.
	src.CopyRange( src, 96, 144, 120 );
	// Row 120 is in both the source and the destination span (120 to 168), so its mine has to be
	// read before the span is emptied, or it would never reach 144.
	EXPECT_EQ( src.GetTapNote( 0, 120 ).type, TapNote::tap );
	EXPECT_EQ( src.GetTapNote( 1, 144 ).type, TapNote::mine );
	EXPECT_EQ( src.GetTapNote( 1, 120 ).type, TapNote::empty );
}

TEST( NoteData, LuaTextOfAHold )
{
	NoteData nd;
	nd.SetNumTracks( 4 );
	nd.AddHoldNote( 1, 192, 288, TAP_ORIGINAL_HOLD_HEAD );
	EXPECT_EQ( nd.NotesToLuaText( "my song-1", -1, -1, nullptr, 0 ), "my_song_1 = {\n\t{4.000,1,2,length=2.000},\n}" );

	// Seconds at 120 BPM: beat 4 is 2 s, the hold lasts 1 s.
	TimingData timing;
	timing.AddBPMSegment( BPMSegment( 0, 120 ) );
	nd.SetTapNote( 3, 192, TAP_ORIGINAL_MINE );
	nd.SetTapNote( 0, 48, TAP_ORIGINAL_ATTACK );
	// The offset shifts starts but not lengths: row 48 is 0.5 s and is written 0.750. Cells come
	// by row, then by track, whatever order they were set in.
	EXPECT_EQ( nd.NotesToLuaText( "t", -1, -1, &timing, 0.25f ),
		"t = {\n\t{0.750,0,'A'},\n\t{2.250,1,2,length=1.000},\n\t{2.250,3,'M'},\n}" );
	// A range leaves out rows outside it; rows are inclusive.
	EXPECT_EQ( nd.NotesToLuaText( "t", 0, 48, nullptr, 0 ), "t = {\n\t{1.000,0,'A'},\n}" );
}

TEST( NoteData, LuaNamesAreMadeSafe )
{
	// The entity after the first letter becomes one underscore as a whole, not one for each of its
	// signs; the byte above 127 gets one too.
	EXPECT_EQ( MakeLuaIdentifier( "a&nbsp;b;c.d e\xA3" ), "a_b_c_d_e_" );
	EXPECT_EQ( MakeLuaIdentifier( "ok_Name9" ), "ok_Name9" );
}

TEST( NoteData, ListNotesInRange )
{
	NoteData nd;
	nd.SetNumTracks( 2 );
	nd.SetTapNote( 1, 0, TAP_ORIGINAL_TAP );
	nd.AddHoldNote( 0, 48, 72, TAP_ORIGINAL_ROLL_HEAD );
	nd.SetTapNote( 1, 96, TAP_ORIGINAL_AUTO_KEYSOUND );

	std::vector<NoteData::NoteRecord> a;
	// The list runs by row across tracks, so the roll on track 0 comes second, at beat 1 and 24 /
	// 48 = 0.5 beats long.
	nd.ListNotesInRange( -1, -1, nullptr, 0, a );
	ASSERT_EQ( a.size(), 3u );
	EXPECT_EQ( a[1].iCode, 4 );
	EXPECT_FLOAT_EQ( a[1].fTime, 1.0f );
	EXPECT_FLOAT_EQ( a[1].fLength, 0.5f );
	EXPECT_EQ( a[2].iCode, 102 );

	a.clear();
	nd.ListNotesInRange( 48, 96, nullptr, 0, a ); // both ends included
	EXPECT_EQ( a.size(), 2u );
}

TEST( NoteDataWithScoring, JudgedRows )
{
	NoteData nd;
	nd.SetNumTracks( 4 );
	TapNote great = TAP_ORIGINAL_TAP, perfect = TAP_ORIGINAL_TAP, miss = TAP_ORIGINAL_TAP;
	great.result.tns = TNS_GREAT;
	great.result.fTapNoteOffset = 0.01f;
	perfect.result.tns = TNS_PERFECT;
	perfect.result.fTapNoteOffset = 0.03f;
	miss.result.tns = TNS_MISS;
	nd.SetTapNote( 0, 0, great );
	nd.SetTapNote( 2, 0, perfect );
	nd.SetTapNote( 3, 0, TAP_ORIGINAL_MINE );

	// The largest offset was hit last, so 0.03 on track 2 wins over 0.01. The minimum goes by
	// score and finds the great. The mine does not keep the row open.
	EXPECT_EQ( NoteDataWithScoring::LastTapNoteScoreTrack( nd, 0 ), 2 );
	EXPECT_EQ( NoteDataWithScoring::LastTapNoteResult( nd, 0 ).tns, TNS_PERFECT );
	EXPECT_EQ( NoteDataWithScoring::MinTapNoteScore( nd, 0 ), TNS_GREAT );
	EXPECT_TRUE( NoteDataWithScoring::IsRowCompletelyJudged( nd, 0 ) );

	// A miss counts as later than the hits, though no offset is set on it here.
	nd.SetTapNote( 1, 0, miss );
	EXPECT_EQ( NoteDataWithScoring::LastTapNoteScoreTrack( nd, 0 ), 1 );

	// Equal offsets: the later track.
	nd.SetTapNote( 1, 48, great );
	nd.SetTapNote( 2, 48, great );
	EXPECT_EQ( NoteDataWithScoring::LastTapNoteScoreTrack( nd, 48 ), 2 );

	// Unjudged cells keep the row open.
	nd.SetTapNote( 0, 48, TAP_ORIGINAL_TAP );
	EXPECT_FALSE( NoteDataWithScoring::IsRowCompletelyJudged( nd, 48 ) );
	EXPECT_EQ( NoteDataWithScoring::LastTapNoteScoreTrack( nd, 48 ), 0 );

	nd.SetTapNote( 0, 96, TAP_ORIGINAL_MINE );
	// With just a mine there is nothing to judge: the track is -1 and the minimum stays at
	// TNS_MARVELOUS, which here stands for no judgement at all.
	EXPECT_EQ( NoteDataWithScoring::LastTapNoteScoreTrack( nd, 96 ), -1 );
	EXPECT_EQ( NoteDataWithScoring::LastTapNoteResult( nd, 96 ).tns, TNS_NONE );
	EXPECT_EQ( NoteDataWithScoring::LastTapNoteResult( nd, 96 ).fTapNoteOffset, 0 );
	EXPECT_EQ( NoteDataWithScoring::MinTapNoteScore( nd, 96 ), TNS_MARVELOUS );
}
