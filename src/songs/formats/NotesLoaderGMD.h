#ifndef NOTES_LOADER_GMD_H
#define NOTES_LOADER_GMD_H

// Reads ".gmd" files in any of their three forms (see NotesWriterGMD). Tried
// last: a folder's JX, DWI, BMS or KSF files win over its GMD file.

#include "core/global.h"
#include "songs/formats/NotesLoaderJX.h"

class Song;

class GMDLoader: public JXLoader
{
public:
	void GetApplicableFiles( const CStdString &sDir, std::vector<CStdString> &asOut ) override;
	// The folder's one ".gmd" file.
	bool LoadFromDir( const CStdString &sDir, Song &out ) override;
	static bool LoadFromGMDFile( const CStdString &sPath, Song &out );
};

#endif
