#ifndef RAGE_SURFACE_SAVE_JPEG_H
#define RAGE_SURFACE_SAVE_JPEG_H

struct RageSurface;
class RageFileBasic;

// False when libjpeg or any write to the file failed.
bool SaveJPEG( const RageSurface *pImg, RageFileBasic &f, bool bHighQual = true );

#endif
