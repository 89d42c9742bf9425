/*
 * Stores a chart's notes sparsely, then searches, edits, counts and exports them. Each lookup is a
 * binary search over one track, so every edit has to leave that track sorted by row with no row
 * twice. Range queries hand out iterators that the edits and the counting helpers build on. The
 * counts pass a filter to ForEachCell, which goes track by track, while the two exports use
 * ForEachCellByRow to get the same cells in row order. Iterators and cell references do not
 * survive edits to their track, so finish with them or fetch them again after a change.
 */
#include "core/global.h"
#include "charts/NoteData.h"
#include "charts/TimingData.h"
#include "core/RageUtil.h"
#include <algorithm>
#include <limits>
#include <map>

// Mines, attacks and automatic keysounds are not presses, so the tap, jump and hand counts leave
// them out.
static bool IsTapOrHoldHead( const TapNote &tn )
{
	return tn.type == TapNote::tap || tn.type == TapNote::hold_head;
}

// The first cell of the track at or after (after) iRow.
template<typename It>
static It LowerBound( It begin, It end, int iRow )
{
	// std::lower_bound calls the comparison with the cell first and the row second;
	// std::upper_bound swaps them, which is why the two lambdas take their arguments in opposite
	// order.
	return std::lower_bound( begin, end, iRow, []( const NoteData::value_type &cell, int r ) { return cell.first < r; } );
}
template<typename It>
static It UpperBound( It begin, It end, int iRow )
{
	return std::upper_bound( begin, end, iRow, []( int r, const NoteData::value_type &cell ) { return r < cell.first; } );
}
// With cells at rows 0, 48 and 96, LowerBound of 48 gives the cell at 48 and UpperBound gives the
// one at 96. Both give the track's end when no such cell exists.
static NoteData::const_iterator LowerBound( const NoteData::Track &t, int iRow ) { return LowerBound( t.begin(), t.end(), iRow ); }
static NoteData::iterator LowerBound( NoteData::Track &t, int iRow ) { return LowerBound( t.begin(), t.end(), iRow ); }
static NoteData::const_iterator UpperBound( const NoteData::Track &t, int iRow ) { return UpperBound( t.begin(), t.end(), iRow ); }
static NoteData::iterator UpperBound( NoteData::Track &t, int iRow ) { return UpperBound( t.begin(), t.end(), iRow ); }

// A const_iterator of the track as an iterator.
static NoteData::iterator Unconst( NoteData::Track &t, NoteData::const_iterator it )
{
	// A const_iterator does not convert back to an iterator, so the position is carried over as an
	// offset. The iterator must belong to this same track.
	return t.begin() + (it - t.cbegin());
}

void NoteData::ClearAll()
{
	for( Track &t : m_TapNotes )
		t.clear();
}

void NoteData::SetNumTracks( int iNewNumTracks )
{
	ASSERT( iNewNumTracks > 0 );
	// Shrinking drops the highest-numbered tracks with their notes; growing adds empty tracks at
	// the end.
	m_TapNotes.resize( iNewNumTracks );
}

bool NoteData::IsEmpty() const
{
	for( const Track &t : m_TapNotes )
		if( !t.empty() )
			return false;
	return true;
}

const TapNote &NoteData::GetTapNote( int iTrack, int iRow ) const
{
	ASSERT_M( iTrack >= 0 && iTrack < GetNumTracks(), ssprintf( "track %d of %d", iTrack, GetNumTracks() ) );
	const Track &t = m_TapNotes[iTrack];
	const_iterator it = LowerBound( t, iRow );
	// The result refers either to the shared empty note or to the cell inside the track, so it
	// must not be kept across an edit of that track.
	return it == t.end() || it->first != iRow ? TAP_EMPTY : it->second;
}

void NoteData::SetTapNote( int iTrack, int iRow, const TapNote &tn )
{
	ASSERT_M( iTrack >= 0 && iTrack < GetNumTracks(), ssprintf( "track %d of %d", iTrack, GetNumTracks() ) );
	if( iRow < 0 )
		return;
	Track &t = m_TapNotes[iTrack];
	if( tn.type != TapNote::empty )
	{
		// The end is the right hint for a row past the last cell, which makes storing in row order
		// an append. For an earlier row the hinted overload notices and searches.
		SetTapNote( iTrack, t.end(), iRow, tn );
		return;
	}
	// Empty notes are not stored: writing one removes the cell at exactly this row, and does
	// nothing when there is none.
	const iterator it = LowerBound( t, iRow );
	if( it != t.end() && it->first == iRow )
		t.erase( it );
}

