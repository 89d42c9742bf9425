#ifndef LUA_NOTE_TABLE_H
#define LUA_NOTE_TABLE_H

// The chart as a Lua table of notes and back: each note {beat (or second),
// column, type, length = beats for holds (2) and rolls (4)}; in a table
// read back, "M", "A" and "K" name mines, attacks and keysounds.

#include "core/global.h"

struct lua_State;
class NoteData;
class TimingData;

class LuaNoteTable
{
public:
	// Pushes the notes of rows iStart..iEnd (-1: to the end); with timing,
	// times in seconds instead of beats, plus fExtra.
	static void Push( lua_State *L, const NoteData &nd, int iStart, int iEnd, const TimingData *pTiming, float fExtra );
	// Builds a chart of iNumTracks from the table at iTable. Entries that
	// are not tables or lack a beat or column fail the whole read with
	// sError and leave out untouched; notes outside the chart are skipped.
	static bool Read( lua_State *L, int iTable, int iNumTracks, NoteData &out, CStdString &sError );
};

#endif
