#ifndef WINDOW_ICON_H
#define WINDOW_ICON_H

// A picture as a window icon in the _NET_WM_ICON layout: width, height, then
// 0xAARRGGBB pixels, top row first.  The width is rounded up to a multiple
// of 8 with transparent columns, and alpha keeps only its top bit (an icon
// pixel is opaque or not), as window icons have always been.

#include "core/global.h"

struct RageSurface;

class WindowIcon
{
public:
	static std::vector<unsigned long> FromSurface( const RageSurface *pImg );
};

#endif
