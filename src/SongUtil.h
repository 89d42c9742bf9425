#ifndef SONG_UTIL_H
#define SONG_UTIL_H

// Operations on whole songs that are not part of the record itself.

#include "global.h"

class Song;

namespace SongUtil
{
	// The name of the first field in which the two songs' stored data
	// differ ("" when none does): everything a chart file holds, the charts
	// compared by their type, difficulty, meter, description, radar values
	// and notes. Where the songs live (folder, group) is not compared.
	CStdString GetFirstDifference( const Song &a, const Song &b );
}

#endif
