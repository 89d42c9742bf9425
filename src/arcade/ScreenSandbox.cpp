/*
 * Registers the empty sandbox screen, which adds no behaviour of its own.
 */
#include "core/global.h"
#include "arcade/ScreenSandbox.h"
#include "engine/ScreenManager.h"

REGISTER_SCREEN_CLASS( ScreenSandbox );
