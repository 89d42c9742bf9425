#ifndef NOTES_LOADER_JX_H
#define NOTES_LOADER_JX_H

// Reads the engine's own chart format, ".jx", which is also the format of
// the song cache. The format is described in docs/formats.md.

#include "core/global.h"
#include "config/MsdFile.h"
#include "songs/formats/NotesLoader.h"
#include "core/PlayerNumber.h"

class Song;
class Steps;
class TimingData;

class JXLoader: public NotesLoader
{
public:
	void GetApplicableFiles( const CStdString &sDir, std::vector<CStdString> &asOut ) override;
	// The folder's one ".jx" file.
	bool LoadFromDir( const CStdString &sDir, Song &out ) override;
	// Drops a closing "-nosongbg-" change from layer 0; otherwise, when not
	// reading the cache, ends layer 0 with the song background at the last
	// beat so the song's own picture returns after the changes.
	void TidyUpData( Song &song, bool bFromCache ) override;

	// bFromCache also applies the tags only the cache holds (first beat,
	// song file name, music and banner presence, music length).
	static bool LoadFromJXFile( const CStdString &sPath, Song &out, bool bFromCache = false );
	// The same from a file already tokenised; sPath names it in warnings.
	// Only MsdFile::ESCAPES_KEPT tells an escaped "," or "=" in a list field
	// from a separator; a file read otherwise has its text taken literally.
	static void LoadFromMsd( const MsdFile &msd, const CStdString &sPath, Song &out, bool bFromCache );
	// The same, each chart's note text moved out of msd rather than copied.
	static void LoadFromMsd( MsdFile &&msd, const CStdString &sPath, Song &out, bool bFromCache );

	// The tempo map of a chart file (music timing files, lights charts);
	// the timing's file name becomes sPath.
	static bool LoadTimingFromFile( const CStdString &sPath, TimingData &out );
	// The values these two take are tokenised with their escapes kept.
	// OFFSET, BPMS or STOPS into the timing; false for any other tag.
	static bool LoadTimingTag( const MsdFile::Value &v, const CStdString &sPath, TimingData &out );
	// One "#NOTES" value as a new chart; null after a warning when the
	// value names no known steps type.
	static Steps *LoadNotesTag( const MsdFile::Value &v, const CStdString &sPath );
	// The same, the note text (parameter 6) moved out of v.
	static Steps *LoadNotesTag( MsdFile::Value &&v, const CStdString &sPath );

	// A player's ".edit" file: "#SONG:<group>/<song folder>;" and one chart,
	// which must be an Edit. The chart goes to the song of apSongs it names,
	// marked with the profile slot; false after a warning when there is no
	// such song or no usable chart.
	static bool LoadEdit( const CStdString &sPath, ProfileSlot slot, const std::vector<Song *> &apSongs );
	static bool LoadEditFromMsd( const MsdFile &msd, const CStdString &sPath, ProfileSlot slot, const std::vector<Song *> &apSongs );

private:
	// pMsd: msd itself, its note texts to be taken; null to copy them.
	static void LoadFromMsd( const MsdFile &msd, MsdFile *pMsd, const CStdString &sPath, Song &out, bool bFromCache );
	// psNotes: v's note text, to be taken; null to copy it.
	static Steps *LoadNotesTag( const MsdFile::Value &v, CStdString *psNotes, const CStdString &sPath );
	// Names the file of a chart with a row the note text reader refuses.
	static void WarnOfMalformedRow( const Steps &steps, const CStdString &sPath );
};

#endif
