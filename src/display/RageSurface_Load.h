#ifndef RAGE_SURFACE_LOAD_H
#define RAGE_SURFACE_LOAD_H

// Image files to surfaces.  The extension picks the reader tried first; when
// the data is not of that format the other readers are tried in turn.

#include "core/global.h"
#include <functional>

struct RageSurface;
class RageFile;

enum ImageLoadResult
{
	LOAD_OK,             // a surface was made
	LOAD_UNKNOWN_FORMAT, // not this reader's format: try another
	LOAD_FAILED,         // this reader's format, but unreadable: stop
};

// Null on failure, with the reason in sError.  bHeaderOnly asks for the size
// only (honoured by the PNG reader, which then gives a surface without pixels).
RageSurface *LoadSurface( const CStdString &sPath, CStdString &sError, bool bHeaderOnly = false );

// One format's reader of an opened file.  A surface it leaves in pImg with
// any result but LOAD_OK is freed by ReadImageFile.
typedef std::function<ImageLoadResult( RageFile &f, RageSurface *&pImg, CStdString &sError )> ImageReader;
// Opens sPath for the reader; pRet is set only on LOAD_OK, sError says why not.
ImageLoadResult ReadImageFile( const CStdString &sPath, RageSurface *&pRet, CStdString &sError, const ImageReader &Read );

#endif
