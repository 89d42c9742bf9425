#ifndef ENGINE_MAIN_H
#define ENGINE_MAIN_H

// The program's spine: creates the singletons in their fixed order, runs the
// game and deletes them again in their fixed order.

#include "core/global.h"
#include <ctime>

// Start-up, run and shutdown; returns the process's exit code.
int EngineMain( int argc, char *argv[] );
// Sets the quit flag; the game loop ends at the next frame.
void RequestQuit();
// Deletes every singleton that exists, in the shutdown order.
void ShutdownGame();
// The fatal-error end: restart when "AutoRestartOnCrash" is set, else shut
// down, show the error and exit with code 1. Never returns.
NORETURN void HandleException( const CStdString &sError );

// The folder of the bundled, read-only content (themes, note skins, songs,
// data): $TREVALION_DATA, else the executable's folder when it holds content,
// else the source tree the program was built from.
CStdString GetBundledDataDir();

// Serialised local and UTC time conversion (the C library's are not
// re-entrant everywhere).
void my_localtime_r( const time_t *pTime, tm *pOut );
void my_gmtime_r( const time_t *pTime, tm *pOut );

#endif
