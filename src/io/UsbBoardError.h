#ifndef USB_BOARD_ERROR_H
#define USB_BOARD_ERROR_H

// The board error that a board thread raises while it reconnects, for the
// game loop to show once: the text ("I/O error" or empty) under a lock, and
// the number of reconnect attempts since start.

#include "core/global.h"

class UsbBoardError
{
public:
	static void SetText( const CStdString &sText );
	// The text, emptied: the game loop shows a non-empty one once.
	static CStdString TakeText();
	static CStdString GetText();
	static void AddAttempt();
	static int GetCount();
	// Tests start from nothing.
	static void Reset();
};

#endif
