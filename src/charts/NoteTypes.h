#ifndef NOTE_TYPES_H
#define NOTE_TYPES_H

// Chart positions: 48 rows per beat, 4 beats per measure. A beat becomes a
// row by multiplying by 48 and rounding to the nearest row.

#include "core/global.h"
#include "core/EnumHelper.h"
#include <cmath>

const int ROWS_PER_BEAT = 48;
const int BEATS_PER_MEASURE = 4;
const int ROWS_PER_MEASURE = ROWS_PER_BEAT * BEATS_PER_MEASURE;
// Rows lie below this; the editor passes it to mean "to the end of the chart".
const int MAX_NOTE_ROW = 1 << 30;

inline int BeatToNoteRow( float fBeat ) { return (int) lround( fBeat * ROWS_PER_BEAT ); }
inline float NoteRowToBeat( int iRow ) { return iRow / (float) ROWS_PER_BEAT; }

enum NoteType
{
	NOTE_TYPE_4TH,
	NOTE_TYPE_8TH,
	NOTE_TYPE_12TH,
	NOTE_TYPE_16TH,
	NOTE_TYPE_24TH,
	NOTE_TYPE_32ND,
	NOTE_TYPE_48TH,
	NOTE_TYPE_64TH,
	NOTE_TYPE_192ND,
	NUM_NOTE_TYPES,
	NOTE_TYPE_INVALID = NUM_NOTE_TYPES + 1
};
DECLARE_ENUM_FUNCTIONS( NoteType )

// The finest grid the row lies on; rows on no grid up to 64ths are invalid
// (never 192nd: every row is on the 192nd grid).
NoteType GetNoteType( int iRow );
NoteType BeatToNoteType( float fBeat );
// 64th, 192nd and off-grid rows.
bool IsNoteFinerThan48th( int iRow );
// The distance in beats between notes of the type: 1 for 4ths to 1/16 for
// 64ths; 192nds and the invalid value step by 1/48.
float NoteTypeToBeat( NoteType nt );

#endif
