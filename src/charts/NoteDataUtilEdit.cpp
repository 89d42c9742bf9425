// The editor's operations on rows and on its clipboard.
#include "core/global.h"
#include "charts/NoteDataUtil.h"
#include "charts/NoteData.h"
#include "core/RageUtil.h"
#include <algorithm>
#include <cmath>

using namespace NoteDataUtil;

namespace
{
// Gives every hold that starts before iStartIndex and reaches it the end
// mapRow( its end ) (a tap when nothing is left).
template<typename Map>
void RemapHoldsOver( NoteData &nd, int iStartIndex, Map mapRow )
{
	int iHead;
	for( int t = 0; t < nd.GetNumTracks(); ++t )
	{
		if( !nd.IsHoldNoteAtRow( t, iStartIndex, &iHead ) || iHead == iStartIndex )
			continue;
		TapNote tn = nd.GetTapNote( t, iHead );
		nd.SetTapNote( t, iHead, TAP_EMPTY );
		tn.iDuration = (int) mapRow( iHead + tn.iDuration ) - iHead;
		PlaceNote( nd, t, iHead, tn );
	}
}

// Moves the cells from iStartIndex on to mapRow( row ), hold ends mapped
// the same way; mapRow must not decrease. A cell landing on a taken cell
// merges into it.
template<typename Map>
void RemapRows( NoteData &nd, int iStartIndex, Map mapRow )
{
	// The cells go first, so that a stretched hold is not cut at a cell
	// that is about to move.
	const std::vector<Cell> aCells = TakeCells( nd, iStartIndex, MAX_NOTE_ROW );
	RemapHoldsOver( nd, iStartIndex, mapRow );
	TrackCursors cursors( nd );
	for( Cell c : aCells )
	{
		const int iRow = (int) mapRow( c.iRow );
		if( c.tn.type == TapNote::hold_head )
			c.tn.iDuration = (int) mapRow( c.iRow + c.tn.iDuration ) - iRow;
		if( cursors.GetTapNote( c.iTrack, iRow ).type == TapNote::empty )
			cursors.PlaceNote( c.iTrack, iRow, c.tn );
	}
}
}

void NoteDataUtil::ShiftRows( NoteData &nd, int iStartIndex, int iRowsToShift )
{
	if( iRowsToShift == 0 )
		return;
	// Rows closed up collapse onto iStartIndex.
	const int iClosedEnd = iRowsToShift < 0 ? iStartIndex - iRowsToShift : iStartIndex;
	auto mapRow = [=]( long long iRow ) {
		return iRow < iStartIndex ? iRow : iRow < iClosedEnd ? iStartIndex : iRow + iRowsToShift; };
	nd.ClearRange( iStartIndex, iClosedEnd );
	RemapRows( nd, iStartIndex, mapRow );
}

void NoteDataUtil::ScaleRegion( NoteData &nd, float fScale, int iStartIndex, int iEndIndex )
{
	ASSERT_M( fScale > 0, ssprintf( "scale %f", fScale ) );
	if( iEndIndex <= iStartIndex )
		return;
	const long long iLength = iEndIndex - iStartIndex;
	const long long iChange = llround( iLength * (double) fScale ) - iLength;
	RemapRows( nd, iStartIndex, [=]( long long iRow ) {
		return iRow < iEndIndex ? iStartIndex + llround( (iRow - iStartIndex) * (double) fScale ) : iRow + iChange; } );
}

void NoteDataUtil::SnapToNearestNoteType( NoteData &nd, NoteType nt1, NoteType nt2, int iStartIndex, int iEndIndex )
{
	const int aiGrid[2] = { std::max( 1, BeatToNoteRow( NoteTypeToBeat( nt1 ) ) ), std::max( 1, BeatToNoteRow( NoteTypeToBeat( nt2 ) ) ) };
	auto Snap = [&]( int iRow ) {
		int iBest = iRow - iRow % aiGrid[0];
		for( int iGrid : aiGrid )
		{
			const int iBelow = iRow - iRow % iGrid, iAbove = iBelow + iGrid;
			for( int iTry : { iBelow, iAbove } )
				if( abs( iTry - iRow ) < abs( iBest - iRow ) || (abs( iTry - iRow ) == abs( iBest - iRow ) && iTry < iBest) )
					iBest = iTry;
		}
		return iBest;
	};
	std::vector<Cell> aCells = TakeCells( nd, iStartIndex, iEndIndex );
	TrackCursors cursors( nd );
	for( Cell &c : aCells )
	{
		const int iRow = Snap( c.iRow );
		if( c.tn.type == TapNote::hold_head )
			c.tn.iDuration = Snap( c.iRow + c.tn.iDuration ) - iRow;
		if( cursors.GetTapNote( c.iTrack, iRow ).type == TapNote::empty )
			cursors.PlaceNote( c.iTrack, iRow, c.tn );
	}
}