NoteData::iterator NoteData::GetTapNoteAtOrAfter( int iTrack, int iRow )
{
	return LowerBound( m_TapNotes[iTrack], iRow );
}

NoteData::iterator NoteData::SetTapNote( int iTrack, iterator hint, int iRow, const TapNote &tn )
{
	// An empty note would break the rule that a missing cell means empty, so erasing has to go
	// through the other overload.
	ASSERT( tn.type != TapNote::empty && iRow >= 0 );
	Track &t = m_TapNotes[iTrack];
	// A wrong hint costs a search, never a misplaced cell.
	const bool bHintRight = (hint == t.end() || hint->first >= iRow) && (hint == t.begin() || std::prev( hint )->first < iRow);
	// The hint must still be a valid position in this track, because the test above reads the
	// cells on both sides of it. Storing row 96 with an end hint when the last cell is also at 96
	// fails the test, and the search then finds the cell to overwrite.
	if( !bHintRight )
		hint = LowerBound( t, iRow );
	if( hint != t.end() && hint->first == iRow )
	{
		hint->second = tn;
		return hint;
	}
	return t.emplace( hint, iRow, tn );
}

void NoteData::TrimCells( int iTrack )
{
	// A little slack is cheaper than a copy. A block mapped on its own
	// costs memory only in the pages written: its room is kept unless most
	// of it is unused.
	Track &t = m_TapNotes[iTrack];
	// A small track with 800 cells and room for 1000 has a slack of 200, above the limit of 800 /
	// 8 + 16 = 116, so it is rebuilt. A mapped one of the same sizes would stay, as 200 is not
	// above 800.
	const size_t iSlack = t.capacity() - t.size();
	const bool bMapped = t.capacity() * sizeof( value_type ) >= HugePages::BLOCK_BYTES;
	// The temporary is built at the size needed and takes the old storage away in the swap. All
	// iterators into the track are invalid afterwards.
	if( iSlack > (bMapped ? t.size() : t.size() / 8 + 16) )
		Track( std::make_move_iterator( t.begin() ), std::make_move_iterator( t.end() ) ).swap( t );
}

void NoteData::AddHoldNote( int iTrack, int iStartRow, int iEndRow, TapNote tn )
{
	ASSERT( iStartRow >= 0 && iEndRow >= iStartRow );
	ASSERT( tn.type == TapNote::hold_head );

	// Grow over every hold this one touches.
	const_iterator begin, end;
	// The end is exclusive, so + 1 takes in a note on the last row itself. Adjacent holds count as
	// touching: adding 96 to 144 beside a hold from 48 to 96 gives one hold from 48 to 144.
	GetTapNoteRangeInclusive( iTrack, iStartRow, iEndRow + 1, begin, end, true );
	for( const_iterator it = begin; it != end; ++it )
	{
		if( it->second.type != TapNote::hold_head )
			continue;
		iStartRow = std::min( iStartRow, it->first );
		iEndRow = std::max( iEndRow, it->first + it->second.iDuration );
	}

	Track &t = m_TapNotes[iTrack];
	// The search is repeated with the grown bounds, so the absorbed heads and everything under the
	// merged hold go at once. The position returned by erase is where the new head keeps the track
	// sorted.
	const iterator it = t.erase( LowerBound( t, iStartRow ), UpperBound( t, iEndRow ) );
	// Only the length comes from the merge; the subtype and other details are those of the new
	// note, even where it absorbs a roll or a hold.
	tn.iDuration = iEndRow - iStartRow;
	t.emplace( it, iStartRow, std::move( tn ) );
}

void NoteData::GetTapNoteRange( int iTrack, int iStartRow, int iEndRow, const_iterator &begin, const_iterator &end ) const
{
	ASSERT( iTrack >= 0 && iTrack < GetNumTracks() );
	const Track &t = m_TapNotes[iTrack];
	if( iEndRow <= iStartRow )
	{
		// An empty or reversed range gives two equal iterators, so callers can loop over the
		// result without a check of their own.
		begin = end = t.end();
		return;
	}
	begin = LowerBound( t, iStartRow );
	// The end cannot lie before begin, so only the rest of the track is searched.
	end = LowerBound( t.begin() + (begin - t.begin()), t.end(), iEndRow );
}

