// Turns, the player options' transform entry and conversions between steps types.
#include "core/global.h"
#include "charts/NoteDataUtil.h"
#include "charts/NoteData.h"
#include "charts/ColumnBlender.h"
#include "charts/PadGeometry.h"
#include "core/RandomGenerator.h"
#include "core/RageUtil.h"

using namespace NoteDataUtil;

namespace
{
// A positive seed from the chart and the stage, so a replay of the same
// chart in the same stage turns the same way.
int TurnSeed( const NoteData &nd, int iStageSeed )
{
	const unsigned uMixed = GetChartHash( nd ) ^ ((unsigned) iStageSeed * 2654435761u);
	return (int) (uMixed % 2147483646u) + 1;
}
}

void NoteDataUtil::Turn( NoteData &nd, StepsType st, TurnType tt, int iStartIndex, int iEndIndex, int iStageSeed )
{
	const PadLayout l = PadGeometry::GetLayout( st, nd.GetNumTracks() );
	std::vector<int> aiMap;
	switch( tt )
	{
	case TURN_LEFT: PadGeometry::GetLeft( l, aiMap ); break;
	case TURN_RIGHT: PadGeometry::GetRight( l, aiMap ); break;
	case TURN_MIRROR: PadGeometry::GetMirror( l, aiMap ); break;
	case TURN_SWAP_LEFT_RIGHT: PadGeometry::GetSwapLeftRight( l, aiMap ); break;
	case TURN_SWAP_UP_DOWN: PadGeometry::GetSwapUpDown( l, aiMap ); break;
	case TURN_COUPLES_MIRROR: PadGeometry::GetCouplesMirror( l, aiMap ); break;
	case TURN_SWAP_SIDES: PadGeometry::GetSwapSides( l, aiMap ); break;
	case TURN_SOFT_SHUFFLE:
	{
		// One of the pad's own turns, picked by the seed: patterns keep their shape.
		RandomGenerator rnd( TurnSeed( nd, iStageSeed ) );
		static const TurnType aSoft[] = { TURN_LEFT, TURN_RIGHT, TURN_MIRROR, TURN_SWAP_LEFT_RIGHT, TURN_SWAP_UP_DOWN };
		Turn( nd, st, aSoft[rnd( ARRAYLEN( aSoft ) )], iStartIndex, iEndIndex, iStageSeed );
		return;
	}
	case TURN_SHUFFLE:
	case TURN_SUPER_SHUFFLE:
	case TURN_SPOOKY_SHUFFLE:
	case TURN_SMART_BLENDER:
	{
		static const ColumnBlender::Mode aModes[] = { ColumnBlender::SHUFFLE, ColumnBlender::SUPER, ColumnBlender::SPOOKY, ColumnBlender::SMART };
		const int iMode = tt == TURN_SHUFFLE ? 0 : tt == TURN_SUPER_SHUFFLE ? 1 : tt == TURN_SPOOKY_SHUFFLE ? 2 : 3;
		ColumnBlender( TurnSeed( nd, iStageSeed ) ).Blend( nd, aModes[iMode], iStartIndex, iEndIndex );
		return;
	}
	default:
		FAIL_M( ssprintf( "turn %d", (int) tt ) );
	}
	RemapColumns( nd, aiMap, iStartIndex, iEndIndex );
}

