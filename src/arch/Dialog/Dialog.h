#ifndef DIALOG_H
#define DIALOG_H

// Modal message boxes with message IDs. Every call is logged; an ID the user
// chose to ignore, or dialogs being switched off (full screen), answers at
// once with the default instead of showing a box.

#include "core/global.h"

namespace Dialog
{
	enum Result { abort, retry, ignore, ok, cancel };

	// Picks the first driver of the comma-separated list that starts.
	void Init( const CStdString &sDrivers = "Null" );
	void Shutdown();
	// Boxes are shown only while this is on (the default); the engine sets it
	// to whether the window is windowed.
	void SetWindowed( bool bWindowed );

	// The IDs whose boxes are suppressed for good, comma-separated, as the
	// preference "IgnoredDialogs" stores them.
	void IgnoreMessage( const CStdString &sID );
	CStdString GetIgnoredMessages();
	void SetIgnoredMessages( const CStdString &sIDs );

	// Shown even with dialogs off: it comes after the display has shut down.
	void Error( const CStdString &sMessage, const CStdString &sID = "" );
	void OK( const CStdString &sMessage, const CStdString &sID = "" );
	Result OKCancel( const CStdString &sMessage, const CStdString &sID = "" );
	// abort, retry or ignore; ignore without a box.
	Result AbortRetryIgnore( const CStdString &sMessage, const CStdString &sID = "" );
	// retry or abort (cancel); abort without a box.
	Result AbortRetry( const CStdString &sMessage, const CStdString &sID = "" );
}

#endif