void NoteData::GetTapNoteRange( int iTrack, int iStartRow, int iEndRow, iterator &begin, iterator &end )
{
	const_iterator cb, ce;
	// The const_iterator arguments select the const overload, so this is not a recursive call.
	GetTapNoteRange( iTrack, iStartRow, iEndRow, cb, ce );
	Track &t = m_TapNotes[iTrack];
	begin = Unconst( t, cb );
	end = Unconst( t, ce );
}

void NoteData::GetTapNoteRangeInclusive( int iTrack, int iStartRow, int iEndRow, const_iterator &begin, const_iterator &end, bool bIncludeAdjacent ) const
{
	GetTapNoteRange( iTrack, iStartRow, iEndRow, begin, end );
	if( iEndRow <= iStartRow )
		return;
	const Track &t = m_TapNotes[iTrack];
	if( begin == t.begin() )
		return;
	// Only the cell directly before the range is examined. That is enough as long as no other cell
	// lies under a hold.
	const_iterator prev = begin;
	--prev;
	if( prev->second.type != TapNote::hold_head )
		return;
	const int iHoldEnd = prev->first + prev->second.iDuration;
	// A hold at 48 lasting 48 rows ends at 96. For a range starting at 96 it is included only with
	// bIncludeAdjacent; for one starting at 95 it always is.
	if( iHoldEnd > iStartRow || (bIncludeAdjacent && iHoldEnd == iStartRow) )
		begin = prev;
}

void NoteData::GetTapNoteRangeInclusive( int iTrack, int iStartRow, int iEndRow, iterator &begin, iterator &end, bool bIncludeAdjacent )
{
	const_iterator cb, ce;
	GetTapNoteRangeInclusive( iTrack, iStartRow, iEndRow, cb, ce, bIncludeAdjacent );
	Track &t = m_TapNotes[iTrack];
	begin = Unconst( t, cb );
	end = Unconst( t, ce );
}

void NoteData::ClearRange( int iStartRow, int iEndRow )
{
	if( iEndRow <= iStartRow )
		return;
	for( Track &t : m_TapNotes )
	{
		// Only heads are looked at, so a hold that starts before the range keeps its full length
		// even where it reaches into it.
		const iterator begin = LowerBound( t, iStartRow );
		t.erase( begin, LowerBound( begin, t.end(), iEndRow ) );
	}
}

void NoteData::CopyRange( const NoteData &from, int iFromRowBegin, int iFromRowEnd, int iToRowBegin )
{
	ASSERT( from.GetNumTracks() == GetNumTracks() );
	if( iFromRowEnd < iFromRowBegin )
		return;

	// from may be this chart, and the ranges may overlap. The copied rows
	// all land in the cleared range, in order, so each track takes them as
	// one block; rows below 0 are dropped as SetTapNote drops them.
	std::vector<Track> aCopied( GetNumTracks() );
	for( int t = 0; t < GetNumTracks(); ++t )
	{
		const_iterator begin, end;
		from.GetTapNoteRange( t, iFromRowBegin, iFromRowEnd, begin, end );
		for( const_iterator it = begin; it != end; ++it )
		{
			// Rows shift by a constant: copying from 96 to 192 moves a cell at 120 to 216. A
			// hold's duration is not cut, so it may reach past the end of the target range.
			const int iRow = it->first - iFromRowBegin + iToRowBegin;
			if( iRow >= 0 && it->second.type != TapNote::empty )
				aCopied[t].emplace_back( iRow, it->second );
		}
	}

	// Clearing has to wait until every track has been copied out, or an overlapping copy within
	// one chart would erase its own source.
	ClearRange( iToRowBegin, iToRowBegin + (iFromRowEnd - iFromRowBegin) );
	for( int t = 0; t < GetNumTracks(); ++t )
	{
		Track &track = m_TapNotes[t];
		// The target range is empty now, so this position is the first cell after it, and one
		// insert moves the later cells only once.
		track.insert( LowerBound( track, iToRowBegin ), std::make_move_iterator( aCopied[t].begin() ), std::make_move_iterator( aCopied[t].end() ) );
	}
}

bool NoteData::GetNextRowInTrack( int iTrack, int &iRowInOut ) const
{
	const Track &t = m_TapNotes[iTrack];
	// The search is strictly after the given row, so repeated calls advance and do not return the
	// same cell again. On failure the caller's row is left unchanged.
	const_iterator it = UpperBound( t, iRowInOut );
	if( it == t.end() )
		return false;
	iRowInOut = it->first;
	return true;
}

