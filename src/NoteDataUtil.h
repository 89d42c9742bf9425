#ifndef NOTE_DATA_UTIL_H
#define NOTE_DATA_UTIL_H

// Operations on whole charts: the note text that chart files and steps keep,
// and the radar values.

#include "global.h"

class NoteData;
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
	// Writes that form, each measure with the fewest lines that place its notes.
	CStdString GetNoteText( const NoteData &in );

	// The radar values of a chart whose music lasts fMusicSeconds.
	void CalculateRadarValues( const NoteData &in, float fMusicSeconds, RadarValues &out );
}

#endif
