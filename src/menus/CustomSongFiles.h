#ifndef CUSTOM_SONG_FILES_H
#define CUSTOM_SONG_FILES_H

// Where a card song's music is copied from and to. The names come from the
// card's own chart, so they are checked before anything is opened: the
// source must lie under the owner's card, and the in-memory copy must be one
// plain file directly in "/@mem/".

#include "core/global.h"

class Song;

class CustomSongFiles
{
public:
	// True when sPath lies under sMountPoint (which ends in "/") with no
	// empty, "." or ".." component on the way.
	static bool IsUnderMountPoint( const CStdString &sMountPoint, const CStdString &sPath );
	// The music's extension: a dot and the file name's last three
	// characters, which must be letters or digits. False otherwise.
	static bool MusicExtension( const CStdString &sMusicFile, CStdString &sExt );
	// "/@mem/" + sName + sExt; false unless sName is letters and digits and
	// sExt as MusicExtension gives it.
	static bool MemoryPath( const CStdString &sName, const CStdString &sExt, CStdString &sOut );
	// Both ends of the copy of a card song's music to "/@mem/" + sName and
	// its extension; false with the text to show ("Error loading song: ...")
	// when either name is unusable.
	static bool Plan( const Song &song, const CStdString &sName, CStdString &sSource, CStdString &sDest, CStdString &sError );
};

#endif
