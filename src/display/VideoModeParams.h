#ifndef VIDEO_MODE_PARAMS_H
#define VIDEO_MODE_PARAMS_H

// A video mode, as asked for (built from the preferences by the engine main)
// and as actually in force (what the renderer reports back).

#include "core/global.h"

struct VideoModeParams
{
	VideoModeParams() = default;
	VideoModeParams( bool windowed_, int width_, int height_, int bpp_, int rate_, bool vsync_,
		bool bSmoothLines_, bool bTrilinearFiltering_, bool bAnisotropicFiltering_,
		bool interlaced_, bool PAL_, float fDisplayAspectRatio_,
		const CStdString &sWindowTitle_, const CStdString &sIconFile_ ):
		windowed( windowed_ ), width( width_ ), height( height_ ), bpp( bpp_ ), rate( rate_ ),
		vsync( vsync_ ), bSmoothLines( bSmoothLines_ ), bTrilinearFiltering( bTrilinearFiltering_ ),
		bAnisotropicFiltering( bAnisotropicFiltering_ ), interlaced( interlaced_ ), PAL( PAL_ ),
		fDisplayAspectRatio( fDisplayAspectRatio_ ), sWindowTitle( sWindowTitle_ ), sIconFile( sIconFile_ )
	{
	}

	bool windowed = true;
	int width = 640;
	int height = 480;
	int bpp = 32;
	int rate = 0; // 0: the display's default
	bool vsync = false;
	bool bSmoothLines = false;
	bool bTrilinearFiltering = false;
	bool bAnisotropicFiltering = false;
	bool interlaced = false;
	bool PAL = false;
	float fDisplayAspectRatio = 4.0f / 3.0f; // width over height
	CStdString sWindowTitle;
	CStdString sIconFile;
};

#endif
