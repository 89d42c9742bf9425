// The chart transforms: each a short fixed rule, written beside its code.
#include "core/global.h"
#include "charts/NoteDataUtil.h"
#include "charts/NoteData.h"
#include "charts/PadGeometry.h"
#include "core/RageUtil.h"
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

// The tracks of a range merged into row order: each step stops on the next
// row holding a cell in some track, with every track's place on its first
// cell at or after that row. One pass, no search per row, so a large chart
// is read once in order. Cells stored at or before the current row are not
// visited; cells may be stored and erased only through the walk.
class RowWalk
{
public:
	RowWalk( NoteData &nd, int iStartIndex, int iEndIndex ): m_nd( nd ), m_iEnd( iEndIndex )
	{
		// Places are indices: storing or erasing a cell moves the cells
		// after it, which an iterator would not survive.
		for( int t = 0; t < nd.GetNumTracks(); ++t )
			m_aPlace.push_back( nd.GetTapNoteAtOrAfter( t, iStartIndex ) - nd.GetTrackBegin( t ) );
	}
	// Moves to the next row holding a cell, or to iStopAt when that comes
	// first; false past the range.
	bool Next( int iStopAt = std::numeric_limits<int>::max() )
	{
		int iNext = std::min( m_iEnd, iStopAt );
		for( int t = 0; t < (int) m_aPlace.size(); ++t )
		{
			if( IsAt( t ) )
				++m_aPlace[t];
			if( !AtEnd( t ) && Place( t )->first < iNext )
				iNext = Place( t )->first;
		}
		m_iRow = iNext;
		return m_iRow < m_iEnd;
	}
	int Row() const { return m_iRow; }
	// The track's cell on the current row, or null.
	TapNote *At( int t ) { return IsAt( t ) ? &Place( t )->second : nullptr; }
	bool HasTapOrHead( int t ) { return IsAt( t ) && IsTapOrHead( Place( t )->second ); }
	// The track's cell at or before iRow, iRow not past the current row.
	const NoteData::value_type *AtOrBefore( int t, int iRow )
	{
		if( !AtEnd( t ) && Place( t )->first <= iRow )
			return &*Place( t );
		return m_aPlace[t] == 0 ? nullptr : &*std::prev( Place( t ) );
	}
	// A hold of the track from an earlier row covers the current one.
	bool IsHeldAcross( int t )
	{
		const auto *pCell = IsAt( t ) ? nullptr : AtOrBefore( t, m_iRow );
		return pCell && pCell->second.type == TapNote::hold_head && pCell->first + pCell->second.iDuration >= m_iRow;
	}
	bool IsFree( int t ) { return !IsAt( t ) && !IsHeldAcross( t ); }
	// The row of the track's first cell after the current row, or INT_MAX.
	int NextRowInTrack( int t )
	{
		const size_t i = m_aPlace[t] + IsAt( t );
		return i == TrackSize( t ) ? std::numeric_limits<int>::max() : (m_nd.GetTrackBegin( t ) + i)->first;
	}
	void Erase( int t ) { m_nd.EraseTapNote( t, Place( t ) ); }
	// Stores a cell at iRow, not after the current row, in a track with no
	// cell from iRow to its place; the place stays on the cell it was on.
	void Store( int t, int iRow, const TapNote &tn )
	{
		const NoteData::iterator it = m_nd.SetTapNote( t, Place( t ), iRow, tn );
		m_aPlace[t] = it - m_nd.GetTrackBegin( t ) + 1; // the track may have moved
	}

private:
	size_t TrackSize( int t ) { return m_nd.GetTrackEnd( t ) - m_nd.GetTrackBegin( t ); }
	NoteData::iterator Place( int t ) { return m_nd.GetTrackBegin( t ) + m_aPlace[t]; }
	bool AtEnd( int t ) { return m_aPlace[t] == TrackSize( t ); }
	bool IsAt( int t ) { return !AtEnd( t ) && Place( t )->first == m_iRow; }
	NoteData &m_nd;
	const int m_iEnd;
	int m_iRow = std::numeric_limits<int>::min();
	std::vector<size_t> m_aPlace;
};

