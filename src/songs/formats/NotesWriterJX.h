#ifndef NOTES_WRITER_JX_H
#define NOTES_WRITER_JX_H

// Writes a song as a ".jx" file (docs/formats.md), or as the song cache,
// which adds the tags only the cache holds.

#include "core/global.h"

class Song;
class Steps;

class NotesWriterJX
{
public:
	// The header, the cache tags when bSavingCache, then every chart that is
	// neither generated nor from a profile. False after a warning when the
	// file cannot be written; a file already there is then left as it was.
	static bool Write( const CStdString &sPath, const Song &song, bool bSavingCache );
	static CStdString GetJXText( const Song &song, bool bSavingCache );
	// One chart's "#NOTES" value (also the body of an edit file).
	static CStdString GetNotesTag( const Steps &steps );
	// A player's ".edit" file of one chart of the song.
	static CStdString GetEditText( const Song &song, const Steps &steps );
	static bool WriteEditFile( const CStdString &sPath, const Song &song, const Steps &steps );

	// A value's or a list field's text as the reader takes it back: a
	// backslash before "\", ":", ";", "#", ",", "=" and a "/" that follows
	// another.
	static CStdString EscapeValue( const CStdString &sText );
	// The whole text to sPath through a temporary file in the same folder,
	// renamed over the target only once it is complete.
	static bool WriteFileSafely( const CStdString &sPath, const CStdString &sText );
};

#endif
