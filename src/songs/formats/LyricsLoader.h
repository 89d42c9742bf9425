#ifndef LYRICS_LOADER_H
#define LYRICS_LOADER_H

// Reads ".lrc" lyrics: lines "[mm:ss.xx]text", several time tags before one
// text repeating it; "[COLOUR]0xRRGGBB" (or "[COLOR]") colours the lines
// after it; other bracket tags ("[ti:...]", "[ar:...]") are ignored.

#include "core/global.h"

class Song;

class LyricsLoader
{
public:
	// Adds the lines to the song in time order; false after a warning when
	// the file cannot be read.
	static bool LoadFromLRCFile( const CStdString &sPath, Song &out );
	// The same from the file's text; sPath names it in warnings.
	static void LoadFromLRCText( const CStdString &sText, const CStdString &sPath, Song &out );
};

#endif
