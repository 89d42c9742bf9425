#ifndef NOTE_DATA_UTIL_H
#define NOTE_DATA_UTIL_H

// Operations on whole charts: the note text that chart files and steps keep,
// and the radar values.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/NoteTypes.h"
#include "charts/TapNote.h"
#include "charts/NoteData.h"
#include <vector>

struct RadarValues;

namespace NoteDataUtil
{
	// Reads note text: measures of 4 beats separated by ","; each measure
	// holds N lines (N dividing 192), each line one cell per track: 0 empty,
	// 1 tap, 2 hold head, 4 roll head, 3 the end of the track's open hold, M
	// mine, K automatic keysound, A attack; a cell may be followed by
	// "[keysound index]" and an attack by "{modifiers:seconds}". Malformed
	// parts are skipped with a warning. Leading whitespace does not matter.
	void LoadFromNoteText( NoteData &out, const CStdString &sText, int iNumTracks );
	// The first row LoadFromNoteText refuses whole (a keysound "[" without
	// its "]"), trimmed; empty when there is none.
	CStdString FindMalformedRow( const CStdString &sText );
	// Writes that form, each measure with the fewest lines that place its notes.
	CStdString GetNoteText( const NoteData &in );

	// The radar values of a chart whose music lasts fMusicSeconds.
	void CalculateRadarValues( const NoteData &in, float fMusicSeconds, RadarValues &out );

	// Row ranges below are [iStartIndex, iEndIndex); 0 to MAX_NOTE_ROW is the
	// whole chart. Cells outside the range are left as they are, except that
	// a hold reaching into it is cut short where a moved note lands on it.

	// Building blocks. One cell of a chart:
	struct Cell
	{
		int iRow, iTrack;
		TapNote tn;
	};
	// Removes the cells with rows in the range, hold heads included, and
	// returns them by row, then track.
	std::vector<Cell> TakeCells( NoteData &nd, int iStartIndex, int iEndIndex );
	// Stores a cell so that no hold overlaps a note: a hold of the track
	// covering the row ends on the row before it, and a hold being stored
	// ends before the next cell of its track (a hold left without length
	// becomes a tap).
	void PlaceNote( NoteData &nd, int iTrack, int iRow, TapNote tn );
	// PlaceNote and the cell queries for an operation that visits a chart
	// row by row: each track keeps its place, so a row near the last one
	// visited in that track costs no search of the track. Any row may be
	// visited; far jumps search. The chart may gain and lose cells
	// meanwhile.
	class TrackCursors
	{
	public:
		explicit TrackCursors( NoteData &nd );
		const TapNote &GetTapNote( int iTrack, int iRow );
		// As NoteData's: a hold of the track covers the row.
		bool IsHoldNoteAtRow( int iTrack, int iRow, int *pHeadRowOut = nullptr );
		// A hold of the track that started on an earlier row covers this one.
		bool IsHeldAcross( int iTrack, int iRow );
		// Empty, and no hold over it.
		bool IsFree( int iTrack, int iRow );
		// As NoteData's; an empty cell erases.
		void SetTapNote( int iTrack, int iRow, const TapNote &tn );
		// As NoteDataUtil::PlaceNote.
		void PlaceNote( int iTrack, int iRow, TapNote tn );

	private:
		// Moves the track's place to its first cell at or after iRow.
		NoteData::iterator Seek( int iTrack, int iRow );
		// The cell at or before iRow nearest to it, or null.
		NoteData::value_type *AtOrBefore( int iTrack, int iRow );
		NoteData &m_nd;
		// Each track's place as an index: storing a cell moves the cells
		// after it, and another cursor or a caller may store cells too. Any
		// index is a sound place to start from, so a stale one only costs
		// a search.
		std::vector<size_t> m_aPlace;
	};

	// Moves the cells of the range from track t to aiMap[t], in row order
	// through PlaceNote.
	void RemapColumns( NoteData &nd, const std::vector<int> &aiMap, int iStartIndex = 0, int iEndIndex = MAX_NOTE_ROW );
	// A number from the notes of the chart, for seeding its random turns.
	unsigned GetChartHash( const NoteData &nd );

	// Note kinds (the gameplay screen strips automatic keysounds this way).
	void ClearNotesOfType( NoteData &nd, TapNote::Type type );
	void KeepOnlyNotesOfType( NoteData &nd, TapNote::Type type );
	// Notes a transform added become ordinary notes (the editor keeps them).
	void ConvertAdditionsToRegular( NoteData &nd );

	// The chart transforms, in the order of the player options' flags.
	enum TransformType
	{
		TRANSFORM_NOHOLDS, TRANSFORM_HOLDSTOROLLS, TRANSFORM_NOROLLS, TRANSFORM_NOMINES,
		TRANSFORM_LITTLE, TRANSFORM_WIDE, TRANSFORM_BIG, TRANSFORM_QUICK, TRANSFORM_BMRIZE,
		TRANSFORM_SKIPPY, TRANSFORM_MINES, TRANSFORM_ECHO, TRANSFORM_STOMP, TRANSFORM_PLANTED,
		TRANSFORM_FLOORED, TRANSFORM_TWISTER, TRANSFORM_NOJUMPS, TRANSFORM_NOHANDS,
		TRANSFORM_NOQUADS, TRANSFORM_NOSTRETCH, NUM_TRANSFORM_TYPES
	};
	// Applies one transform to the range. Only Stomp uses the steps type;
	// the editor, which knows none for the others, passes STEPS_TYPE_INVALID.
	void Transform( NoteData &nd, TransformType tt, StepsType st, int iStartIndex = 0, int iEndIndex = MAX_NOTE_ROW );

