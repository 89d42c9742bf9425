#ifndef RAGE_SURFACE_LOAD_XPM_H
#define RAGE_SURFACE_LOAD_XPM_H

#include "core/global.h"

struct RageSurface;

// Images compiled into the program: the lines of an XPM, ending at a null
// line.  Null on failure, with the reason in sError.
RageSurface *LoadXPM( const char *const *pLines, CStdString &sError );

#endif
