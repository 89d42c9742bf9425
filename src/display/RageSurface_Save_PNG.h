#ifndef RAGE_SURFACE_SAVE_PNG_H
#define RAGE_SURFACE_SAVE_PNG_H

#include "core/global.h"

struct RageSurface;
class RageFileBasic;

// RGB (alpha is dropped: screenshots are opaque), or RGBA when asked (font
// pages and other textures); false with the reason in sError when libpng or
// the file failed.
bool SavePNG( const RageSurface *pImg, RageFileBasic &f, CStdString &sError, bool bKeepAlpha = false );

#endif
