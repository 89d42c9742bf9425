#ifndef FUZZ_SCREENS_H
#define FUZZ_SCREENS_H

// For fuzz targets that walk screens: the screen where an input's walk ends
// (a fuzz target's metrics send every way out of its screens there).

#include "core/global.h"
#include "engine/Screen.h"
#include "engine/ScreenManager.h"

namespace
{
class ScreenFuzzDone: public Screen
{
public:
	explicit ScreenFuzzDone( const CStdString &sName ): Screen( sName ) {}
};
REGISTER_SCREEN_CLASS( ScreenFuzzDone );
}

#endif
