#ifndef GAME_SOUND_REQUEST_LOG_H
#define GAME_SOUND_REQUEST_LOG_H

// A plug-in that sees every request made of the game sound manager, in the
// caller's thread and order, as text: "PlayMusic FILE start S length S
// loop 0|1 fade S align 0|1" (seconds "%.3f"), "StopMusic",
// "PlayOnce PATH", "PlayOnceFromDir DIR", "PlayOnceFromAnnouncer GROUP".
// None is set by default; tests and tools set one to follow what screens ask
// for without listening.

#include "core/global.h"

typedef void (*GameSoundRequestLogFn)( const CStdString &sRequest );
// nullptr removes it.
void SetGameSoundRequestLog( GameSoundRequestLogFn pFn );

#endif
