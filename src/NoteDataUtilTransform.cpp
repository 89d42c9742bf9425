// The chart transforms: each a short fixed rule, written beside its code.
#include "global.h"
#include "NoteDataUtil.h"
#include "NoteData.h"
#include "PadGeometry.h"
#include "RageUtil.h"
#include <algorithm>
#include <limits>

using namespace NoteDataUtil;

namespace
{
bool IsTapOrHead( const TapNote &tn )
{
	return tn.type == TapNote::tap || tn.type == TapNote::hold_head;
}

void AddTap( TrackCursors &cursors, int iTrack, int iRow )
{
	TapNote tn = TAP_ORIGINAL_TAP;
	tn.source = TapNote::addition;
	cursors.SetTapNote( iTrack, iRow, tn );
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
		for( NoteData::iterator it = nd.GetTapNoteAtOrAfter( t, iStartIndex ); it != nd.GetTrackEnd( t ) && it->first < iEndIndex; )
			it = fn( t, it->first, it->second ) ? std::next( it ) : nd.EraseTapNote( t, it );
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

// The rows are visited in order below, so each track's cursor only steps
// forward: a row costs a step per track instead of a search per track.

// The one track of the row with a tap or head, or -1.
int SingleNoteTrack( TrackCursors &cursors, int iNumTracks, int iRow )
{
	int iFound = -1;
	for( int t = 0; t < iNumTracks; ++t )
	{
		if( !IsTapOrHead( cursors.GetTapNote( t, iRow ) ) )
			continue;
		if( iFound != -1 )
			return -1;
		iFound = t;
	}
	return iFound;
}

bool IsHeldAcross( TrackCursors &cursors, int iNumTracks, int iRow )
{
	for( int t = 0; t < iNumTracks; ++t )
		if( cursors.IsHeldAcross( t, iRow ) )
			return true;
	return false;
}

int NumTracksWithNoteAt( TrackCursors &cursors, int iNumTracks, int iRow )
{
	int iNum = 0;
	for( int t = 0; t < iNumTracks; ++t )
		iNum += cursors.GetTapNote( t, iRow ).type != TapNote::empty;
	return iNum;
}

// At most iMax presses a row, counting holds held across it when bHeld; the
// rightmost taps and heads go first.
void LimitPresses( NoteData &nd, int iMax, bool bHeld, int iStartIndex, int iEndIndex )
{
	const int iNumTracks = nd.GetNumTracks();
	TrackCursors cursors( nd );
	for( int iRow : NoteRows( nd, iStartIndex, iEndIndex ) )
	{
		int iLeft = iMax;
		if( bHeld )
			for( int t = 0; t < iNumTracks; ++t )
				iLeft -= cursors.IsHeldAcross( t, iRow );
		for( int t = 0; t < iNumTracks; ++t )
		{
			if( !IsTapOrHead( cursors.GetTapNote( t, iRow ) ) )
				continue;
			if( iLeft > 0 )
				--iLeft;
			else
				cursors.SetTapNote( t, iRow, TAP_EMPTY );
		}
	}
}

// Between two rows iGap apart on the iGap grid, with no cell between, a tap
// goes halfway, in the first track empty on both rows and free there.
void InsertIntermediateNotes( NoteData &nd, int iGap, int iStartIndex, int iEndIndex )
{
	const int iNumTracks = nd.GetNumTracks();
	const int iEnd = AdditionEnd( nd, iEndIndex );
	const std::vector<int> aiRows = RowsWith( nd, iStartIndex, iEnd, []( const TapNote &tn ) { return tn.type != TapNote::empty; } );
	TrackCursors cursors( nd );
	std::vector<const TapNote *> apRow( iNumTracks ), apNext( iNumTracks );
	std::vector<bool> abMidFree( iNumTracks );
	for( size_t i = 0; i + 1 < aiRows.size(); ++i )
	{
		const int iRow = aiRows[i], iNext = aiRows[i + 1];
		if( iRow % iGap != 0 || iNext - iRow != iGap )
			continue;
		// Each track read in row order, before anything is added.
		const int iMid = iRow + iGap / 2;
		bool bRowHasNote = false, bNextHasNote = false;
		for( int t = 0; t < iNumTracks; ++t )
		{
			apRow[t] = &cursors.GetTapNote( t, iRow );
			abMidFree[t] = cursors.IsFree( t, iMid );
			apNext[t] = &cursors.GetTapNote( t, iNext );
			bRowHasNote |= IsTapOrHead( *apRow[t] );
			bNextHasNote |= IsTapOrHead( *apNext[t] );
		}
		if( !bRowHasNote || !bNextHasNote )
			continue;
		for( int t = 0; t < iNumTracks; ++t )
		{
			if( apRow[t]->type == TapNote::empty && apNext[t]->type == TapNote::empty && abMidFree[t] )
			{
				AddTap( cursors, t, iMid );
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
	const int iNumTracks = nd.GetNumTracks();
	TrackCursors cursors( nd );
	for( int iRow : NoteRows( nd, iStartIndex, AdditionEnd( nd, iEndIndex ) ) )
	{
		if( iRow % ROWS_PER_BEAT != 0 )
			continue;
		const int t = SingleNoteTrack( cursors, iNumTracks, iRow );
		if( t == -1 || IsHeldAcross( cursors, iNumTracks, iRow ) )
			continue;
		const int iTo = pickTrack( t );
		if( iTo != t && cursors.IsFree( iTo, iRow ) )
			AddTap( cursors, iTo, iRow );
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
// gives (0: left alone), when the track stays empty until then. No cell
// moves, so the next cell of the track is the next in the walk.
template<typename Length>
void TapsToHolds( NoteData &nd, int iStartIndex, int iEndIndex, Length lengthFor )
{
	const int iEnd = AdditionEnd( nd, iEndIndex );
	for( int t = 0; t < nd.GetNumTracks(); ++t )
	{
		const NoteData::iterator end = nd.GetTrackEnd( t );
		for( NoteData::iterator it = nd.GetTapNoteAtOrAfter( t, iStartIndex ); it != end && it->first < iEnd; ++it )
		{
			const int iRow = it->first;
			if( it->second.type != TapNote::tap || iRow % ROWS_PER_BEAT != 0 )
				continue;
			const int iLength = lengthFor( iRow );
			const NoteData::iterator next = std::next( it );
			if( iLength <= 0 || iRow + iLength >= iEnd || (next != end && next->first <= iRow + iLength) )
				continue;
			it->second.type = TapNote::hold_head;
			it->second.subType = TapNote::hold_head_hold;
			it->second.iDuration = iLength;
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
		// One cursor set per row of the pair, so neither walks back.
		TrackCursors before( nd ), at( nd );
		for( int iRow : NoteRows( nd, iStartIndex + iSixteenth, AdditionEnd( nd, iEndIndex ) ) )
		{
			if( iRow % ROWS_PER_BEAT != 0 || NumTracksWithNoteAt( before, iNumTracks, iRow - iSixteenth ) != 0 )
				continue;
			for( int t = 0; t < iNumTracks; ++t )
			{
				if( at.GetTapNote( t, iRow ).type == TapNote::tap && before.IsFree( t, iRow - iSixteenth ) )
				{
					AddTap( before, t, iRow - iSixteenth );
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
					aAdd.push_back( Cell{ iTo, t, TapNote() } );
			}
		}
		// In row order: an addition only ever affects those on its own row
		// (it lands where no hold is), where the track order is kept.
		std::stable_sort( aAdd.begin(), aAdd.end(), []( const Cell &a, const Cell &b ) { return a.iRow < b.iRow; } );
		TrackCursors cursors( nd );
		for( const Cell &c : aAdd )
		{
			if( tt == TRANSFORM_ECHO && NumTracksWithNoteAt( cursors, iNumTracks, c.iRow ) != 0 )
				continue;
			if( !cursors.IsFree( c.iTrack, c.iRow ) )
				continue;
			if( tt == TRANSFORM_ECHO )
				AddTap( cursors, c.iTrack, c.iRow );
			else
			{
				TapNote mine = TAP_ORIGINAL_MINE;
				mine.source = TapNote::addition;
				cursors.SetTapNote( c.iTrack, c.iRow, mine );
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
		// Turning taps into holds moves no note row, so they are found once.
		const std::vector<int> aiNoteRows = NoteRows( nd, 0, std::numeric_limits<int>::max() );
		TapsToHolds( nd, iStartIndex, iEndIndex, [&aiNoteRows]( int iRow ) {
			const auto next = std::upper_bound( aiNoteRows.begin(), aiNoteRows.end(), iRow );
			if( next == aiNoteRows.end() )
				return 0;
			const int iLength = *next - ROWS_PER_BEAT / 4 - iRow;
			return iLength >= ROWS_PER_BEAT / 2 ? iLength : 0;
		} );
		break;
	}
	case TRANSFORM_TWISTER:
	{
		// In a run of lone taps an 8th or less apart, every second one
		// moves to the opposite track, when that is free.
		int iLastRow = -1, iRun = 0;
		TrackCursors cursors( nd );
		for( int iRow : NoteRows( nd, iStartIndex, iEndIndex ) )
		{
			const int t = SingleNoteTrack( cursors, iNumTracks, iRow );
			const bool bInRun = t != -1 && cursors.GetTapNote( t, iRow ).type == TapNote::tap;
			iRun = !bInRun ? 0 : (iLastRow != -1 && iRow - iLastRow <= ROWS_PER_BEAT / 2 ? iRun + 1 : 1);
			iLastRow = bInRun ? iRow : -1;
			const int iTo = iNumTracks - 1 - t;
			if( iRun % 2 == 0 && iRun > 0 && iTo != t && cursors.IsFree( iTo, iRow ) )
			{
				const TapNote tn = cursors.GetTapNote( t, iRow );
				cursors.SetTapNote( iTo, iRow, tn );
				cursors.SetTapNote( t, iRow, TAP_EMPTY );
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
	{
		// A row keeps only the notes within four tracks of its leftmost.
		TrackCursors cursors( nd );
		for( int iRow : NoteRows( nd, iStartIndex, iEndIndex ) )
		{
			int iFirst = -1;
			for( int t = 0; t < iNumTracks; ++t )
			{
				if( !IsTapOrHead( cursors.GetTapNote( t, iRow ) ) )
					continue;
				if( iFirst == -1 )
					iFirst = t;
				else if( t - iFirst > 3 )
					cursors.SetTapNote( t, iRow, TAP_EMPTY );
			}
		}
		break;
	}
	default:
		FAIL_M( ssprintf( "transform %d", (int) tt ) );
	}
}
