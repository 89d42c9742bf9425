#ifndef X11_SETUP_H
#define X11_SETUP_H

// What every user of Xlib in the engine calls before its first X call: Xlib's
// thread support, which must precede any other X call, and an error handler
// that logs protocol errors (a window gone away) instead of Xlib's default,
// which ends the program.
//
// Losing the server (it was killed, or the terminal's Ctrl+C reached it too)
// does not end the program either: every connection opened through
// OpenDisplay goes dead, its calls return at once, and the lost-connection
// function runs once, so the game can end in order and keep what was played.

typedef struct _XDisplay Display;

namespace X11Setup
{
	// Safe to call any number of times, from any thread.
	void Init();

	// XOpenDisplay after Init, for a connection that survives losing the
	// server; null when it can't be opened.
	Display *OpenDisplay( const char *szName );
	// XCloseDisplay, except for a lost connection: Xlib leaves one locked by
	// the thread that lost it, and closing it from another waits forever.
	void CloseDisplay( Display *pDisplay );

	// Filled by the engine: run once, from whichever thread noticed the loss.
	typedef void (*LostConnectionFn)();
	void SetLostConnectionFn( LostConnectionFn pfn );
}

#endif
