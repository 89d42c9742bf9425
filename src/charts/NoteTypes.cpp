/*
 * Sorts chart rows by the coarsest note spacing they fall on and converts spacings to beats.
 */
#include "core/global.h"
#include "charts/NoteTypes.h"
#include <cstdlib>

static const char *const NoteTypeNames[] = { "4th", "8th", "12th", "16th", "24th", "32nd", "48th", "64th", "192nd" };
DEFINE_ENUM_FUNCTIONS( NoteType, NUM_NOTE_TYPES, "NOTE_TYPE_", "NUM_NOTE_TYPES", "NOTE_TYPE_INVALID" )

NoteType GetNoteType( int iRow )
{
	// Coarsest first, because the first divisor wins: row 24 fails 48 and matches 24, an 8th,
	// though 12 divides it too.
	static const int aRowsPerNote[] = { 48, 24, 16, 12, 8, 6, 4, 3 };
	const int iAbs = std::abs( iRow );
	for( int i = 0; i < (int) ARRAYLEN( aRowsPerNote ); ++i )
		if( iAbs % aRowsPerNote[i] == 0 )
			return (NoteType) i;
	return NOTE_TYPE_INVALID;
}

NoteType BeatToNoteType( float fBeat )
{
	return GetNoteType( BeatToNoteRow( fBeat ) );
}

bool IsNoteFinerThan48th( int iRow )
{
	const NoteType nt = GetNoteType( iRow );
	return nt == NOTE_TYPE_64TH || nt == NOTE_TYPE_192ND || nt == NOTE_TYPE_INVALID;
}

float NoteTypeToBeat( NoteType nt )
{
	static const float aBeats[] = { 1.0f, 1.0f/2, 1.0f/3, 1.0f/4, 1.0f/6, 1.0f/8, 1.0f/12, 1.0f/16, 1.0f/48 };
	// Handled ahead of the assert, which the invalid value would fail.
	if( nt == NOTE_TYPE_INVALID )
		return 1.0f/48;
	ASSERT( nt >= 0 && nt < NUM_NOTE_TYPES );
	return aBeats[nt];
}