bool NoteData::GetPrevRowInTrack( int iTrack, int &iRowInOut ) const
{
	const Track &t = m_TapNotes[iTrack];
	// The cell before the first one at or after the row is the nearest strictly earlier one.
	const_iterator it = LowerBound( t, iRowInOut );
	if( it == t.begin() )
		return false;
	--it;
	iRowInOut = it->first;
	return true;
}

bool NoteData::GetNextRowInAllTracks( int &iRowInOut ) const
{
	bool bFound = false;
	int iClosest = 0;
	for( int t = 0; t < GetNumTracks(); ++t )
	{
		// Each track searches from the caller's row through its own copy; moving the shared row
		// here would make later tracks miss nearer cells.
		int iRow = iRowInOut;
		if( GetNextRowInTrack( t, iRow ) && (!bFound || iRow < iClosest) )
		{
			iClosest = iRow;
			bFound = true;
		}
	}
	if( bFound )
		iRowInOut = iClosest;
	return bFound;
}

bool NoteData::GetPrevRowInAllTracks( int &iRowInOut ) const
{
	bool bFound = false;
	int iClosest = 0;
	for( int t = 0; t < GetNumTracks(); ++t )
	{
		int iRow = iRowInOut;
		// The mirror of the forward search: of the tracks' previous rows the largest is the
		// nearest.
		if( GetPrevRowInTrack( t, iRow ) && (!bFound || iRow > iClosest) )
		{
			iClosest = iRow;
			bFound = true;
		}
	}
	if( bFound )
		iRowInOut = iClosest;
	return bFound;
}

int NoteData::GetFirstRow() const
{
	// The search excludes its starting row, so it begins at -1 to find a note on row 0.
	int iRow = -1;
	return GetNextRowInAllTracks( iRow ) ? iRow : 0;
}

int NoteData::GetLastRow() const
{
	// A hold earlier in a track may reach past the track's last cell.
	int iLast = 0;
	for( const Track &t : m_TapNotes )
		for( const auto &cell : t )
			iLast = std::max( iLast, cell.first + (cell.second.type == TapNote::hold_head ? cell.second.iDuration : 0) );
	return iLast;
}

bool NoteData::IsHoldNoteAtRow( int iTrack, int iRow, int *pHeadRowOut ) const
{
	// Holds erase what lies under them, so only the nearest cell at or
	// before the row can be a hold covering it.
	const Track &t = m_TapNotes[iTrack];
	const_iterator it = UpperBound( t, iRow );
	if( it == t.begin() )
		return false;
	--it;
	// The end row counts as covered: a head at 48 with duration 48 covers 48 through 96, but not
	// 97. When false is returned, pHeadRowOut is not written.
	if( it->second.type != TapNote::hold_head || it->first + it->second.iDuration < iRow )
		return false;
	if( pHeadRowOut )
		*pHeadRowOut = it->first;
	return true;
}

bool NoteData::IsThereATapOrHoldHeadAtRow( int iRow ) const
{
	return GetNumTapNotesInRow( iRow ) > 0;
}

int NoteData::GetNumTapNotesInRow( int iRow ) const
{
	int iNum = 0;
	for( int t = 0; t < GetNumTracks(); ++t )
		iNum += IsTapOrHoldHead( GetTapNote( t, iRow ) );
	return iNum;
}

int NoteData::GetNumTracksWithNoteAtRow( int iRow ) const
{
	int iNum = 0;
	for( const Track &t : m_TapNotes )
	{
		// Any stored cell counts here, mines and attacks included, unlike in GetNumTapNotesInRow.
		const const_iterator it = LowerBound( t, iRow );
		iNum += it != t.end() && it->first == iRow;
	}
	return iNum;
}

// Calls fn( row, track, cell ) for the cells of [iStartRow, iEndRow) of every
// track passing the filter, track by track.
template<typename Filter, typename Fn>
static void ForEachCell( const NoteData &nd, int iStartRow, int iEndRow, Filter filter, Fn fn )
{
	for( int t = 0; t < nd.GetNumTracks(); ++t )
	{
		NoteData::const_iterator begin, end;
		// A cell belongs to the range by its own row, so a hold begun earlier is not visited even
		// if it is still held inside the range.
		nd.GetTapNoteRange( t, iStartRow, iEndRow, begin, end );
		for( NoteData::const_iterator it = begin; it != end; ++it )
			if( filter( it->second ) )
				fn( it->first, t, it->second );
	}
}

