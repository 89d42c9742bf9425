#ifndef NOTE_DATA_H
#define NOTE_DATA_H

// One chart in memory: a number of tracks (columns), each its cells sorted by
// row (48 per beat), one cell a row at most. A hold is stored as its head,
// whose duration says how many rows it lasts; there are no tail cells.
//
// A track is a flat array: charts are read and walked in row order far more
// than they are edited, and a reader's rows arrive in order, so storing is
// mostly an append. Storing or erasing a cell moves the later cells of its
// track: that track's iterators at or after the place are no longer valid
// (all of them when the track grows), other tracks' are.

#include "core/global.h"
#include "charts/TapNote.h"
#include "charts/NoteTypes.h"
#include "core/HugePageAllocator.h"
#include <vector>

class TimingData;

class NoteData
{
public:
	// A cell: its row (first) and what is there (second). The row must not
	// be changed through an iterator.
	typedef std::pair<int, TapNote> value_type;
	// A long chart's track is mapped on its own: it fills with a fault per
	// huge page rather than per small one.
	typedef std::vector<value_type, HugePageAllocator<value_type>> Track;
	typedef Track::iterator iterator;
	typedef Track::const_iterator const_iterator;

	void Init() { m_TapNotes.clear(); }      // no tracks
	void ClearAll();                          // no notes; the tracks stay
	void SetNumTracks( int iNewNumTracks );   // keeps the notes of the tracks that stay
	int GetNumTracks() const { return (int) m_TapNotes.size(); }
	void CopyAll( const NoteData &from ) { *this = from; }
	bool IsEmpty() const;

	// The cell, or an empty one.
	const TapNote &GetTapNote( int iTrack, int iRow ) const;
	// An empty cell erases; rows below 0 are ignored.
	void SetTapNote( int iTrack, int iRow, const TapNote &tn );
	// Stores tn as a hold head over [iStartRow, iEndRow]: notes inside are
	// erased and holds it overlaps are merged into it.
	void AddHoldNote( int iTrack, int iStartRow, int iEndRow, TapNote tn );

	// The cells of a track with rows in [iStartRow, iEndRow).
	void GetTapNoteRange( int iTrack, int iStartRow, int iEndRow, const_iterator &begin, const_iterator &end ) const;
	void GetTapNoteRange( int iTrack, int iStartRow, int iEndRow, iterator &begin, iterator &end );
	// The same, and also a hold head before the range whose end lies after
	// iStartRow (at or after it with bIncludeAdjacent).
	void GetTapNoteRangeInclusive( int iTrack, int iStartRow, int iEndRow, const_iterator &begin, const_iterator &end, bool bIncludeAdjacent = false ) const;
	void GetTapNoteRangeInclusive( int iTrack, int iStartRow, int iEndRow, iterator &begin, iterator &end, bool bIncludeAdjacent = false );
	const_iterator begin( int iTrack ) const { return m_TapNotes[iTrack].begin(); }
	const_iterator end( int iTrack ) const { return m_TapNotes[iTrack].end(); }

	// For walking a track while changing it (see above for what stays
	// valid). The first cell at or after iRow:
	iterator GetTapNoteAtOrAfter( int iTrack, int iRow );
	iterator GetTrackBegin( int iTrack ) { return m_TapNotes[iTrack].begin(); }
	iterator GetTrackEnd( int iTrack ) { return m_TapNotes[iTrack].end(); }
	// Stores a non-empty cell and returns it; no search when hint is the
	// first cell at or after iRow.
	iterator SetTapNote( int iTrack, iterator hint, int iRow, const TapNote &tn );
	// SetTapNote for a row past the track's last cell, as a reader placing
	// rows in order does: one position check, not a search.
	void AppendTapNote( int iTrack, int iRow, const TapNote &tn )
	{
		Track &t = m_TapNotes[iTrack];
		if( tn.type != TapNote::empty && iRow >= 0 && (t.empty() || t.back().first < iRow) )
			t.emplace_back( iRow, tn );
		else
			SetTapNote( iTrack, t.end(), iRow, tn );
	}
	// Room for iCells cells in the track, for a reader that knows how many
	// it will append at most; TrimCells gives back what it did not use.
	void ReserveCells( int iTrack, size_t iCells ) { m_TapNotes[iTrack].reserve( iCells ); }
	void TrimCells( int iTrack );
	// Erases the cell; returns the next.
	iterator EraseTapNote( int iTrack, iterator it ) { return m_TapNotes[iTrack].erase( it ); }
	// Keeps the cells of [begin, end) of the track for which
	// keep( row, cell ) holds (it may change the cell) and erases the rest,
	// moving the track's cells once rather than once per erased cell.
	// Returns the new end of the range.
	template<typename Keep>
	iterator KeepTapNotesWhere( int iTrack, iterator begin, iterator end, Keep keep )
	{
		iterator out = begin;
		for( iterator it = begin; it != end; ++it )
		{
			if( !keep( it->first, it->second ) )
				continue;
			if( out != it )
				*out = std::move( *it );
			++out;
		}
		return m_TapNotes[iTrack].erase( out, end );
	}

