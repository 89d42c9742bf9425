#ifndef RAGE_SURFACE_LOAD_BMP_H
#define RAGE_SURFACE_LOAD_BMP_H

#include "display/RageSurface_Load.h"

// Leaves no surface behind unless the result is LOAD_OK.
ImageLoadResult LoadBMP( const CStdString &sPath, RageSurface *&pRet, bool bHeaderOnly, CStdString &sError );

#endif
