#ifndef SONG_UTIL_H
#define SONG_UTIL_H

// Operations on whole songs that are not part of the record itself.

#include "core/global.h"
#include "charts/NoteData.h"
#include <vector>

class Song;
class Steps;

namespace SongUtil
{
	// The name of the first field in which the two songs' stored data
	// differ ("" when none does): everything a chart file holds, the charts
	// compared by their type, difficulty, meter, description, radar values
	// and notes. Where the songs live (folder, group) is not compared.
	CStdString GetFirstDifference( const Song &a, const Song &b );

	// The chart's Lua views timed by a song: a cell's time is the song time
	// of its beat plus "GlobalOffsetSeconds" (and 0.009 s more with
	// "SyncToPelkoHardware"), as the scripts expect. Without a song (or
	// bSeconds false) times are beats.
	void ListNotesInRange( const NoteData &nd, int iStartRow, int iEndRow, bool bSeconds, const Song &song,
		std::vector<NoteData::NoteRecord> &aOut );
	CStdString NotesToLuaText( const NoteData &nd, const CStdString &sName, int iStartRow, int iEndRow, const Song *pSong );

	// Drops the charts the unlock system still locks.
	void RemoveLockedSteps( const Song *pSong, std::vector<Steps *> &vpStepsInOut );
}

#endif
