#ifndef RAGE_SURFACE_SAVE_BMP_H
#define RAGE_SURFACE_SAVE_BMP_H

struct RageSurface;
class RageFileBasic;

// 24-bit, rows bottom-up; false when a write or the final flush failed.
bool SaveBMP( const RageSurface *pImg, RageFileBasic &f );

#endif
