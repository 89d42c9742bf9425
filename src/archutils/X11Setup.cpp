#include "core/global.h"
#include "archutils/X11Setup.h"
#include "core/RageLog.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace
{
std::atomic<X11Setup::LostConnectionFn> g_pLostConnection{ nullptr };
std::atomic<bool> g_bLost{ false };
// Lost connections are kept, never closed, until the program ends (the list
// itself outlives the static destructors, for the leak checker's sake).
std::mutex g_LostLock;
std::vector<Display *> &g_LostDisplays = *new std::vector<Display *>;

int LogXError( Display *pDisplay, XErrorEvent *pEvent )
{
	char szText[256];
	XGetErrorText( pDisplay, pEvent->error_code, szText, sizeof( szText ) );
	if( LOG )
		LOG->Warn( "X error: %s (request %d, resource 0x%lx)", szText, int( pEvent->request_code ), pEvent->resourceid );
	return 0;
}

// Each connection notices the loss on its own (the window's, the keyboard
// thread's); only the first tells the engine.
int LostConnection( Display *pDisplay )
{
	{
		std::lock_guard<std::mutex> lock( g_LostLock );
		g_LostDisplays.push_back( pDisplay );
	}
	if( g_bLost.exchange( true ) )
		return 0;
	if( LOG )
		LOG->Warn( "Lost the connection to the X server." );
	if( X11Setup::LostConnectionFn pfn = g_pLostConnection.load() )
		pfn();
	return 0;
}

// Xlib's default calls exit() here. Returning instead leaves the connection
// marked dead: later calls on it return without waiting for the server.
void KeepRunning( Display *, void * )
{
}
}

void X11Setup::Init()
{
	static std::once_flag once;
	std::call_once( once, []
	{
		XInitThreads();
		XSetErrorHandler( LogXError );
		XSetIOErrorHandler( LostConnection );
	} );
}

Display *X11Setup::OpenDisplay( const char *szName )
{
	Init();
	Display *pDisplay = XOpenDisplay( szName );
	if( pDisplay != nullptr )
		XSetIOErrorExitHandler( pDisplay, KeepRunning, nullptr );
	return pDisplay;
}

void X11Setup::CloseDisplay( Display *pDisplay )
{
	if( pDisplay == nullptr )
		return;
	{
		std::lock_guard<std::mutex> lock( g_LostLock );
		if( std::find( g_LostDisplays.begin(), g_LostDisplays.end(), pDisplay ) != g_LostDisplays.end() )
			return;
	}
	XCloseDisplay( pDisplay );
}

void X11Setup::SetLostConnectionFn( LostConnectionFn pfn )
{
	g_pLostConnection = pfn;
}
