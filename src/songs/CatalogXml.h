#ifndef CATALOG_XML_H
#define CATALOG_XML_H

// "Data/Catalog.xml": what the machine offers (totals, every visible song
// with its charts, every fixed course with its trails, the names and
// display texts of the game's enumerations), for the stylesheet
// "Catalog.xsl" to show. Nothing in the engine reads it back.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include <vector>

class LoadingWindow;

namespace CatalogXml
{
	extern const char *const CATALOG_XML;      // "Catalog.xml"
	extern const char *const CATALOG_XSL;      // "Catalog.xsl"
	extern const char *const CATALOG_XML_FILE; // "Data/Catalog.xml"
	// The digest and size of what the catalog written last holds.
	extern const char *const CATALOG_DIGEST_FILE; // "Data/Catalog.xml.digest"

	// What the catalog holds, as gathered from the library.
	struct Gathered;

	// From SONGMAN; window may be null. Gathers what the catalog holds on
	// this thread, which owns the library, then checks and writes the file
	// on a worker: written only when what it holds changed since the last
	// write, or the file is gone. Until the worker ends, readers see the
	// catalog written before, whole.
	void StartSave( LoadingWindow *window );
	// Waits for the save started last (none: at once): false when the file
	// could not be written. Readers of the file call it first.
	bool WaitForSave();
	// Both in turn.
	bool Save( LoadingWindow *window );

	// The theme's [Common] lists: the current game's steps types less
	// "StepsTypesToHide", "DifficultiesToShow", "CourseDifficultiesToShow";
	// every one when the metric is missing.
	void GetStepsTypesToShow( std::vector<StepsType> &out );
	void GetDifficultiesToShow( std::vector<Difficulty> &out );
	void GetCourseDifficultiesToShow( std::vector<CourseDifficulty> &out );
}

#endif
