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

	// From SONGMAN; window may be null. Written only when what it holds
	// changed since the last write, or the file is gone. False when the
	// file could not be written.
	bool Save( LoadingWindow *window );

	// The theme's [Common] lists: the current game's steps types less
	// "StepsTypesToHide", "DifficultiesToShow", "CourseDifficultiesToShow";
	// every one when the metric is missing.
	void GetStepsTypesToShow( std::vector<StepsType> &out );
	void GetDifficultiesToShow( std::vector<Difficulty> &out );
	void GetCourseDifficultiesToShow( std::vector<CourseDifficulty> &out );
}

#endif
