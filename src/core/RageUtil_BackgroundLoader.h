#ifndef RAGE_UTIL_BACKGROUND_LOADER_H
#define RAGE_UTIL_BACKGROUND_LOADER_H

// Pre-caches files ahead of their use. This engine reads files directly, so
// nothing is loaded in the background: every request is finished at once and
// the file is read from where it is.

#include "core/global.h"

class BackgroundLoader
{
public:
	void CacheFile( const CStdString &sFile ) {}
	// True when the request is done; sActualPath is the path to read.
	bool IsCacheFileFinished( const CStdString &sFile, CStdString &sActualPath ) { sActualPath = sFile; return true; }
	void FinishedWithCachedFile( const CStdString &sFile ) {}
	void Abort() {}
};

#endif
