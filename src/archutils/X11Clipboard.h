#ifndef X11_CLIPBOARD_H
#define X11_CLIPBOARD_H

// The text of the X11 CLIPBOARD selection, read on a connection of its own:
// asked for as UTF8_STRING, else as STRING (Latin-1, converted). Any failure
// gives "": no display, no owner, an owner that does not answer in time, a
// transfer in pieces (INCR), or a text over the size limit.

#include "core/global.h"

namespace X11Clipboard
{
	enum { MAX_BYTES = 64 * 1024 };
	// szDisplay null: $DISPLAY.
	CStdString GetText( float fTimeoutSeconds = 1.0f, const char *szDisplay = nullptr );
}

#endif
