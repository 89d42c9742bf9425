// The chart transforms: each a short fixed rule, written beside its code.
#include "global.h"
#include "NoteDataUtil.h"
#include "NoteData.h"
#include "PadGeometry.h"
#include "RageUtil.h"
#include <algorithm>

using namespace NoteDataUtil;

namespace
{
bool IsTapOrHead( const TapNote &tn )
{
	return tn.type == TapNote::tap || tn.type == TapNote::hold_head;
}

bool IsFree( const NoteData &nd, int iTrack, int iRow )
{
	return nd.GetTapNote( iTrack, iRow ).type == TapNote::empty && !nd.IsHoldNoteAtRow( iTrack, iRow );
}

void AddTap( NoteData &nd, int iTrack, int iRow )
{
	TapNote tn = TAP_ORIGINAL_TAP;
	tn.source = TapNote::addition;
	nd.SetTapNote( iTrack, iRow, tn );
}

// Added notes stay inside the range and before the chart's end.
int AdditionEnd( const NoteData &nd, int iEndIndex )
{
	return std::min( iEndIndex, nd.GetLastRow() + 1 );
}

// Calls fn( track, row, cell ) for the cells of the range; fn returns false
// to erase the cell.
template<typename Fn>
void EditCells( NoteData &nd, int iStartIndex, int iEndIndex, Fn fn )
{
	for( int t = 0; t < nd.GetNumTracks(); ++t )
	{
		std::vector<int> aiErase;
		NoteData::iterator begin, end;
		nd.GetTapNoteRange( t, iStartIndex, iEndIndex, begin, end );
		for( NoteData::iterator it = begin; it != end; ++it )
			if( !fn( t, it->first, it->second ) )
				aiErase.push_back( it->first );
		for( int iRow : aiErase )
			nd.SetTapNote( t, iRow, TAP_EMPTY );
	}
}

// The rows of the range holding a cell the filter accepts, in order.
template<typename Filter>
std::vector<int> RowsWith( const NoteData &nd, int iStartIndex, int iEndIndex, Filter filter )
{
	std::vector<int> aiRows;
	for( int t = 0; t < nd.GetNumTracks(); ++t )
	{
		NoteData::const_iterator begin, end;
		nd.GetTapNoteRange( t, iStartIndex, iEndIndex, begin, end );
		for( NoteData::const_iterator it = begin; it != end; ++it )
			if( filter( it->second ) )
				aiRows.push_back( it->first );
	}
	std::sort( aiRows.begin(), aiRows.end() );
	aiRows.erase( std::unique( aiRows.begin(), aiRows.end() ), aiRows.end() );
	return aiRows;
}

std::vector<int> NoteRows( const NoteData &nd, int iStartIndex, int iEndIndex )
{
	return RowsWith( nd, iStartIndex, iEndIndex, IsTapOrHead );
}

// The one track of the row with a tap or head, or -1.
int SingleNoteTrack( const NoteData &nd, int iRow )
{
	int iFound = -1;
	for( int t = 0; t < nd.GetNumTracks(); ++t )
	{
		if( !IsTapOrHead( nd.GetTapNote( t, iRow ) ) )
			continue;
		if( iFound != -1 )
			return -1;
		iFound = t;
	}
	return iFound;
}

bool IsHeldAcross( const NoteData &nd, int iRow )
{
	int iHead;
	for( int t = 0; t < nd.GetNumTracks(); ++t )
		if( nd.IsHoldNoteAtRow( t, iRow, &iHead ) && iHead != iRow )
			return true;
	return false;
}

// At most iMax presses a row, counting holds held across it when bHeld; the
// rightmost taps and heads go first.
void LimitPresses( NoteData &nd, int iMax, bool bHeld, int iStartIndex, int iEndIndex )
{
	for( int iRow : NoteRows( nd, iStartIndex, iEndIndex ) )
	{
		int iLeft = iMax;
		if( bHeld )
		{
			int iHead;
			for( int t = 0; t < nd.GetNumTracks(); ++t )
				iLeft -= nd.IsHoldNoteAtRow( t, iRow, &iHead ) && iHead != iRow;
		}
		for( int t = 0; t < nd.GetNumTracks(); ++t )
		{
			if( !IsTapOrHead( nd.GetTapNote( t, iRow ) ) )
				continue;
			if( iLeft > 0 )
				--iLeft;
			else
				nd.SetTapNote( t, iRow, TAP_EMPTY );
		}
	}
}

// Between two rows iGap apart on the iGap grid, with no cell between, a tap
// goes halfway, in the first track empty on both rows and free there.
void InsertIntermediateNotes( NoteData &nd, int iGap, int iStartIndex, int iEndIndex )
{
	const int iEnd = AdditionEnd( nd, iEndIndex );
	const std::vector<int> aiRows = RowsWith( nd, iStartIndex, iEnd, []( const TapNote &tn ) { return tn.type != TapNote::empty; } );
	for( size_t i = 0; i + 1 < aiRows.size(); ++i )
	{
		const int iRow = aiRows[i], iNext = aiRows[i + 1];
		if( iRow % iGap != 0 || iNext - iRow != iGap || !nd.IsThereATapOrHoldHeadAtRow( iRow ) || !nd.IsThereATapOrHoldHeadAtRow( iNext ) )
			continue;
		const int iMid = iRow + iGap / 2;
		for( int t = 0; t < nd.GetNumTracks(); ++t )
		{
			if( nd.GetTapNote( t, iRow ).type == TapNote::empty && nd.GetTapNote( t, iNext ).type == TapNote::empty && IsFree( nd, t, iMid ) )
			{
				AddTap( nd, t, iMid );
				break;
			}
		}
	}
}

// Every beat row with a single note and no hold held across it gains a tap in
// the track pickTrack( track ) names, when that is another track and free.
template<typename Pick>
void AddJumpsOnBeats( NoteData &nd, int iStartIndex, int iEndIndex, Pick pickTrack )
{
	for( int iRow : NoteRows( nd, iStartIndex, AdditionEnd( nd, iEndIndex ) ) )
	{
		const int t = SingleNoteTrack( nd, iRow );
		if( iRow % ROWS_PER_BEAT != 0 || t == -1 || IsHeldAcross( nd, iRow ) )
			continue;
		const int iTo = pickTrack( t );
		if( iTo != t && IsFree( nd, iTo, iRow ) )
			AddTap( nd, iTo, iRow );
	}
}

void SetHoldSubType( NoteData &nd, int iStartIndex, int iEndIndex, TapNote::SubType from, TapNote::SubType to )
{
	EditCells( nd, iStartIndex, iEndIndex, [&]( int, int, TapNote &tn ) {
		if( tn.type == TapNote::hold_head && tn.subType == from )
			tn.subType = to;
		return true;
	} );
}

// Taps on the beat become holds ending on the row lengthFor( track, row )
// gives (0: left alone), when the track stays empty until then.
template<typename Length>
void TapsToHolds( NoteData &nd, int iStartIndex, int iEndIndex, Length lengthFor )
{
	const int iEnd = AdditionEnd( nd, iEndIndex );
	for( int t = 0; t < nd.GetNumTracks(); ++t )
	{
		std::vector<int> aiTaps;
		NoteData::const_iterator begin, end;
		nd.GetTapNoteRange( t, iStartIndex, iEnd, begin, end );
		for( NoteData::const_iterator it = begin; it != end; ++it )
			if( it->second.type == TapNote::tap && it->first % ROWS_PER_BEAT == 0 )
				aiTaps.push_back( it->first );
		for( int iRow : aiTaps )
		{
			const int iLength = lengthFor( iRow );
			int iNext = iRow;
			const bool bNext = nd.GetNextRowInTrack( t, iNext );
			if( iLength <= 0 || iRow + iLength >= iEnd || (bNext && iNext <= iRow + iLength) )
				continue;
			TapNote tn = nd.GetTapNote( t, iRow );
			tn.type = TapNote::hold_head;
			tn.subType = TapNote::hold_head_hold;
			tn.iDuration = iLength;
			nd.SetTapNote( t, iRow, tn );
		}
	}
}
}

