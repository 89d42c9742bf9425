#ifndef GAME_WINDOW_HANDLE_H
#define GAME_WINDOW_HANDLE_H

// The game window as the input drivers need it: the X display it lives on and
// its id. The window code plugs in the function that gives it; until then
// there is no window, and drivers tied to one stay idle.

#include "core/global.h"

typedef struct _XDisplay Display;

struct GameWindowHandle
{
	Display *m_pDisplay = nullptr;
	unsigned long m_iWindow = 0; // an X Window id
};

// Fills the handle and returns true while a game window exists.
typedef bool (*GetGameWindowFn)( GameWindowHandle &out );
void SetGetGameWindowFn( GetGameWindowFn pFn );
bool GetGameWindow( GameWindowHandle &out );

#endif