	// The turns. Kinds 0..10 are the editor's; the column blender follows.
	enum TurnType
	{
		TURN_LEFT, TURN_RIGHT, TURN_MIRROR, TURN_SHUFFLE, TURN_SUPER_SHUFFLE,
		TURN_SWAP_LEFT_RIGHT, TURN_SWAP_UP_DOWN, TURN_COUPLES_MIRROR, TURN_SWAP_SIDES,
		TURN_SOFT_SHUFFLE, TURN_SPOOKY_SHUFFLE, TURN_SMART_BLENDER, NUM_TURN_TYPES
	};
	// Remaps the columns of the range. The random kinds draw from the chart's
	// hash and iStageSeed, so the same chart and seed give the same result.
	// The chart must have the steps type's number of tracks.
	void Turn( NoteData &nd, StepsType st, TurnType tt, int iStartIndex = 0, int iEndIndex = MAX_NOTE_ROW, int iStageSeed = 0 );

	// The player options' turn flags: index 0 is "no turn", then Mirror,
	// Left, Right, Shuffle, SuperShuffle, SwapLeftRight, SwapUpDown,
	// CouplesMirror, SwapSides, SoftShuffle, SpookyShuffle, SmartBlender.
	const int NUM_OPTION_TURNS = 13;
	// Applies every transform switched on (flags in TransformType order),
	// then every turn switched on, to the range.
	void TransformNoteData( NoteData &nd, const bool abOptionTurns[NUM_OPTION_TURNS], const bool abTransforms[NUM_TRANSFORM_TYPES],
		StepsType st, int iStartIndex = 0, int iEndIndex = MAX_NOTE_ROW, int iStageSeed = 0 );

	// Converts a chart between steps types: narrowing folds each column onto
	// the nearest panel of the new field; widening also moves each measure to
	// the next pad in turn, so a one-pad chart uses every pad.
	void LoadConverted( const NoteData &in, StepsType stIn, NoteData &out, StepsType stOut );
	// Spreads a chart over more tracks: the old columns, in order, sit in a
	// window that moves one track per measure and turns at the edges.
	void WidenBySlidingWindow( const NoteData &in, NoteData &out, int iNewNumTracks );
	// Rows that ask for more than two feet and two hands (holds held across
	// the row included) lose their rightmost taps.
	void RemoveUnplayableRows( NoteData &nd, int iStartIndex = 0, int iEndIndex = MAX_NOTE_ROW );

	// Lights charts (tracks in cabinet-light order: marquee 0..3, buttons 4
	// and 5, bass 6 and 7); the button tracks stay empty.
	// Tracks 0..3 from the first four of marquee, 6 and 7 from every row of
	// bass with a tap or hold. Fatal unless marquee has at least 4 tracks and
	// bass at least 1.
	void LoadTransformedLightsFromTwo( const NoteData &marquee, const NoteData &bass, NoteData &out );
	// The chart drives the marquee (folded or widened to 4 tracks) and its
	// notes on the beat drive the bass; out gets iNewNumTracks tracks.
	void LoadTransformedLights( const NoteData &in, NoteData &out, int iNewNumTracks );
	// Every row of in holding a tap or hold head lights every track but the
	// two button tracks.
	void LoadLightsFromEveryNoteRow( const NoteData &in, NoteData &out );
	// Whether a lights chart's track is due since the last frame: a cell in
	// rows (iFrom, iTo] that counts, or a hold over iTo.
	template<class Counts>
	bool IsDue( const NoteData &nd, int iTrack, int iFrom, int iTo, Counts counts )
	{
		NoteData::const_iterator begin, end;
		nd.GetTapNoteRange( iTrack, iFrom + 1, iTo + 1, begin, end );
		for( NoteData::const_iterator it = begin; it != end; ++it )
			if( counts( it->second ) )
				return true;
		return nd.IsHoldNoteAtRow( iTrack, iTo );
	}

	// Editing. Moves every note from iStartIndex on by iRowsToShift; with a
	// negative shift the rows closed up are erased first. A hold over
	// iStartIndex stretches or shrinks with the shift.
	void ShiftRows( NoteData &nd, int iStartIndex, int iRowsToShift );
	// Scales the rows of the range by fScale (to the nearest row); later notes
	// move by the change of the range's length.
	void ScaleRegion( NoteData &nd, float fScale, int iStartIndex = 0, int iEndIndex = MAX_NOTE_ROW );
	// Moves each note of the range to the nearest row of either grid (the
	// earlier row on a tie); hold ends snap too.
	void SnapToNearestNoteType( NoteData &nd, NoteType nt1, NoteType nt2, int iStartIndex, int iEndIndex );

	// The editor's "Alter" operations on the whole chart (its clipboard).
	enum AlterType
	{
		ALTER_BACKWARDS, ALTER_SWAP_SIDES, ALTER_COPY_LEFT_TO_RIGHT, ALTER_COPY_RIGHT_TO_LEFT,
		ALTER_CLEAR_LEFT, ALTER_CLEAR_RIGHT, ALTER_COLLAPSE_TO_ONE, ALTER_COLLAPSE_LEFT,
		ALTER_SHIFT_LEFT, ALTER_SHIFT_RIGHT, NUM_ALTER_TYPES
	};
	void Alter( NoteData &nd, AlterType at );
}

#endif
