/*
 * Checks that turns move notes between tracks and change nothing else. Fixed turns are compared
 * with known target tracks and undone by their inverses, random ones run with several seeds, and
 * every turn must keep the number of notes in each row and the number of holds. Several tests turn
 * a copy of the chart through a helper, over its whole length, so the input stays for comparison.
 * The last test reaches the turns through the option flags.
 */
#include "core/global.h"
#include "charts/NoteDataUtil.h"
#include "charts/PadGeometry.h"
#include "charts/GameManager.h"
#include "NoteDataUtilChecks.h"

using namespace NoteDataUtil;

namespace
{
NoteData Turned( NoteData nd, StepsType st, TurnType tt, int iSeed = 7 )
{
	Turn( nd, st, tt, 0, MAX_NOTE_ROW, iSeed );
	return nd;
}

// Gives -1 for an empty row, so a note lost by a turn shows as a wrong track.
int TrackOfOnlyNote( const NoteData &nd, int iRow )
{
	for( int t = 0; t < nd.GetNumTracks(); ++t )
		if( nd.GetTapNote( t, iRow ).type != TapNote::empty )
			return t;
	return -1;
}
}

TEST( PadGeometry, TrackCountsAgreeWithTheGameTables )
{
	for( int st = 0; st < NUM_STEPS_TYPES; ++st )
		EXPECT_EQ( PadGeometry::GetNumTracks( (StepsType) st ), GameManager::StepsTypeToNumTracks( (StepsType) st ) ) << st;
}

TEST( Turn, FixedTurnsMoveColumnsByThePad )
{
	// One note per row, in tracks 0, 1, 2, 3 of dance-single (Left, Down, Up, Right).
	const NoteData nd = Chart( "1000\n0100\n0010\n0001\n" );
	// aiTo[i] is the track where the note of track i lands. Only tracks 0 to 3 hold notes, so the
	// wider kinds are checked on these alone: Mirror on 8 tracks sends 0 to 7 - 0 = 7.
	struct Case { StepsType st; int iTracks; TurnType tt; std::vector<int> aiTo; };
	const Case aCases[] = {
		{ STEPS_TYPE_DANCE_SINGLE, 4, TURN_MIRROR, { 3, 2, 1, 0 } },
		{ STEPS_TYPE_DANCE_SINGLE, 4, TURN_LEFT, { 1, 3, 0, 2 } },     // a quarter turn anticlockwise: Left goes Down
		{ STEPS_TYPE_DANCE_SINGLE, 4, TURN_RIGHT, { 2, 0, 3, 1 } },
		{ STEPS_TYPE_DANCE_SINGLE, 4, TURN_SWAP_LEFT_RIGHT, { 3, 1, 2, 0 } },
		{ STEPS_TYPE_DANCE_SINGLE, 4, TURN_SWAP_UP_DOWN, { 0, 2, 1, 3 } },
		{ STEPS_TYPE_DANCE_DOUBLE, 8, TURN_MIRROR, { 7, 6, 5, 4 } },  // across both pads
		{ STEPS_TYPE_DANCE_DOUBLE, 8, TURN_COUPLES_MIRROR, { 3, 2, 1, 0 } },
		{ STEPS_TYPE_DANCE_DOUBLE, 8, TURN_SWAP_SIDES, { 4, 5, 6, 7 } },
		{ STEPS_TYPE_PUMP_SINGLE, 5, TURN_MIRROR, { 3, 4, 2, 0 } },    // DL UL C UR: half a turn
		{ STEPS_TYPE_EZ2_SINGLE, 5, TURN_LEFT, { 4, 0, 1, 2 } },       // keys: one place left, wrapping
	};
	for( const Case &c : aCases )
	{
		NoteData in = nd;
		// The added tracks are empty, and the four notes keep their places.
		in.SetNumTracks( c.iTracks );
		const NoteData out = Turned( in, c.st, c.tt );
		for( int iRow = 0; iRow < 4; ++iRow )
			EXPECT_EQ( TrackOfOnlyNote( out, iRow * 48 ), c.aiTo[iRow] ) << "steps type " << c.st << " turn " << c.tt << " row " << iRow;
	}
}

TEST( Turn, InversesRestoreEveryStepsType )
{
	// These swap tracks in pairs, so a second run undoes the first; Left and Right undo each other
	// instead.
	static const TurnType aSelfInverse[] = { TURN_MIRROR, TURN_SWAP_LEFT_RIGHT, TURN_SWAP_UP_DOWN, TURN_COUPLES_MIRROR, TURN_SWAP_SIDES };
	for( int st = 0; st < NUM_STEPS_TYPES; ++st )
	{
		const NoteData nd = RandomChart( 11 + st, PadGeometry::GetNumTracks( (StepsType) st ), 2000 );
		for( TurnType tt : aSelfInverse )
			EXPECT_EQ( Turned( Turned( nd, (StepsType) st, tt ), (StepsType) st, tt ), nd ) << "steps type " << st << " turn " << tt;
		EXPECT_EQ( Turned( Turned( nd, (StepsType) st, TURN_LEFT ), (StepsType) st, TURN_RIGHT ), nd ) << st;
		EXPECT_EQ( Turned( Turned( nd, (StepsType) st, TURN_RIGHT ), (StepsType) st, TURN_LEFT ), nd ) << st;
	}
}

