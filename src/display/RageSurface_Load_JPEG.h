#ifndef RAGE_SURFACE_LOAD_JPEG_H
#define RAGE_SURFACE_LOAD_JPEG_H

#include "display/RageSurface_Load.h"

// Leaves no surface behind unless the result is LOAD_OK.
ImageLoadResult LoadJPEG( const CStdString &sPath, RageSurface *&pRet, bool bHeaderOnly, CStdString &sError );

#endif
