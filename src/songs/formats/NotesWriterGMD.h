#ifndef NOTES_WRITER_GMD_H
#define NOTES_WRITER_GMD_H

// Writes a song as a ".gmd" file, the JX variant of docs/formats.md, in one
// of its three forms: normal (the song as JX), segmented (each chart's note
// text with a measure per line, rows separated by blanks, so that line-based
// tools compare charts measure by measure) and skeleton (no charts).

#include "core/global.h"

class MsdFile;
class Song;

class NotesWriterGMD
{
public:
	enum Form { FORM_NORMAL, FORM_SEGMENTED, FORM_SKELETON };

	// False after a warning when the file cannot be written.
	static bool Write( const CStdString &sPath, const Song &song );
	static bool WriteSegmented( const CStdString &sPath, const Song &song );
	static bool WriteSkeleton( const CStdString &sPath, const Song &song );
	static CStdString GetGMDText( const Song &song, Form form );

	// A tokenised JX or GMD text written again with each chart's note text
	// in the given form (the skeleton leaves the charts out), so the reader
	// can bring any form back to the one the JX reader takes. The values keep
	// their escapes, however msd was read, and are not escaped again.
	static CStdString RewriteCharts( const MsdFile &msd, Form form );
};

#endif
