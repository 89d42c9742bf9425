#ifndef NOTES_LOADER_H
#define NOTES_LOADER_H

// The base of the chart readers, and the helpers they share. Each reader
// lists the files of a song folder it can read, loads the folder into a
// Song, and tidies up after loading. Readers register themselves in the
// order they are tried; the first that finds files in a folder reads it.

#include "core/global.h"
#include <set>
#include <vector>

class Song;

class NotesLoader
{
public:
	virtual ~NotesLoader() { }

	// Full paths of the files of this format in sDir (ending with "/").
	virtual void GetApplicableFiles( const CStdString &sDir, std::vector<CStdString> &asOut ) = 0;
	// False after a warning naming the file when nothing usable was read.
	virtual bool LoadFromDir( const CStdString &sDir, Song &out ) = 0;
	virtual void TidyUpData( Song &song, bool bFromCache ) { }

	// Images of the folder that the chart uses for other purposes, so the
	// song does not take them for its banner or background.
	const std::set<CStdString> &GetBlacklistedImages() const { return m_BlacklistedImages; }

	// "Song ~Mix~" gives "Song" and "~Mix~": the full title is split before
	// the first of " -", " ~", " (", " [" that it holds; without one the
	// subtitle is empty.
	static void GetMainAndSubTitlesFromFullTitle( const CStdString &sFullTitle, CStdString &sMainTitleOut, CStdString &sSubTitleOut );

	// The first registered reader, in registration order, that finds files
	// in sDir; null when none does. The caller owns it.
	static NotesLoader *MakeLoader( const CStdString &sDir );
	typedef NotesLoader *(*CreateFn)();
	// iOrder sets the trying order (lowest first).
	struct Registration
	{
		Registration( int iOrder, CreateFn fn );
	};

	// Shared parsing helpers.

	// A warning that names the file and the tag.
	static void LoadWarning( const CStdString &sPath, const CStdString &sTag, const char *fmt, ... ) PRINTF(3,4);
	// The whole text (blanks around it aside) must be one finite number.
	static bool ParseFloat( const CStdString &sText, float &fOut );
	static bool ParseInt( const CStdString &sText, int &iOut );
	// The first cDelim from iStart on that no backslash makes literal; iStart
	// must not fall between a backslash and the character it escapes.
	static size_t FindUnescaped( const CStdString &sText, char cDelim, size_t iStart = 0 );
	// Splits at every cDelim that no backslash makes literal. With bUnescape
	// the escapes are taken out of the pieces; without, they stay for a later
	// split of the pieces. An empty text gives no pieces.
	static void SplitEscaped( const CStdString &sText, char cDelim, std::vector<CStdString> &asOut, bool bUnescape );

protected:
	// For formats with one chart file per song: the single file of
	// asFiles, or false after a warning naming the folder when it holds
	// several.
	static bool GetOnlyFile( const CStdString &sDir, const std::vector<CStdString> &asFiles, CStdString &sOut );

	std::set<CStdString> m_BlacklistedImages;
};

#endif
