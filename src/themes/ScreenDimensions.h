#ifndef SCREEN_DIMENSIONS_H
#define SCREEN_DIMENSIONS_H

// The logical screen size themes lay out in: the theme's nominal size
// ([Common] ScreenWidth and ScreenHeight, for a 4:3 display) widened or made
// taller for the preference "DisplayAspectRatio", so a unit stays square.

namespace ScreenDimensions
{
	float GetScreenWidth();
	float GetScreenHeight();
	// Reads the two metrics again; the theme manager calls it after a switch.
	void ReloadMetrics();
}

#endif
