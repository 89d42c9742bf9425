#ifndef ENGINE_MAIN_H
#define ENGINE_MAIN_H

// The program's spine: creates the singletons in their fixed order, runs the
// game and deletes them again in their fixed order.

#include "core/global.h"
#include <string>
#include <vector>
#include "engine/QuitFlag.h"
#include <ctime>

// Start-up, run and shutdown; returns the process's exit code.
int EngineMain( int argc, char *argv[] );
// The start-up alone, up to the first screen (the program runs the game loop
// after it).
void StartUpGame( int argc, char *argv[] );
// The same from an argument list (program name first), for tools and
// benchmarks that start the engine in their own process.
void StartUpGame( std::vector<std::string> asArgs );
// Deletes every singleton that exists, in the shutdown order.
void ShutdownGame();
// The fatal-error end: restart when "AutoRestartOnCrash" is set, else shut
// down, show the error and exit with code 1. Never returns.
NORETURN void HandleException( const CStdString &sError );

// The game back at its start state: game state reset, a theme that exists,
// the game preferences saved, input devices checked against last time.
void ResetToStartState();

// The game loop: runs until the quit flag is set, then ends the game.
void GameLoop();
// The window gained or lost focus; input is dropped while it has none.
void FocusChanged( bool bHasFocus );
bool ShouldBoostAppPriority();
// Writes "screen%05d.png" or ".jpg" into sDir (iIndex -1: the next free
// number) and returns the file name, or "" when it could not be written.
CStdString SaveScreenshot( const CStdString &sDir, bool bCompressed, bool bMakeSignature, int iIndex );
void InsertCoins( int iNum, bool bCountAsCoin );
void InsertOneCredit( bool bCountAsCoin );
void DiscardCoins();
// Shown as a system message at the start of the next frame (any thread).
void SetPendingSystemMessage( const CStdString &sMessage );
// "FRAME KEY down|up" lines fed to the input filter at the start of each
// frame; false when the file cannot be read.
bool LoadInputScript( const CStdString &sPath );
void CheckGameLoopTimerSkips( float fDeltaTime );

// Game preferences (Data/GamePrefs.ini): the last game and each game's
// announcer, theme and default modifiers.
void ReadGamePrefsFromDisk( bool bSwitchToLastPlayedGame );
void SaveGamePrefsToDisk();
// Another game for the options screens: the old game's choices and key
// mappings saved, the new game's read.
class Game;
void SwitchCurrentGame( const Game *pGame );

// Video: the video-card defaults, the display from "VideoRenderers" (fatal
// when none starts) and the actual mode back into the preferences.
// The table row index the driver name selects.
int FindVideoCardDefaults( const CStdString &sDriver );
void ApplyVideoCardDefaults();
class RageDisplay;
RageDisplay *CreateDisplay();
void StartDisplay();
void StoreActualGraphicOptions( bool bLogOnly );
void ApplyGraphicOptions();

// Fills the seams the lower subsystems declared for the managers above them.
void ConnectEngineSeams();
void DisconnectEngineSeams();
// The part of them the song library reads (course difficulties shown,
// modifier names, a course's transforming modifiers on its charts, theme
// colours, text markers), each answering without the managers that are
// not there: tools that build songs and courses outside the engine fill
// them so, and show what the engine computes. False empties them.
void ConnectSongLibrarySeams( bool bConnect );

// The folder of the bundled, read-only content (themes, note skins, songs,
// data): $TREVALION_DATA, else the executable's folder when it holds content,
// else the source tree the program was built from.
CStdString GetBundledDataDir();

// Serialised local and UTC time conversion (the C library's are not
// re-entrant everywhere).
void my_localtime_r( const time_t *pTime, tm *pOut );
void my_gmtime_r( const time_t *pTime, tm *pOut );

#endif
