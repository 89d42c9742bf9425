#ifndef NOTES_LOADER_DWI_H
#define NOTES_LOADER_DWI_H

// Reads ".dwi" chart files, the community format in which each character of
// a step line names the panels stepped on (docs/formats.md).

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "songs/formats/NotesLoader.h"

class MsdFile;
class NoteData;
class Song;

class DWILoader: public NotesLoader
{
public:
	void GetApplicableFiles( const CStdString &sDir, std::vector<CStdString> &asOut ) override;
	// The folder's one ".dwi" file.
	bool LoadFromDir( const CStdString &sDir, Song &out ) override;
	static bool LoadFromDWIFile( const CStdString &sPath, Song &out );
	// The same from a file already tokenised (without escapes); sPath names
	// it in warnings.
	static void LoadFromMsd( const MsdFile &msd, const CStdString &sPath, Song &out );

	// The six panels of a pad in the order of the solo tracks; four-panel
	// charts use left, down, up and right.
	enum Panel { PANEL_LEFT, PANEL_UPLEFT, PANEL_DOWN, PANEL_UP, PANEL_UPRIGHT, PANEL_RIGHT, NUM_PANELS };
	// The panels a step character names (bit i = Panel i); -1 for a character
	// that is no step.
	static int CharToPanels( char c );
	// The character naming exactly those panels; 0 when there is none.
	static char PanelsToChar( int iPanels );
	// The track of a panel on one pad of a chart of that type (-1 for a panel
	// the type has not), and the types the format holds.
	static int PanelToTrack( StepsType st, int iPanel );
	static bool IsDWIStepsType( StepsType st );

	// One pad's step text into the tracks from iFirstTrack on; sPath and
	// sTag name the chart in warnings.
	static void ParseSteps( const CStdString &sSteps, StepsType st, int iFirstTrack, NoteData &out,
		const CStdString &sPath, const CStdString &sTag );
};

#endif
