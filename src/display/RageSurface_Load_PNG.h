#ifndef RAGE_SURFACE_LOAD_PNG_H
#define RAGE_SURFACE_LOAD_PNG_H

#include "display/RageSurface_Load.h"

// Leaves no surface behind unless the result is LOAD_OK.
ImageLoadResult LoadPNG( const CStdString &sPath, RageSurface *&pRet, bool bHeaderOnly, CStdString &sError );

#endif