	// Erases the cells of [iStartRow, iEndRow); a hold starting inside goes.
	void ClearRange( int iStartRow, int iEndRow );
	// Clears [iToRowBegin, iToRowBegin + length) and copies from's cells of
	// [iFromRowBegin, iFromRowEnd) there; holds are kept whole. from must have
	// the same tracks. Nothing happens when the end is before the begin.
	void CopyRange( const NoteData &from, int iFromRowBegin, int iFromRowEnd, int iToRowBegin = 0 );

	// Move iRowInOut to the next (previous) row holding a cell; false at the end.
	bool GetNextRowInTrack( int iTrack, int &iRowInOut ) const;
	bool GetPrevRowInTrack( int iTrack, int &iRowInOut ) const;
	bool GetNextRowInAllTracks( int &iRowInOut ) const;
	bool GetPrevRowInAllTracks( int &iRowInOut ) const;
	// The first row holding a cell (0 when empty); the last row used, hold
	// ends included (0 when empty).
	int GetFirstRow() const;
	int GetLastRow() const;
	float GetFirstBeat() const { return NoteRowToBeat( GetFirstRow() ); }
	float GetLastBeat() const { return NoteRowToBeat( GetLastRow() ); }

	// Whether a hold of the track covers the row (head <= row <= head + duration).
	bool IsHoldNoteAtRow( int iTrack, int iRow, int *pHeadRowOut = nullptr ) const;
	bool IsThereATapOrHoldHeadAtRow( int iRow ) const;
	int GetNumTapNotesInRow( int iRow ) const;             // taps and hold heads
	int GetNumTracksWithNoteAtRow( int iRow ) const;       // non-empty cells

	// Counts over rows [iStartRow, iEndRow).
	int GetNumTapNotes( int iStartRow = 0, int iEndRow = MAX_NOTE_ROW ) const;
	int GetNumRowsWithTapOrHoldHead( int iStartRow = 0, int iEndRow = MAX_NOTE_ROW ) const;
	int GetNumRowsWithTaps( int iStartRow = 0, int iEndRow = MAX_NOTE_ROW ) const { return GetNumRowsWithTapOrHoldHead( iStartRow, iEndRow ); }
	// Rows with at least 2 (4) taps or hold heads at once.
	int GetNumJumps( int iStartRow = 0, int iEndRow = MAX_NOTE_ROW ) const { return GetNumRowsWithSimultaneousTaps( 2, iStartRow, iEndRow ); }
	int GetNumQuads( int iStartRow = 0, int iEndRow = MAX_NOTE_ROW ) const { return GetNumRowsWithSimultaneousTaps( 4, iStartRow, iEndRow ); }
	int GetNumRowsWithSimultaneousTaps( int iMinTaps, int iStartRow = 0, int iEndRow = MAX_NOTE_ROW ) const;
	// Rows with a tap or hold head that need at least three feet or hands:
	// the row's taps and heads plus the holds still held across it.
	int GetNumHands( int iStartRow = 0, int iEndRow = MAX_NOTE_ROW ) const;
	int GetNumHoldNotes( int iStartRow = 0, int iEndRow = MAX_NOTE_ROW ) const; // rolls not counted
	int GetNumRolls( int iStartRow = 0, int iEndRow = MAX_NOTE_ROW ) const;
	int GetNumMines( int iStartRow = 0, int iEndRow = MAX_NOTE_ROW ) const;
	int GetNumNonEmptyCells( int iStartRow = 0, int iEndRow = MAX_NOTE_ROW ) const;

	// One cell as the Lua views give it: tap 1, hold 2, roll 4, mine 100,
	// attack 101, automatic keysound 102.
	struct NoteRecord
	{
		float fTime;   // beat, or song seconds
		int iTrack;
		int iCode;
		float fLength; // beats, for holds and rolls
	};
	// Rows iStartRow through iEndRow, both included; with iStartRow not below
	// iEndRow, or either -1, the whole chart. With a timing the time is
	// its song time of the beat plus fExtraSeconds, else the beat.
	void ListNotesInRange( int iStartRow, int iEndRow, const TimingData *pTiming, float fExtraSeconds, std::vector<NoteRecord> &aOut ) const;
	// The chart as Lua table text: "name = {\n", one line per cell, "}". The
	// name is made a safe identifier. Rows iStartRow through iEndRow; equal
	// or either -1: the whole chart. With a timing times and lengths are in
	// seconds (plus fExtraSeconds), else in beats.
	CStdString NotesToLuaText( const CStdString &sName, int iStartRow, int iEndRow, const TimingData *pTiming, float fExtraSeconds ) const;

	bool operator==( const NoteData &other ) const { return m_TapNotes == other.m_TapNotes; }
	bool operator!=( const NoteData &other ) const { return !(*this == other); }

private:
	void GetWholeChartRange( int &iStartRow, int &iEndRow ) const;
	std::vector<Track> m_TapNotes;
};

// The table name a text is exported under: unsafe characters become "_".
CStdString MakeLuaIdentifier( CStdString sName );

#endif
