#ifndef NOTE_DATA_WITH_SCORING_H
#define NOTE_DATA_WITH_SCORING_H

// Questions about a played chart, answered from the judgements stored in its
// cells. The cells that count are those neither empty nor mines.

#include "core/global.h"
#include "charts/TapNote.h"
#include "core/PlayerNumber.h"

class NoteData;
struct RadarValues;

namespace NoteDataWithScoring
{
	// Every counted cell of the row has a score of Miss or better.
	bool IsRowCompletelyJudged( const NoteData &nd, int iRow );
	// The lowest score of the row's counted cells; TNS_MARVELOUS when none.
	TapNoteScore MinTapNoteScore( const NoteData &nd, int iRow );
	// The track whose result stands for the row: the first (by track) still
	// unjudged or missed, else the one hit last (the later track on equal
	// offsets); -1 when the row has no counted cell.
	int LastTapNoteScoreTrack( const NoteData &nd, int iRow );
	// That track's result; score none and offset 0 when there is none.
	const TapNoteResult &LastTapNoteResult( const NoteData &nd, int iRow );

	// The radar values pn achieved on the played chart: the counts of what
	// was made (taps and rows hit Good or better, holds and rolls OK, mines
	// avoided), the shape values of the chart scaled by the share of taps
	// and hold heads hit Good or better. The cells carry pn's judgements.
	void CalculateAchievedRadarValues( const NoteData &nd, PlayerNumber pn, float fMusicSeconds, RadarValues &out );
}

#endif
