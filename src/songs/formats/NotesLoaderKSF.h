#ifndef NOTES_LOADER_KSF_H
#define NOTES_LOADER_KSF_H

// Reads ".ksf" files, the community pump format: one chart per file, the
// file name giving its difficulty (docs/formats.md).

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "songs/formats/NotesLoader.h"

class MsdFile;
class Song;

class KSFLoader: public NotesLoader
{
public:
	void GetApplicableFiles( const CStdString &sDir, std::vector<CStdString> &asOut ) override;
	// Every ".ksf" file of the folder; the song's titles and timing come from
	// the first that loads.
	bool LoadFromDir( const CStdString &sDir, Song &out ) override;
	// One chart into the song; with bHeader also the titles and the timing.
	static bool LoadFromKSFFile( const CStdString &sPath, Song &out, bool bHeader );
	// The same from a file already tokenised (without escapes); sPath names
	// it in warnings and chooses the difficulty.
	static bool LoadFromMsd( const MsdFile &msd, const CStdString &sPath, Song &out, bool bHeader );

	// The difficulty a file name stands for, and whether it names a half
	// double chart; Medium for a name that says nothing.
	static Difficulty FileNameToDifficulty( const CStdString &sPath, bool &bHalfDoubleOut );
};

#endif
