/*
 * Fetches the clipboard text by a round trip with the program that owns the selection. GetText
 * opens a display, makes a tiny window to receive the answer and asks for one target at a time;
 * WaitForNotify waits for the reply and ReadProperty takes the text off the window. Window and
 * display are released before returning.
 */
#include "core/global.h"
#include "archutils/X11Clipboard.h"
#include "archutils/X11Setup.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <poll.h>

namespace
{
typedef std::chrono::steady_clock Clock;

// Waits for the owner's answer to our request; false when the time is up.
bool WaitForNotify( Display *d, Window w, Clock::time_point deadline, XEvent &ev )
{
	for( ;; )
	{
		// Drain Xlib's own queue before polling: an event already read from the socket would not
		// wake poll.
		while( XPending( d ) > 0 )
		{
			XNextEvent( d, &ev );
			if( ev.type == SelectionNotify && ev.xselection.requestor == w )
				return true;
		}
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>( deadline - Clock::now() ).count();
		if( left <= 0 )
			return false;
		pollfd pfd = { ConnectionNumber( d ), POLLIN, 0 };
		poll( &pfd, 1, (int) left );
	}
}

CStdString Latin1ToUtf8( const unsigned char *p, size_t n )
{
	CStdString s;
	for( size_t i = 0; i < n; ++i )
	{
		if( p[i] < 0x80 )
			s += (char) p[i];
		else
		{
			// Two bytes hold the code: 0xE9 becomes 0xC3 0xA9.
			s += (char) ( 0xC0 | ( p[i] >> 6 ) );
			s += (char) ( 0x80 | ( p[i] & 0x3F ) );
		}
	}
	return s;
}

// The property the owner filled; false for pieces (INCR), another type or
// too much.
bool ReadProperty( Display *d, Window w, Atom prop, Atom utf8, CStdString &sOut )
{
	Atom type;
	int iFormat;
	unsigned long iItems, iAfter;
	unsigned char *pData = nullptr;
	// The length counts 4-byte units. One unit beyond the limit is requested, 16385 or 65540
	// bytes, so the iItems check below still has to refuse 65537 to 65540.
	const long iLongs = X11Clipboard::MAX_BYTES / 4 + 1;
	if( XGetWindowProperty( d, w, prop, 0, iLongs, True, AnyPropertyType, &type, &iFormat, &iItems, &iAfter, &pData ) != Success )
		return false;
	bool bOK = false;
	if( ( type == utf8 || type == XA_STRING ) && iFormat == 8 && iAfter == 0 && iItems <= X11Clipboard::MAX_BYTES )
	{
		sOut = type == utf8 ? CStdString( (const char *) pData, iItems ) : Latin1ToUtf8( pData, iItems );
		bOK = true;
	}
	if( pData )
		XFree( pData );
	return bOK;
}
}

CStdString X11Clipboard::GetText( float fTimeoutSeconds, const char *szDisplay )
{
	Display *d = X11Setup::OpenDisplay( szDisplay );
	if( d == nullptr )
		return CStdString();

	const Atom clipboard = XInternAtom( d, "CLIPBOARD", False );
	const Atom utf8 = XInternAtom( d, "UTF8_STRING", False );
	const Atom prop = XInternAtom( d, "TREVALION_CLIPBOARD", False );
	CStdString sText;
	if( XGetSelectionOwner( d, clipboard ) != None )
	{
		const Window w = XCreateSimpleWindow( d, DefaultRootWindow( d ), 0, 0, 1, 1, 0, 0, 0 );
		// Both targets share this one deadline, so a second request does not extend the wait.
		const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds( (int) ( fTimeoutSeconds * 1000 ) );
		for( Atom target: { utf8, (Atom) XA_STRING } )
		{
			XConvertSelection( d, clipboard, target, prop, w, CurrentTime );
			XFlush( d );
			XEvent ev;
			if( !WaitForNotify( d, w, deadline, ev ) )
				break;
			if( ev.xselection.property == None )
				continue; // the owner can't give this target
			CStdString s;
			if( ReadProperty( d, w, prop, utf8, s ) )
				sText = s;
			// Any answer that carries a property ends the search, even one ReadProperty refused;
			// STRING is tried only after a None.
			break;
		}
		XDestroyWindow( d, w );
	}
	X11Setup::CloseDisplay( d );
	return sText;
}