template<typename Filter>
static int CountCells( const NoteData &nd, int iStartRow, int iEndRow, Filter filter )
{
	int iNum = 0;
	ForEachCell( nd, iStartRow, iEndRow, filter, [&]( int, int, const TapNote & ) { ++iNum; } );
	return iNum;
}

// The number of taps and hold heads on each row of the range that has any.
static std::map<int, int> TapsPerRow( const NoteData &nd, int iStartRow, int iEndRow )
{
	std::map<int, int> mapRows;
	// Rows without a press get no entry, so the map's size is the number of rows with at least
	// one.
	ForEachCell( nd, iStartRow, iEndRow, IsTapOrHoldHead, [&]( int iRow, int, const TapNote & ) { ++mapRows[iRow]; } );
	return mapRows;
}

int NoteData::GetNumTapNotes( int iStartRow, int iEndRow ) const
{
	return CountCells( *this, iStartRow, iEndRow, IsTapOrHoldHead );
}

int NoteData::GetNumRowsWithTapOrHoldHead( int iStartRow, int iEndRow ) const
{
	return (int) TapsPerRow( *this, iStartRow, iEndRow ).size();
}

int NoteData::GetNumRowsWithSimultaneousTaps( int iMinTaps, int iStartRow, int iEndRow ) const
{
	int iNum = 0;
	for( const auto &row : TapsPerRow( *this, iStartRow, iEndRow ) )
		iNum += row.second >= iMinTaps;
	return iNum;
}

int NoteData::GetNumHands( int iStartRow, int iEndRow ) const
{
	int iNum = 0;
	for( const auto &row : TapsPerRow( *this, iStartRow, iEndRow ) )
	{
		// Each track adds at most one press. A hold covers its own head row, so adding the two
		// tests rather than joining them with "or" would count heads twice. One tap during two
		// holds gives 3 and counts as a hand, also when a hold ends on that very row.
		int iPresses = 0;
		for( int t = 0; t < GetNumTracks(); ++t )
			iPresses += IsTapOrHoldHead( GetTapNote( t, row.first ) ) || IsHoldNoteAtRow( t, row.first );
		iNum += iPresses >= 3;
	}
	return iNum;
}

int NoteData::GetNumHoldNotes( int iStartRow, int iEndRow ) const
{
	return CountCells( *this, iStartRow, iEndRow, []( const TapNote &tn ) {
		return tn.type == TapNote::hold_head && tn.subType == TapNote::hold_head_hold; } );
}

int NoteData::GetNumRolls( int iStartRow, int iEndRow ) const
{
	return CountCells( *this, iStartRow, iEndRow, []( const TapNote &tn ) {
		return tn.type == TapNote::hold_head && tn.subType == TapNote::hold_head_roll; } );
}

int NoteData::GetNumMines( int iStartRow, int iEndRow ) const
{
	return CountCells( *this, iStartRow, iEndRow, []( const TapNote &tn ) { return tn.type == TapNote::mine; } );
}

int NoteData::GetNumNonEmptyCells( int iStartRow, int iEndRow ) const
{
	return CountCells( *this, iStartRow, iEndRow, []( const TapNote &tn ) { return tn.type != TapNote::empty; } );
}

void NoteData::GetWholeChartRange( int &iStartRow, int &iEndRow ) const
{
	// The last row is inclusive and may be the end of a hold, so the result suits ForEachCellByRow
	// but not the half-open counts.
	iStartRow = GetFirstRow();
	iEndRow = GetLastRow();
}

// Calls fn( row, track, cell ) for the non-empty cells of rows iStartRow
// through iEndRow, row by row and track by track within a row.
template<typename Fn>
static void ForEachCellByRow( const NoteData &nd, int iStartRow, int iEndRow, Fn fn )
{
	// Cells are collected track by track and the map puts the rows in order. It keeps pointers
	// into the tracks, so fn must not change the chart.
	std::map<int, std::vector<std::pair<int, const TapNote *>>> mapRows;
	if( iEndRow < iStartRow )
		return;
	// Guards the + 1 against overflow when the caller passes the largest int as an open end.
	const int iEndExclusive = iEndRow < std::numeric_limits<int>::max() ? iEndRow + 1 : iEndRow;
	ForEachCell( nd, iStartRow, iEndExclusive, []( const TapNote &tn ) { return tn.type != TapNote::empty; },
		[&]( int iRow, int iTrack, const TapNote &tn ) { mapRows[iRow].push_back( std::make_pair( iTrack, &tn ) ); } );
	for( auto &row : mapRows )
		for( auto &cell : row.second ) // tracks were visited in order
			fn( row.first, cell.first, *cell.second );
}

