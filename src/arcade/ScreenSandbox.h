#ifndef SCREEN_SANDBOX_H
#define SCREEN_SANDBOX_H

// An empty screen for theme experiments: everything on it comes from the
// theme's own elements for its name.

#include "core/global.h"
#include "engine/Screen.h"

class ScreenSandbox: public Screen
{
public:
	explicit ScreenSandbox( const CStdString &sName ): Screen( sName ) {}
};

#endif
