#ifndef X11_SETUP_H
#define X11_SETUP_H

// What every user of Xlib in the engine calls before its first X call: Xlib's
// thread support, which must precede any other X call, and an error handler
// that logs protocol errors (a window gone away) instead of Xlib's default,
// which ends the program.

namespace X11Setup
{
	// Safe to call any number of times, from any thread.
	void Init();
}

#endif