void NoteData::ListNotesInRange( int iStartRow, int iEndRow, const TimingData *pTiming, float fExtraSeconds, std::vector<NoteRecord> &aOut ) const
{
	// A single row cannot be asked for: 48 to 48 lists the whole chart, as does a reversed range.
	if( iStartRow >= iEndRow || iStartRow == -1 || iEndRow == -1 )
		GetWholeChartRange( iStartRow, iEndRow );

	ForEachCellByRow( *this, iStartRow, iEndRow, [&]( int iRow, int iTrack, const TapNote &tn ) {
		int iCode;
		switch( tn.type )
		{
		case TapNote::tap: iCode = 1; break;
		case TapNote::hold_head: iCode = tn.subType == TapNote::hold_head_roll ? 4 : 2; break;
		case TapNote::mine: iCode = 100; break;
		case TapNote::attack: iCode = 101; break;
		case TapNote::autoKeysound: iCode = 102; break;
		default: return; // hold tails
		}
		const float fBeat = NoteRowToBeat( iRow );
		NoteRecord rec;
		// The extra seconds apply only with a timing; plain beats are not shifted.
		rec.fTime = pTiming ? pTiming->GetElapsedTimeFromBeat( fBeat ) + fExtraSeconds : fBeat;
		rec.iTrack = iTrack;
		rec.iCode = iCode;
		// The length stays in beats even when the time is in seconds, unlike in NotesToLuaText.
		rec.fLength = tn.type == TapNote::hold_head ? NoteRowToBeat( tn.iDuration ) : 0;
		// Records are appended, so whatever the caller already has in aOut stays.
		aOut.push_back( rec );
	} );
}

CStdString MakeLuaIdentifier( CStdString sName )
{
	// Before ";" becomes "_", or the entity would no longer match.
	sName.Replace( "&nbsp;", "_" );
	static const char szUnsafe[] = "\\/:?\"<>-+*'@!~;.,{([})]#|` \xAC\xA3\x80\t\n\r^$%";
	// The replacement is one for one and runs are not collapsed: "My Song (A)" becomes
	// "My_Song__A_". strchr also matches the terminator, so a zero byte inside the name is
	// replaced too.
	for( char &c : sName )
		if( strchr( szUnsafe, c ) )
			c = '_';
	return sName;
}

CStdString NoteData::NotesToLuaText( const CStdString &sName, int iStartRow, int iEndRow, const TimingData *pTiming, float fExtraSeconds ) const
{
	// Unlike in ListNotesInRange, a reversed range without -1 is not widened; it gives a table
	// with no entries.
	if( iStartRow == iEndRow || iStartRow == -1 || iEndRow == -1 )
		GetWholeChartRange( iStartRow, iEndRow );

	auto TimeOfRow = [&]( int iRow ) {
		const float fBeat = NoteRowToBeat( iRow );
		return pTiming ? pTiming->GetElapsedTimeFromBeat( fBeat ) + fExtraSeconds : fBeat;
	};

	CStdString sText = MakeLuaIdentifier( sName ) + " = {\n";
	ForEachCellByRow( *this, iStartRow, iEndRow, [&]( int iRow, int iTrack, const TapNote &tn ) {
		const char *szKind;
		switch( tn.type )
		{
		case TapNote::tap: szKind = "1"; break;
		case TapNote::hold_head: szKind = tn.subType == TapNote::hold_head_roll ? "4" : "2"; break;
		case TapNote::hold_tail: szKind = "3"; break;
		case TapNote::mine: szKind = "'M'"; break;
		case TapNote::attack: szKind = "'A'"; break;
		case TapNote::autoKeysound: szKind = "'K'"; break;
		default: return;
		}
		const float fTime = TimeOfRow( iRow );
		if( tn.type == TapNote::hold_head )
		{
			// With a timing the length is the difference of two converted rows, so tempo changes
			// under the hold are taken into account and the extra seconds cancel out. Without one,
			// 24 rows give 0.500 beats.
			const float fLength = pTiming ? TimeOfRow( iRow + tn.iDuration ) - fTime : NoteRowToBeat( tn.iDuration );
			sText += ssprintf( "\t{%.3f,%d,%s,length=%.3f},\n", fTime, iTrack, szKind, fLength );
		}
		else
			sText += ssprintf( "\t{%.3f,%d,%s},\n", fTime, iTrack, szKind );
	} );
	sText += "}";
	return sText;
}
