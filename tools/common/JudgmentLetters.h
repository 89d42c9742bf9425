#ifndef JUDGMENT_LETTERS_H
#define JUDGMENT_LETTERS_H

// The tools' one-letter judgments: M P G g b x (taps), O/N (hold OK/NG),
// R/r (roll OK/NG); one note per letter, a beat apart, on the first column.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/NoteData.h"
#include <string>

inline TapNoteScore JudgmentLetter( char c )
{
	switch( c )
	{
	case 'M': case 'O': case 'N': case 'R': case 'r': return TNS_MARVELOUS;
	case 'P': return TNS_PERFECT;
	case 'G': return TNS_GREAT;
	case 'g': return TNS_GOOD;
	case 'b': return TNS_BOO;
	case 'x': return TNS_MISS;
	default: return TNS_INVALID;
	}
}

inline NoteData JudgmentLettersToNoteData( const std::string &s )
{
	NoteData nd;
	nd.SetNumTracks( 4 );
	for( size_t i = 0; i < s.size(); ++i )
	{
		const int iRow = (int) i * 48;
		if( s[i] == 'O' || s[i] == 'N' )
			nd.AddHoldNote( 0, iRow, iRow + 24, TAP_ORIGINAL_HOLD_HEAD );
		else if( s[i] == 'R' || s[i] == 'r' )
			nd.AddHoldNote( 0, iRow, iRow + 24, TAP_ORIGINAL_ROLL_HEAD );
		else
			nd.SetTapNote( 0, iRow, TAP_ORIGINAL_TAP );
	}
	return nd;
}

#endif
