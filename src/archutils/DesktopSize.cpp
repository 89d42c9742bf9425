#include "archutils/DesktopSize.h"
#include <X11/Xlib.h>

bool GetDesktopSize( int &iWidth, int &iHeight )
{
	Display *pDisplay = XOpenDisplay( nullptr );
	if( pDisplay == nullptr )
		return false;
	const int iScreen = DefaultScreen( pDisplay );
	iWidth = DisplayWidth( pDisplay, iScreen );
	iHeight = DisplayHeight( pDisplay, iScreen );
	XCloseDisplay( pDisplay );
	return true;
}