void NoteDataUtil::RemoveUnplayableRows( NoteData &nd, int iStartIndex, int iEndIndex )
{
	LimitPresses( nd, 4, true, iStartIndex, iEndIndex );
}

void NoteDataUtil::Transform( NoteData &nd, TransformType tt, StepsType st, int iStartIndex, int iEndIndex )
{
	const int iNumTracks = nd.GetNumTracks();
	switch( tt )
	{
	case TRANSFORM_NOHOLDS:
		// Holds become taps at their heads; rolls stay.
		EditCells( nd, iStartIndex, iEndIndex, []( int, int, TapNote &tn ) {
			if( tn.type == TapNote::hold_head && tn.subType == TapNote::hold_head_hold )
			{
				tn.type = TapNote::tap;
				tn.iDuration = 0;
			}
			return true;
		} );
		break;
	case TRANSFORM_HOLDSTOROLLS:
		// Holds become rolls of the same length.
		SetHoldSubType( nd, iStartIndex, iEndIndex, TapNote::hold_head_hold, TapNote::hold_head_roll );
		break;
	case TRANSFORM_NOROLLS:
		// Rolls become holds of the same length.
		SetHoldSubType( nd, iStartIndex, iEndIndex, TapNote::hold_head_roll, TapNote::hold_head_hold );
		break;
	case TRANSFORM_NOMINES:
		// Mines go.
		EditCells( nd, iStartIndex, iEndIndex, []( int, int, TapNote &tn ) { return tn.type != TapNote::mine; } );
		break;
	case TRANSFORM_LITTLE:
		// Every cell off the 4th-note grid goes, but automatic keysounds.
		EditCells( nd, iStartIndex, iEndIndex, []( int, int iRow, TapNote &tn ) {
			return iRow % ROWS_PER_BEAT == 0 || tn.type == TapNote::autoKeysound; } );
		break;
	case TRANSFORM_WIDE:
		// A lone note on the beat gains a tap half the field away.
		AddJumpsOnBeats( nd, iStartIndex, iEndIndex, [iNumTracks]( int t ) { return (t + iNumTracks / 2) % iNumTracks; } );
		break;
	case TRANSFORM_BIG:
		// An 8th note between two 4ths with nothing between.
		InsertIntermediateNotes( nd, ROWS_PER_BEAT, iStartIndex, iEndIndex );
		break;
	case TRANSFORM_QUICK:
		// A 16th note between two 8ths with nothing between.
		InsertIntermediateNotes( nd, ROWS_PER_BEAT / 2, iStartIndex, iEndIndex );
		break;
	case TRANSFORM_BMRIZE:
		// Big, then Quick: the density of a keyboard chart.
		Transform( nd, TRANSFORM_BIG, st, iStartIndex, iEndIndex );
		Transform( nd, TRANSFORM_QUICK, st, iStartIndex, iEndIndex );
		break;
	case TRANSFORM_SKIPPY:
	{
		// A tap on the beat gets a copy a 16th before in its track, when
		// that row is empty in every track and the track free.
		const int iSixteenth = ROWS_PER_BEAT / 4;
		for( int iRow : NoteRows( nd, iStartIndex + iSixteenth, AdditionEnd( nd, iEndIndex ) ) )
		{
			if( iRow % ROWS_PER_BEAT != 0 || nd.GetNumTracksWithNoteAtRow( iRow - iSixteenth ) != 0 )
				continue;
			for( int t = 0; t < iNumTracks; ++t )
			{
				if( nd.GetTapNote( t, iRow ).type == TapNote::tap && IsFree( nd, t, iRow - iSixteenth ) )
				{
					AddTap( nd, t, iRow - iSixteenth );
					break;
				}
			}
		}
		break;
	}
	case TRANSFORM_MINES:
	case TRANSFORM_ECHO:
	{
		// Mines: a mine an 8th after every tap and hold end, in its track.
		// Echo: a tap an 8th after every tap, in its track, on an empty row.
		// Either only where the track stays empty until then.
		const int iEighth = ROWS_PER_BEAT / 2, iEnd = AdditionEnd( nd, iEndIndex );
		std::vector<Cell> aAdd;
		for( int t = 0; t < iNumTracks; ++t )
		{
			NoteData::const_iterator begin, end;
			nd.GetTapNoteRange( t, iStartIndex, iEndIndex, begin, end );
			for( NoteData::const_iterator it = begin; it != end; ++it )
			{
				const TapNote &tn = it->second;
				const bool bUse = tt == TRANSFORM_MINES ? IsTapOrHead( tn ) : tn.type == TapNote::tap;
				const int iTo = it->first + (tn.type == TapNote::hold_head ? tn.iDuration : 0) + iEighth;
				NoteData::const_iterator next = it;
				++next;
				if( bUse && iTo < iEnd && (next == nd.end( t ) || next->first > iTo) )
					aAdd.push_back( Cell{ iTo, t, tn } );
			}
		}
		for( Cell &c : aAdd )
		{
			if( tt == TRANSFORM_ECHO && nd.GetNumTracksWithNoteAtRow( c.iRow ) != 0 )
				continue;
			if( !IsFree( nd, c.iTrack, c.iRow ) )
				continue;
			if( tt == TRANSFORM_ECHO )
				AddTap( nd, c.iTrack, c.iRow );
			else
			{
				TapNote mine = TAP_ORIGINAL_MINE;
				mine.source = TapNote::addition;
				nd.SetTapNote( c.iTrack, c.iRow, mine );
			}
		}
		break;
	}
	case TRANSFORM_STOMP:
	{
		// A lone note on the beat becomes a jump with its mirror image.
		std::vector<int> aiMirror;
		PadGeometry::GetMirror( PadGeometry::GetLayout( st, iNumTracks ), aiMirror );
		AddJumpsOnBeats( nd, iStartIndex, iEndIndex, [&aiMirror]( int t ) { return aiMirror[t]; } );
		break;
	}
	case TRANSFORM_PLANTED:
		// A tap on the beat becomes a hold of one beat.
		TapsToHolds( nd, iStartIndex, iEndIndex, []( int ) { return ROWS_PER_BEAT; } );
		break;
	case TRANSFORM_FLOORED:
	{
		// A tap on the beat becomes a hold to a 16th before the chart's
		// next note row, when that lasts at least an 8th.
		TapsToHolds( nd, iStartIndex, iEndIndex, [&nd]( int iRow ) {
			int iNext = iRow;
			bool bFound;
			while( (bFound = nd.GetNextRowInAllTracks( iNext )) && !nd.IsThereATapOrHoldHeadAtRow( iNext ) )
				;
			if( !bFound )
				return 0;
			const int iLength = iNext - ROWS_PER_BEAT / 4 - iRow;
			return iLength >= ROWS_PER_BEAT / 2 ? iLength : 0;
		} );
		break;
	}
	case TRANSFORM_TWISTER:
	{
		// In a run of lone taps an 8th or less apart, every second one
		// moves to the opposite track, when that is free.
		int iLastRow = -1, iRun = 0;
		for( int iRow : NoteRows( nd, iStartIndex, iEndIndex ) )
		{
			const int t = SingleNoteTrack( nd, iRow );
			const bool bInRun = t != -1 && nd.GetTapNote( t, iRow ).type == TapNote::tap;
			iRun = !bInRun ? 0 : (iLastRow != -1 && iRow - iLastRow <= ROWS_PER_BEAT / 2 ? iRun + 1 : 1);
			iLastRow = bInRun ? iRow : -1;
			const int iTo = iNumTracks - 1 - t;
			if( iRun % 2 == 0 && iRun > 0 && iTo != t && IsFree( nd, iTo, iRow ) )
			{
				nd.SetTapNote( iTo, iRow, nd.GetTapNote( t, iRow ) );
				nd.SetTapNote( t, iRow, TAP_EMPTY );
			}
		}
		break;
	}
	case TRANSFORM_NOJUMPS:
		// At most one tap or head a row, the leftmost.
		LimitPresses( nd, 1, false, iStartIndex, iEndIndex );
		break;
	case TRANSFORM_NOHANDS:
		// At most two presses a row, holds held across it included.
		LimitPresses( nd, 2, true, iStartIndex, iEndIndex );
		break;
	case TRANSFORM_NOQUADS:
		// At most three taps or heads a row, the leftmost.
		LimitPresses( nd, 3, false, iStartIndex, iEndIndex );
		break;
	case TRANSFORM_NOSTRETCH:
		// A row keeps only the notes within four tracks of its leftmost.
		for( int iRow : NoteRows( nd, iStartIndex, iEndIndex ) )
		{
			int iFirst = -1;
			for( int t = 0; t < iNumTracks; ++t )
			{
				if( !IsTapOrHead( nd.GetTapNote( t, iRow ) ) )
					continue;
				if( iFirst == -1 )
					iFirst = t;
				else if( t - iFirst > 3 )
					nd.SetTapNote( t, iRow, TAP_EMPTY );
			}
		}
		break;
	default:
		FAIL_M( ssprintf( "transform %d", (int) tt ) );
	}
}
