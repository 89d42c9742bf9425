#ifndef NOTES_LOADER_BMS_H
#define NOTES_LOADER_BMS_H

// Reads ".bms", ".bme" and ".bml" files: line-based key charts whose notes
// each play their own sound (docs/formats.md). A folder's files are the
// charts of one song; each file's sounds join the song's keysound list.

#include "core/global.h"
#include "songs/formats/NotesLoader.h"

class Song;

class BMSLoader: public NotesLoader
{
public:
	void GetApplicableFiles( const CStdString &sDir, std::vector<CStdString> &asOut ) override;
	// Every chart file of the folder; the song's titles and timing come from
	// the first that loads.
	bool LoadFromDir( const CStdString &sDir, Song &out ) override;
	// One chart into the song; with bHeader also the titles and the timing.
	// The images the file shows as animation join the image blacklist.
	bool LoadFromBMSFile( const CStdString &sPath, Song &out, bool bHeader );
	// The same from the file's text; sPath names it in warnings.
	bool LoadFromBMSText( CStdString sText, const CStdString &sPath, Song &out, bool bHeader );

	// A base-36 pair ("0Z"); -1 when it is none.
	static int ParseBase36Pair( const char *p );
};

#endif