void NoteDataUtil::Alter( NoteData &nd, AlterType at )
{
	const int iNumTracks = nd.GetNumTracks();
	// The halves: [0, iHalf) and [iNumTracks - iHalf, iNumTracks); an odd
	// middle track belongs to neither.
	const int iHalf = iNumTracks / 2, iRightStart = iNumTracks - iHalf;
	auto IsLeft = [=]( int t ) { return t < iHalf; };
	auto IsRight = [=]( int t ) { return t >= iRightStart; };
	std::vector<int> aiMap( iNumTracks );
	for( int t = 0; t < iNumTracks; ++t )
		aiMap[t] = t;

	switch( at )
	{
	case ALTER_BACKWARDS:
	{
		// Time runs backwards between the first and the last row; a hold
		// starts where it ended.
		const int iMirror = nd.GetFirstRow() + nd.GetLastRow();
		std::vector<Cell> aCells = TakeCells( nd, 0, MAX_NOTE_ROW );
		for( Cell &c : aCells )
			c.iRow = iMirror - c.iRow - (c.tn.type == TapNote::hold_head ? c.tn.iDuration : 0);
		std::stable_sort( aCells.begin(), aCells.end(), []( const Cell &a, const Cell &b ) { return a.iRow < b.iRow; } );
		TrackCursors cursors( nd );
		for( const Cell &c : aCells )
			cursors.PlaceNote( c.iTrack, c.iRow, c.tn );
		return;
	}
	case ALTER_SWAP_SIDES:
		// The halves trade places, each keeping its order.
		for( int t = 0; t < iNumTracks; ++t )
			aiMap[t] = IsLeft( t ) ? t + iRightStart : IsRight( t ) ? t - iRightStart : t;
		RemapColumns( nd, aiMap );
		return;
	case ALTER_COPY_LEFT_TO_RIGHT:
	case ALTER_COPY_RIGHT_TO_LEFT:
	{
		// One half's notes replace the other's, in the same order.
		const bool bToRight = at == ALTER_COPY_LEFT_TO_RIGHT;
		const std::vector<Cell> aCells = TakeCells( nd, 0, MAX_NOTE_ROW );
		TrackCursors cursors( nd );
		for( const Cell &c : aCells )
		{
			if( bToRight ? IsRight( c.iTrack ) : IsLeft( c.iTrack ) )
				continue;
			cursors.PlaceNote( c.iTrack, c.iRow, c.tn );
			if( bToRight ? IsLeft( c.iTrack ) : IsRight( c.iTrack ) )
				cursors.PlaceNote( bToRight ? c.iTrack + iRightStart : c.iTrack - iRightStart, c.iRow, c.tn );
		}
		return;
	}
	case ALTER_CLEAR_LEFT:
	case ALTER_CLEAR_RIGHT:
	{
		// One half is emptied.
		const std::vector<Cell> aCells = TakeCells( nd, 0, MAX_NOTE_ROW );
		TrackCursors cursors( nd );
		for( const Cell &c : aCells )
			if( !(at == ALTER_CLEAR_LEFT ? IsLeft( c.iTrack ) : IsRight( c.iTrack )) )
				cursors.PlaceNote( c.iTrack, c.iRow, c.tn );
		return;
	}
	case ALTER_COLLAPSE_TO_ONE:
	{
		// Every note to track 0, one a row (the leftmost).
		const std::vector<Cell> aCells = TakeCells( nd, 0, MAX_NOTE_ROW );
		TrackCursors cursors( nd );
		for( const Cell &c : aCells )
			if( cursors.GetTapNote( 0, c.iRow ).type == TapNote::empty )
				cursors.PlaceNote( 0, c.iRow, c.tn );
		return;
	}
	case ALTER_COLLAPSE_LEFT:
	{
		// A row's notes, in order, fill the leftmost tracks no hold covers.
		const std::vector<Cell> aCells = TakeCells( nd, 0, MAX_NOTE_ROW );
		TrackCursors cursors( nd );
		for( size_t i = 0; i < aCells.size(); )
		{
			const int iRow = aCells[i].iRow;
			int iTo = 0;
			for( ; i < aCells.size() && aCells[i].iRow == iRow; ++i )
			{
				while( iTo < iNumTracks - 1 && cursors.IsHoldNoteAtRow( iTo, iRow ) )
					++iTo;
				cursors.PlaceNote( iTo, iRow, aCells[i].tn );
				iTo = std::min( iTo + 1, iNumTracks - 1 );
			}
		}
		return;
	}
	case ALTER_SHIFT_LEFT:
	case ALTER_SHIFT_RIGHT:
		// Every track moves one place, the end one wrapping round.
		for( int t = 0; t < iNumTracks; ++t )
			aiMap[t] = (t + (at == ALTER_SHIFT_LEFT ? iNumTracks - 1 : 1)) % iNumTracks;
		RemapColumns( nd, aiMap );
		return;
	default:
		FAIL_M( ssprintf( "alter %d", (int) at ) );
	}
}