TEST( Turn, EveryTurnKeepsRowsAndLeavesAValidChart )
{
	for( int iSeed = 1; iSeed <= 4; ++iSeed )
	{
		const StepsType st = iSeed % 2 ? STEPS_TYPE_DANCE_SINGLE : STEPS_TYPE_PUMP_DOUBLE;
		const NoteData nd = RandomChart( iSeed, PadGeometry::GetNumTracks( st ), 3000 );
		for( int tt = 0; tt < NUM_TURN_TYPES; ++tt )
		{
			const NoteData out = Turned( nd, st, (TurnType) tt, iSeed );
			EXPECT_TRUE( IsValidChart( out, nd.GetLastRow() + 1 ) ) << "turn " << tt;
			EXPECT_EQ( NotesPerRow( out ), NotesPerRow( nd ) ) << "turn " << tt;
			// Counts the cells NotesPerRow leaves out too, such as mines.
			EXPECT_EQ( out.GetNumNonEmptyCells(), nd.GetNumNonEmptyCells() ) << "turn " << tt;
			EXPECT_EQ( out.GetNumHoldNotes() + out.GetNumRolls(), nd.GetNumHoldNotes() + nd.GetNumRolls() ) << "turn " << tt;
		}
	}
}

TEST( Turn, RandomTurnsRepeatForTheSameChartAndSeed )
{
	const NoteData nd = RandomChart( 5, 4, 4000 );
	for( TurnType tt : { TURN_SHUFFLE, TURN_SUPER_SHUFFLE, TURN_SOFT_SHUFFLE, TURN_SPOOKY_SHUFFLE, TURN_SMART_BLENDER } )
	{
		EXPECT_EQ( Turned( nd, STEPS_TYPE_DANCE_SINGLE, tt, 42 ), Turned( nd, STEPS_TYPE_DANCE_SINGLE, tt, 42 ) ) << tt;
		// Two seeds may happen to give the same chart, so up to eight pairs are tried, 1 with 101
		// to 8 with 108, and one difference is enough.
		bool bAnyDiffers = false;
		for( int iSeed = 1; iSeed <= 8 && !bAnyDiffers; ++iSeed )
			bAnyDiffers = Turned( nd, STEPS_TYPE_DANCE_SINGLE, tt, iSeed ) != Turned( nd, STEPS_TYPE_DANCE_SINGLE, tt, iSeed + 100 );
		EXPECT_TRUE( bAnyDiffers ) << "turn " << tt << " ignores the stage seed";
	}
	EXPECT_NE( Turned( nd, STEPS_TYPE_DANCE_SINGLE, TURN_SHUFFLE ), nd ) << "a shuffle that changes nothing";
}

TEST( Turn, RangeLeavesOtherRowsAlone )
{
	// Holds end inside their measure, so nothing reaches across the range's edges.
	const NoteData nd = Chart( "1000\n0100\n2000\n3010\n,\n1100\n0210\n0301\n1000\n,\n0011\n0100\n" );
	NoteData out = nd;
	// Rows 192 to 383 are the second measure. Its hold moves from track 1 to track 2 at row 240
	// and keeps its 48 rows, up to 288.
	Turn( out, STEPS_TYPE_DANCE_SINGLE, TURN_MIRROR, 192, 384 );
	NoteData outside = out, original = nd;
	outside.ClearRange( 192, 384 );
	original.ClearRange( 192, 384 );
	EXPECT_EQ( outside, original );
	EXPECT_EQ( out.GetTapNote( 3, 192 ).type, TapNote::tap );
	EXPECT_EQ( out.GetTapNote( 2, 240 ).type, TapNote::hold_head );
	EXPECT_EQ( out.GetTapNote( 2, 240 ).iDuration, 48 );
}

TEST( Turn, AChartWiderThanItsStepsTypeTurnsAsTheWiderKind )
{
	// Battle play turns every chart as dance-single.
	NoteData nd = Chart( "10000000\n00000001\n", 8 );
	// The mirror runs over all 8 tracks, 0 to 7 and 7 to 0; on 4 tracks alone the first tap would
	// go to 3.
	Turn( nd, STEPS_TYPE_DANCE_SINGLE, TURN_MIRROR );
	EXPECT_EQ( nd.GetTapNote( 7, 0 ).type, TapNote::tap );
	EXPECT_EQ( nd.GetTapNote( 0, 96 ).type, TapNote::tap );
}

TEST( TransformNoteData, OptionFlagsSelectTransformsAndTurns )
{
	bool abTurns[NUM_OPTION_TURNS] = {}, abTransforms[NUM_TRANSFORM_TYPES] = {};
	abTurns[1] = true; // Mirror
	abTransforms[TRANSFORM_NOMINES] = true;
	NoteData nd = Chart( "1000\nM000\n" );
	// The mine goes and the tap mirrors from track 0 to track 3, while the flags left at false do
	// nothing.
	TransformNoteData( nd, abTurns, abTransforms, STEPS_TYPE_DANCE_SINGLE );
	EXPECT_EQ( nd, Chart( "0001\n0000\n" ) );
}