void NoteDataUtil::TransformNoteData( NoteData &nd, const bool abOptionTurns[NUM_OPTION_TURNS], const bool abTransforms[NUM_TRANSFORM_TYPES],
	StepsType st, int iStartIndex, int iEndIndex, int iStageSeed )
{
	// Kinds of note are removed first, notes added next, and the per-row
	// limits come last so that they hold whatever was added.
	static const TransformType aOrder[] = {
		TRANSFORM_NOROLLS, TRANSFORM_NOHOLDS, TRANSFORM_NOMINES, TRANSFORM_LITTLE,
		TRANSFORM_WIDE, TRANSFORM_BIG, TRANSFORM_QUICK, TRANSFORM_BMRIZE, TRANSFORM_SKIPPY,
		TRANSFORM_MINES, TRANSFORM_ECHO, TRANSFORM_STOMP, TRANSFORM_PLANTED, TRANSFORM_FLOORED,
		TRANSFORM_TWISTER, TRANSFORM_HOLDSTOROLLS, TRANSFORM_NOJUMPS, TRANSFORM_NOHANDS,
		TRANSFORM_NOQUADS, TRANSFORM_NOSTRETCH };
	static_assert( ARRAYLEN( aOrder ) == NUM_TRANSFORM_TYPES, "every transform in the order" );
	for( TransformType tt : aOrder )
		if( abTransforms[tt] )
			Transform( nd, tt, st, iStartIndex, iEndIndex );

	// The option flags in their own order; flag 0 is "no turn".
	static const TurnType aOptionTurns[NUM_OPTION_TURNS - 1] = {
		TURN_MIRROR, TURN_LEFT, TURN_RIGHT, TURN_SHUFFLE, TURN_SUPER_SHUFFLE, TURN_SWAP_LEFT_RIGHT,
		TURN_SWAP_UP_DOWN, TURN_COUPLES_MIRROR, TURN_SWAP_SIDES, TURN_SOFT_SHUFFLE,
		TURN_SPOOKY_SHUFFLE, TURN_SMART_BLENDER };
	for( int i = 1; i < NUM_OPTION_TURNS; ++i )
		if( abOptionTurns[i] )
			Turn( nd, st, aOptionTurns[i - 1], iStartIndex, iEndIndex, iStageSeed );
}

void NoteDataUtil::LoadConverted( const NoteData &in, StepsType stIn, NoteData &out, StepsType stOut )
{
	const PadLayout from = PadGeometry::GetLayout( stIn, in.GetNumTracks() );
	const PadLayout &to = PadGeometry::GetColumns( stOut );
	const int iFromPads = PadGeometry::GetNumPads( from ), iToPads = PadGeometry::GetNumPads( to );
	out.Init();
	out.SetNumTracks( (int) to.size() );

	NoteData copy( in );
	TrackCursors cursors( out );
	for( const Cell &c : TakeCells( copy, 0, MAX_NOTE_ROW ) )
	{
		// Onto the same pad (folded when there are fewer); onto the next pad
		// each measure when there are more.
		int iPad = from[c.iTrack].iPad;
		if( iToPads > iFromPads )
			iPad += c.iRow / ROWS_PER_MEASURE;
		const int iTo = PadGeometry::GetNearestColumn( from, c.iTrack, to, iPad );
		// Two columns folded onto one panel make one note; a step wins over a
		// mine or other cell there.
		const TapNote::Type there = cursors.GetTapNote( iTo, c.iRow ).type;
		if( there != TapNote::tap && there != TapNote::hold_head )
			cursors.PlaceNote( iTo, c.iRow, c.tn );
	}
}

void NoteDataUtil::WidenBySlidingWindow( const NoteData &in, NoteData &out, int iNewNumTracks )
{
	const int iNumTracks = in.GetNumTracks();
	ASSERT_M( iNewNumTracks >= iNumTracks, ssprintf( "%d tracks to %d", iNumTracks, iNewNumTracks ) );
	out.Init();
	out.SetNumTracks( iNewNumTracks );
	const int iSpan = iNewNumTracks - iNumTracks;

	NoteData copy( in );
	TrackCursors cursors( out );
	for( const Cell &c : TakeCells( copy, 0, MAX_NOTE_ROW ) )
	{
		// The window's offset goes 0, 1, .. iSpan, iSpan - 1, .. 0, one step a measure.
		const int iStep = iSpan == 0 ? 0 : (c.iRow / ROWS_PER_MEASURE) % (2 * iSpan);
		const int iOffset = iStep <= iSpan ? iStep : 2 * iSpan - iStep;
		cursors.PlaceNote( c.iTrack + iOffset, c.iRow, c.tn );
	}
}
