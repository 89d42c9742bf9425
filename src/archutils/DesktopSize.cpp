/*
 * Opens a brief X connection to read the default screen's size; if that fails, both outputs are
 * left untouched.
 */
#include "archutils/DesktopSize.h"
#include "archutils/X11Setup.h"
#include <X11/Xlib.h>

bool GetDesktopSize( int &iWidth, int &iHeight )
{
	Display *pDisplay = X11Setup::OpenDisplay( nullptr );
	if( pDisplay == nullptr )
		return false;
	const int iScreen = DefaultScreen( pDisplay );
	iWidth = DisplayWidth( pDisplay, iScreen );
	iHeight = DisplayHeight( pDisplay, iScreen );
	X11Setup::CloseDisplay( pDisplay );
	return true;
}