// Calls fn( track, row, cell ) for the cells of the range; fn returns false
// to erase the cell.
template<typename Fn>
void EditCells( NoteData &nd, int iStartIndex, int iEndIndex, Fn fn )
{
	for( int t = 0; t < nd.GetNumTracks(); ++t )
	{
		const NoteData::iterator begin = nd.GetTapNoteAtOrAfter( t, iStartIndex );
		const NoteData::iterator end = iEndIndex <= iStartIndex ? begin : nd.GetTapNoteAtOrAfter( t, iEndIndex );
		nd.KeepTapNotesWhere( t, begin, end, [&]( int iRow, TapNote &tn ) { return fn( t, iRow, tn ); } );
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
	RowWalk walk( nd, iStartIndex, iEndIndex );
	while( walk.Next() )
	{
		int iLeft = iMax;
		if( bHeld )
			for( int t = 0; t < iNumTracks; ++t )
				iLeft -= walk.IsHeldAcross( t );
		for( int t = 0; t < iNumTracks; ++t )
		{
			if( !walk.HasTapOrHead( t ) )
				continue;
			if( iLeft > 0 )
				--iLeft;
			else
				walk.Erase( t );
		}
	}
}

// Between two rows iGap apart on the iGap grid, with no cell between, a tap
// goes halfway, in the first track empty on both rows and free there.
void InsertIntermediateNotes( NoteData &nd, int iGap, int iStartIndex, int iEndIndex )
{
	const int iNumTracks = nd.GetNumTracks();
	RowWalk walk( nd, iStartIndex, AdditionEnd( nd, iEndIndex ) );
	// The previous row of the walk, when it is on the grid with a note: its
	// empty tracks that no hold covers halfway to the next grid row.
	int iPrev = -1;
	std::vector<bool> abOpen( iNumTracks );
	while( walk.Next() )
	{
		const int iRow = walk.Row();
		bool bHasNote = false;
		for( int t = 0; t < iNumTracks; ++t )
			bHasNote |= walk.HasTapOrHead( t );
		// No cell lies between consecutive rows of the walk, so the tap lands
		// before every place and the walk never meets it.
		if( bHasNote && iPrev != -1 && iRow - iPrev == iGap )
		{
			for( int t = 0; t < iNumTracks; ++t )
			{
				if( abOpen[t] && walk.At( t ) == nullptr )
				{
					TapNote tn = TAP_ORIGINAL_TAP;
					tn.source = TapNote::addition;
					walk.Store( t, iPrev + iGap / 2, tn );
					break;
				}
			}
		}
		iPrev = bHasNote && iRow % iGap == 0 ? iRow : -1;
		if( iPrev == -1 )
			continue;
		for( int t = 0; t < iNumTracks; ++t )
		{
			const auto *pCell = walk.AtOrBefore( t, iRow );
			abOpen[t] = walk.At( t ) == nullptr && !(pCell && pCell->second.type == TapNote::hold_head && pCell->first + pCell->second.iDuration >= iRow + iGap / 2);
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
		const int iEighth = ROWS_PER_BEAT / 2;
		// A track's next cell lies past its pending addition, so each track
		// has at most one; additions apply in row order, then track order.
		const int NONE = std::numeric_limits<int>::max();
		std::vector<int> aiPending( iNumTracks, NONE );
		std::vector<bool> abPendingFree( iNumTracks );
		int iFirstPending = NONE;
		RowWalk walk( nd, iStartIndex, AdditionEnd( nd, iEndIndex ) );
		while( walk.Next( iFirstPending ) )
		{
			const int iRow = walk.Row();
			bool bRowHasCell = false;
			for( int t = 0; t < iNumTracks; ++t )
				bRowHasCell |= walk.At( t ) != nullptr;
			for( int t = 0; t < iNumTracks; ++t )
			{
				if( aiPending[t] != iRow )
					continue;
				aiPending[t] = NONE;
				if( !abPendingFree[t] || (tt == TRANSFORM_ECHO && bRowHasCell) )
					continue;
				TapNote tn = tt == TRANSFORM_ECHO ? TAP_ORIGINAL_TAP : TAP_ORIGINAL_MINE;
				tn.source = TapNote::addition;
				walk.Store( t, iRow, tn );
				bRowHasCell = true;
			}
			for( int t = 0; t < iNumTracks; ++t )
			{
				const TapNote *pTN = walk.At( t );
				if( !pTN || !(tt == TRANSFORM_MINES ? IsTapOrHead( *pTN ) : pTN->type == TapNote::tap) )
					continue;
				const int iTo = iRow + (pTN->type == TapNote::hold_head ? pTN->iDuration : 0) + iEighth;
				if( iTo <= iRow || walk.NextRowInTrack( t ) <= iTo )
					continue;
				aiPending[t] = iTo;
				// The source is the last cell at or before the addition.
				abPendingFree[t] = !(pTN->type == TapNote::hold_head && iRow + pTN->iDuration >= iTo);
			}
			iFirstPending = *std::min_element( aiPending.begin(), aiPending.end() );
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
		RowWalk walk( nd, iStartIndex, iEndIndex );
		while( walk.Next() )
		{
			// The lone track of the row with a tap or head, or -1; rows
			// without one leave the run as it is.
			int t = -1, iNotes = 0;
			for( int i = 0; i < iNumTracks; ++i )
				if( walk.HasTapOrHead( i ) && ++iNotes == 1 )
					t = i;
			if( iNotes == 0 )
				continue;
			const int iRow = walk.Row();
			const bool bInRun = iNotes == 1 && walk.At( t )->type == TapNote::tap;
			iRun = !bInRun ? 0 : (iLastRow != -1 && iRow - iLastRow <= ROWS_PER_BEAT / 2 ? iRun + 1 : 1);
			iLastRow = bInRun ? iRow : -1;
			const int iTo = iNumTracks - 1 - t;
			if( iRun % 2 == 0 && iRun > 0 && iTo != t && walk.IsFree( iTo ) )
			{
				walk.Store( iTo, iRow, *walk.At( t ) );
				walk.Erase( t );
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
		RowWalk walk( nd, iStartIndex, iEndIndex );
		while( walk.Next() )
		{
			int iFirst = -1;
			for( int t = 0; t < iNumTracks; ++t )
			{
				if( !walk.HasTapOrHead( t ) )
					continue;
				if( iFirst == -1 )
					iFirst = t;
				else if( t - iFirst > 3 )
					walk.Erase( t );
			}
		}
		break;
	}
	default:
		FAIL_M( ssprintf( "transform %d", (int) tt ) );
	}
}
