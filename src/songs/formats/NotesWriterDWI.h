#ifndef NOTES_WRITER_DWI_H
#define NOTES_WRITER_DWI_H

// Writes a song's dance charts as a ".dwi" file (docs/formats.md). The
// format holds taps and holds on the single, double, couple and solo pads at
// the beginner to challenge difficulties; other charts and note kinds are
// left out (rolls are written as holds).

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"

class NoteData;
class Song;

class NotesWriterDWI
{
public:
	// False after a warning when the file cannot be written.
	static bool Write( const CStdString &sPath, const Song &song );
	static CStdString GetDWIText( const Song &song );
	// One pad's step text from the tracks from iFirstTrack on: a line per
	// measure, each in the coarsest bracket that places all its steps.
	static CStdString GetStepsText( const NoteData &notes, StepsType st, int iFirstTrack );
};

#endif
