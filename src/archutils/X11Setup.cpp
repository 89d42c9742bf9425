#include "core/global.h"
#include "archutils/X11Setup.h"
#include "core/RageLog.h"

#include <X11/Xlib.h>
#include <mutex>

namespace
{
int LogXError( Display *pDisplay, XErrorEvent *pEvent )
{
	char szText[256];
	XGetErrorText( pDisplay, pEvent->error_code, szText, sizeof( szText ) );
	if( LOG )
		LOG->Warn( "X error: %s (request %d, resource 0x%lx)", szText, int( pEvent->request_code ), pEvent->resourceid );
	return 0;
}
}

void X11Setup::Init()
{
	static std::once_flag once;
	std::call_once( once, []
	{
		XInitThreads();
		XSetErrorHandler( LogXError );
	} );
}
