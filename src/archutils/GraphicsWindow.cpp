/*
 * Runs the game's one X11 window: connection, creation, full-screen modes through XRandR,
 * placement, events and questions about frame and focus. The functions share the globals below, so
 * there is one current window at a time. Init has to connect first; OpenWindow then creates an
 * unmapped window, ApplyWindowSettings gives it title, size and state and maps it, and
 * PumpMessages turns its X events into the registered callbacks. The monitor's configuration is
 * saved before the first mode change and put back by Shutdown or on the return to windowed mode.
 */
#include "core/global.h"
#include "archutils/GraphicsWindow.h"
#include "archutils/GameWindowHandle.h"
#include "archutils/X11Setup.h"
#include "core/RageLog.h"
#include "core/RageException.h"
#include "core/RageUtil.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <fstream>
#include <mutex>
#include <set>
#include <unistd.h>

WindowParams GraphicsWindow::s_Current;

namespace
{
Display *g_pDisplay = nullptr;
Window g_Window = 0;
Colormap g_Colormap = 0;
Cursor g_BlankCursor = 0;
Atom g_aDeleteWindow = 0;
// The second flag is the state last reported; PumpMessages calls back when the two differ.
bool g_bHasFocus = true, g_bLastHasFocus = true;
bool g_bResolutionChanged = false;
// The size last requested or seen. A ConfigureNotify with another size counts as a resolution
// change.
int g_iClientWidth = 0, g_iClientHeight = 0;
std::set<CStdString> g_asLostFocusNames;
int g_iPumpsSinceScreenSaverReset = 0;
// True once settings have been applied, until Shutdown; before that s_Current describes no real
// window.
bool g_bAnyMode = false;
CStdString g_sProcRoot = "/proc";
bool g_bTestExtents = false;
int g_TestExtents[4] = { 0, 0, 0, 0 };

// The error handler runs in whichever thread reads the error from the connection, so the text
// needs a lock.
std::mutex g_ErrorLock;
CStdString g_sLastXError;

GraphicsWindow::FocusChangedFn g_pFocusChanged = nullptr;
GraphicsWindow::EventFn g_pQuit = nullptr;
GraphicsWindow::EventFn g_pResolutionChanged = nullptr;

// The output's configuration before we changed it, to put back.
struct SavedCrtc
{
	// Set at the first mode change and cleared on restore. While it is set, further changes leave
	// the saved values alone.
	bool bSaved = false;
	RRCrtc crtc = 0;
	RRMode mode = 0;
	int x = 0, y = 0;
	Rotation rotation = RR_Rotate_0;
	std::vector<RROutput> outputs;
} g_SavedCrtc;

// Xlib's own handlers end the program; an error becomes text for the caller.
int RecordXError( Display *pDisplay, XErrorEvent *pEvent )
{
	char szText[256];
	XGetErrorText( pDisplay, pEvent->error_code, szText, sizeof( szText ) );
	const CStdString sError = ssprintf( "X error: %s (request %d, resource 0x%lx)", szText, int( pEvent->request_code ), pEvent->resourceid );
	{
		std::lock_guard<std::mutex> lock( g_ErrorLock );
		g_sLastXError = sError;
	}
	if( LOG )
		LOG->Warn( "%s", sError.c_str() );
	// Xlib ignores the value; what matters is that the handler returns, which lets the program go
	// on.
	return 0;
}

bool GetGameWindowHandle( GameWindowHandle &out )
{
	out.m_pDisplay = g_pDisplay;
	out.m_iWindow = g_Window;
	return g_Window != 0;
}

Atom GetAtom( const char *szName )
{
	return XInternAtom( g_pDisplay, szName, False );
}

// A CARDINAL or WINDOW property of up to iMax values; the count read.
int GetCardinals( Window w, const char *szProperty, Atom type, unsigned long *pOut, int iMax )
{
	Atom actual;
	int iFormat;
	unsigned long iItems, iAfter;
	unsigned char *pData = nullptr;
	// The length is counted in 32-bit units, so iMax is also the largest number of values
	// returned.
	if( XGetWindowProperty( g_pDisplay, w, GetAtom( szProperty ), 0, iMax, False, type,
		&actual, &iFormat, &iItems, &iAfter, &pData ) != Success || pData == nullptr )
		return 0;
	int iRead = 0;
	// A property of another type or width counts as nothing read, but its data still has to be
	// freed.
	if( actual == type && iFormat == 32 )
	{
		// Xlib hands out format 32 data as an array of long, even where a long has 64 bits.
		const unsigned long *p = reinterpret_cast<const unsigned long *>( pData );
		for( ; iRead < int( iItems ) && iRead < iMax; ++iRead )
			pOut[iRead] = p[iRead];
	}
	XFree( pData );
	return iRead;
}

void SetNetWmState( bool bFullScreen )
{
	Atom aState = GetAtom( "_NET_WM_STATE" ), aFull = GetAtom( "_NET_WM_STATE_FULLSCREEN" );
	XWindowAttributes attr;
	XGetWindowAttributes( g_pDisplay, g_Window, &attr );
	if( attr.map_state == IsUnmapped )
	{
		// Before mapping the window manager reads the property itself.
		if( bFullScreen )
			XChangeProperty( g_pDisplay, g_Window, aState, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char *>( &aFull ), 1 );
		else
			XDeleteProperty( g_pDisplay, g_Window, aState );
		return;
	}
	// Once the window is mapped, the state belongs to the window manager, and a change is
	// requested by a message to the root window.
	XEvent ev = {};
	ev.xclient.type = ClientMessage;
	ev.xclient.window = g_Window;
	ev.xclient.message_type = aState;
	ev.xclient.format = 32;
	ev.xclient.data.l[0] = bFullScreen ? 1 : 0; // add, remove
	ev.xclient.data.l[1] = long( aFull );
	// The source indication: 1 stands for a normal application.
	ev.xclient.data.l[3] = 1;
	XSendEvent( g_pDisplay, DefaultRootWindow( g_pDisplay ), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev );
}

// The primary output with a CRTC, else the first one; 0 when none.
RROutput FindOutput( XRRScreenResources *pRes )
{
	// A primary output found in the list is returned without a look at its connection or CRTC;
	// only the fallback loop checks those. Callers therefore test the crtc field themselves.
	RROutput primary = XRRGetOutputPrimary( g_pDisplay, DefaultRootWindow( g_pDisplay ) );
	for( int i = 0; primary != 0 && i < pRes->noutput; ++i )
		if( pRes->outputs[i] == primary )
			return primary;
	for( int i = 0; i < pRes->noutput; ++i )
	{
		XRROutputInfo *pInfo = XRRGetOutputInfo( g_pDisplay, pRes, pRes->outputs[i] );
		const bool bUsable = pInfo && pInfo->connection == RR_Connected && pInfo->crtc != 0;
		if( pInfo )
			XRRFreeOutputInfo( pInfo );
		if( bUsable )
			return pRes->outputs[i];
	}
	return 0;
}

// Pixels per second divided by the pixels of a whole frame, blanking included, rounded to the
// nearest number: 148500000 / (2200 * 1125) gives 60. Zero totals give 0 instead of a division by
// zero.
int ModeRate( const XRRModeInfo &m )
{
	if( m.hTotal == 0 || m.vTotal == 0 )
		return 0;
	return int( double( m.dotClock ) / ( double( m.hTotal ) * m.vTotal ) + 0.5 );
}

// Looks for a mode of exactly this size that the output offers and sets it on the output's CRTC,
// keeping position, rotation and attached outputs. A rate of 0 accepts any rate. Returns false
// when no mode fits or XRandR refuses it.
bool SetCrtcMode( int iWidth, int iHeight, int iRate )
{
	// The "Current" call returns what the server already knows, without the slow probing of the
	// monitors.
	XRRScreenResources *pRes = XRRGetScreenResourcesCurrent( g_pDisplay, DefaultRootWindow( g_pDisplay ) );
	if( pRes == nullptr )
		return false;
	bool bOK = false;
	const RROutput output = FindOutput( pRes );
	XRROutputInfo *pOutput = output ? XRRGetOutputInfo( g_pDisplay, pRes, output ) : nullptr;
	// A non-null pCrtc implies a non-null pOutput, which the loop below relies on.
	XRRCrtcInfo *pCrtc = ( pOutput && pOutput->crtc ) ? XRRGetCrtcInfo( g_pDisplay, pRes, pOutput->crtc ) : nullptr;
	RRMode mode = 0;
	// The output lists only mode ids; the inner loop finds the details for each in the screen's
	// table. The first match in the output's order wins.
	for( int i = 0; pCrtc && mode == 0 && i < pOutput->nmode; ++i )
		for( int j = 0; j < pRes->nmode; ++j )
		{
			const XRRModeInfo &m = pRes->modes[j];
			if( m.id == pOutput->modes[i] && int( m.width ) == iWidth && int( m.height ) == iHeight &&
				( iRate == 0 || ModeRate( m ) == iRate ) )
			{
				mode = m.id;
				break;
			}
		}
	if( mode != 0 )
	{
		// Saved once, so that going from the desktop's mode to 1280x720 and then to 800x600 still
		// leads back to the desktop's mode.
		if( !g_SavedCrtc.bSaved )
		{
			g_SavedCrtc.bSaved = true;
			g_SavedCrtc.crtc = pOutput->crtc;
			g_SavedCrtc.mode = pCrtc->mode;
			g_SavedCrtc.x = pCrtc->x;
			g_SavedCrtc.y = pCrtc->y;
			g_SavedCrtc.rotation = pCrtc->rotation;
			// Copied, because the array is freed together with pCrtc.
			g_SavedCrtc.outputs.assign( pCrtc->outputs, pCrtc->outputs + pCrtc->noutput );
		}
		// A mode that is already active counts as success without a request to the server.
		bOK = mode == pCrtc->mode ||
			XRRSetCrtcConfig( g_pDisplay, pRes, pOutput->crtc, CurrentTime, pCrtc->x, pCrtc->y, mode,
				pCrtc->rotation, pCrtc->outputs, pCrtc->noutput ) == RRSetConfigSuccess;
	}
	if( pCrtc )
		XRRFreeCrtcInfo( pCrtc );
	if( pOutput )
		XRRFreeOutputInfo( pOutput );
	XRRFreeScreenResources( pRes );
	return bOK;
}

void RestoreCrtcMode()
{
	if( !g_SavedCrtc.bSaved || g_pDisplay == nullptr )
		return;
	if( XRRScreenResources *pRes = XRRGetScreenResourcesCurrent( g_pDisplay, DefaultRootWindow( g_pDisplay ) ) )
	{
		XRRSetCrtcConfig( g_pDisplay, pRes, g_SavedCrtc.crtc, CurrentTime, g_SavedCrtc.x, g_SavedCrtc.y, g_SavedCrtc.mode,
			g_SavedCrtc.rotation, g_SavedCrtc.outputs.data(), int( g_SavedCrtc.outputs.size() ) );
		XRRFreeScreenResources( pRes );
	}
	// Forgetting the saved state makes a second call do nothing and lets the next mode change save
	// afresh.
	g_SavedCrtc = SavedCrtc();
}

// Climbs from the window towards the root until one carries _NET_WM_PID, then reads that process's
// name from its comm file. If the name can't be read, process 1234 is given as "pid 1234". The
// depth limit bounds the number of round trips to the server.
CStdString ProcessNameOfWindow( Window w )
{
	// The focus may sit on a child of the program's top-level window.
	for( int iDepth = 0; w != 0 && iDepth < 16; ++iDepth )
	{
		unsigned long iPid = 0;
		if( GetCardinals( w, "_NET_WM_PID", XA_CARDINAL, &iPid, 1 ) == 1 )
		{
			std::ifstream f( g_sProcRoot + ssprintf( "/%lu/comm", iPid ) );
			std::string sName;
			if( f && std::getline( f, sName ) && !sName.empty() )
				return sName;
			return ssprintf( "pid %lu", iPid );
		}
		Window root, parent;
		Window *pChildren = nullptr;
		unsigned iChildren;
		if( !XQueryTree( g_pDisplay, w, &root, &parent, &pChildren, &iChildren ) )
			break;
		// Only the parent is wanted, but Xlib allocates the list of children and the caller has to
		// free it.
		if( pChildren )
			XFree( pChildren );
		// A window directly below the root is the last one asked; the root belongs to no program.
		if( parent == root )
			break;
		w = parent;
	}
	return "(unknown)";
}
}

// Returns an empty string on success and the error text otherwise. With a connection already open
// it does nothing.
CStdString GraphicsWindow::Init()
{
	if( g_pDisplay != nullptr )
		return CStdString();
	g_pDisplay = X11Setup::OpenDisplay( nullptr );
	// A bare X server (Xvfb) resets when its last client leaves and refuses
	// connections meanwhile; the loading window's connection has just closed.
	const char *szDisplay = getenv( "DISPLAY" );
	// Forty waits of 25 ms make about one second. Without a DISPLAY there is no server to wait
	// for, so the loop is skipped.
	for( int i = 0; g_pDisplay == nullptr && szDisplay != nullptr && *szDisplay && i < 40; ++i )
	{
		usleep( 25000 );
		g_pDisplay = X11Setup::OpenDisplay( nullptr );
	}
	if( g_pDisplay == nullptr )
		return "Couldn't open the X display.";
	XSetErrorHandler( RecordXError );
	int iEvent, iError;
	if( !XRRQueryExtension( g_pDisplay, &iEvent, &iError ) && LOG )
		LOG->Info( "The X server has no XRandR; full screen keeps the desktop's mode." );
	SetGetGameWindowFn( GetGameWindowHandle );
	return CStdString();
}

Display *GraphicsWindow::GetDisplay()
{
	return g_pDisplay;
}

unsigned long GraphicsWindow::GetWindow()
{
	return g_Window;
}

// pVisualInfo must point to an XVisualInfo. The new window takes its size from s_Current and stays
// unmapped until ApplyWindowSettings.
void GraphicsWindow::OpenWindow( void *pVisualInfo )
{
	ASSERT( g_pDisplay != nullptr );
	const XVisualInfo *pVis = static_cast<const XVisualInfo *>( pVisualInfo );
	const Window root = RootWindow( g_pDisplay, pVis->screen );
	const Colormap cmap = XCreateColormap( g_pDisplay, root, pVis->visual, AllocNone );
	// A visual that differs from the root's needs its own colormap and an explicit border pixel;
	// with the inherited defaults XCreateWindow can fail with BadMatch.
	XSetWindowAttributes attr = {};
	attr.colormap = cmap;
	attr.border_pixel = 0;
	attr.background_pixel = 0;
	attr.win_gravity = StaticGravity;
	// StructureNotifyMask brings the map, configure and destroy events handled later. Client
	// messages arrive whatever the mask says.
	attr.event_mask = StructureNotifyMask | FocusChangeMask | ExposureMask;
	// X rejects a width or height of zero, which s_Current may hold before any settings are
	// applied.
	const int iWidth = std::max( s_Current.iWidth, 1 ), iHeight = std::max( s_Current.iHeight, 1 );
	const Window w = XCreateWindow( g_pDisplay, root, 0, 0, iWidth, iHeight, 0, pVis->depth, InputOutput, pVis->visual,
		CWColormap | CWBorderPixel | CWBackPixel | CWEventMask | CWWinGravity, &attr );
	if( w == 0 )
		RageFatalError( "XCreateWindow failed" );

	// The replacement exists before the old window goes, as on a re-open.
	const Window old = g_Window;
	const Colormap oldCmap = g_Colormap;
	// With the new window already current, PumpMessages ignores the DestroyNotify of the old one.
	g_Window = w;
	g_Colormap = cmap;
	if( old != 0 )
	{
		XDestroyWindow( g_pDisplay, old );
		XFreeColormap( g_pDisplay, oldCmap );
	}

	g_aDeleteWindow = GetAtom( "WM_DELETE_WINDOW" );
	// With this protocol announced, the close button sends a ClientMessage that PumpMessages
	// handles; without it a window manager may simply cut the connection.
	XSetWMProtocols( g_pDisplay, g_Window, &g_aDeleteWindow, 1 );
	// A long, as Xlib expects for format 32 properties, whatever the size of pid_t.
	const unsigned long iPid = getpid();
	XChangeProperty( g_pDisplay, g_Window, GetAtom( "_NET_WM_PID" ), XA_CARDINAL, 32, PropModeReplace,
		reinterpret_cast<const unsigned char *>( &iPid ), 1 );
	XClassHint hint;
	char szName[] = "trevalion";
	hint.res_name = szName;
	hint.res_class = szName;
	XSetClassHint( g_pDisplay, g_Window, &hint );
	g_iClientWidth = g_iClientHeight = 0;
	XSync( g_pDisplay, False );
}

void GraphicsWindow::CloseWindow()
{
	if( g_pDisplay == nullptr || g_Window == 0 )
		return;
	XDestroyWindow( g_pDisplay, g_Window );
	XFreeColormap( g_pDisplay, g_Colormap );
	// Zero marks the window as gone, so a second call returns early and PumpMessages stops reading
	// events.
	g_Window = 0;
	g_Colormap = 0;
	XSync( g_pDisplay, True ); // drops the closed window's pending events
}

// Needs a window from OpenWindow. Hints and full-screen state are set before the first mapping, so
// the window manager finds them when it first handles the window.
void GraphicsWindow::ApplyWindowSettings( const WindowParams &p )
{
	ASSERT( g_Window != 0 );
	s_Current = p;
	g_bAnyMode = true;

	// The title, as UTF-8 for window managers and as Latin text for old ones.
	XChangeProperty( g_pDisplay, g_Window, GetAtom( "_NET_WM_NAME" ), GetAtom( "UTF8_STRING" ), 8, PropModeReplace,
		reinterpret_cast<const unsigned char *>( p.sTitle.c_str() ), int( p.sTitle.size() ) );
	XStoreName( g_pDisplay, g_Window, p.sTitle.c_str() );

	// A fixed size: the window manager should not offer to resize it.
	XSizeHints *pHints = XAllocSizeHints();
	pHints->flags = PMinSize | PMaxSize | PWinGravity;
	pHints->min_width = pHints->max_width = p.iWidth;
	pHints->min_height = pHints->max_height = p.iHeight;
	// With static gravity a requested position means the client area, not the frame, which is why
	// the frame's extents are added to the coordinates below.
	pHints->win_gravity = StaticGravity;
	XSetWMNormalHints( g_pDisplay, g_Window, pHints );
	XFree( pHints );

	SetNetWmState( !p.bWindowed );
	if( !p.bWindowed )
	{
		if( g_BlankCursor == 0 )
		{
			// The bitmap's single zero bit also serves as the mask, so the cursor draws nothing.
			// It is made once and kept until Shutdown.
			char data[1] = { 0 };
			XColor black = {};
			Pixmap pm = XCreateBitmapFromData( g_pDisplay, g_Window, data, 1, 1 );
			g_BlankCursor = XCreatePixmapCursor( g_pDisplay, pm, pm, &black, &black, 0, 0 );
			XFreePixmap( g_pDisplay, pm );
		}
		XDefineCursor( g_pDisplay, g_Window, g_BlankCursor );
	}
	else
		XUndefineCursor( g_pDisplay, g_Window );

	// Full screen keeps 0, 0; only a window is centred.
	int iLeft = 0, iTop = 0;
	if( p.bWindowed )
	{
		int iScreenWidth = 0, iScreenHeight = 0;
		GetPrimaryScreenSize( iScreenWidth, iScreenHeight );
		int iExtL, iExtR, iExtT, iExtB;
		GetFrameExtents( iExtL, iExtR, iExtT, iExtB );
		const int iOuterWidth = p.iWidth + iExtL + iExtR, iOuterHeight = p.iHeight + iExtT + iExtB;
		// Centres the outer frame, then steps in to the client area. With a 1920 wide screen, a
		// 1280 wide client and borders of 4, that is 960 - 644 + 4 = 320.
		iLeft = iScreenWidth / 2 - iOuterWidth / 2 + iExtL;
		iTop = iScreenHeight / 2 - iOuterHeight / 2 + iExtT;
	}
	XMoveResizeWindow( g_pDisplay, g_Window, iLeft, iTop, p.iWidth, p.iHeight );
	// Stored before the server answers, so that the ConfigureNotify for this very size is not
	// reported as a resolution change.
	g_iClientWidth = p.iWidth;
	g_iClientHeight = p.iHeight;

	XWindowAttributes attr;
	XGetWindowAttributes( g_pDisplay, g_Window, &attr );
	if( attr.map_state == IsUnmapped )
	{
		XMapRaised( g_pDisplay, g_Window );
		// Drawing before the map lands would be lost.
		XEvent ev;
		// Gives up after 500 rounds of 2 ms, at least one second, so that a map event that never
		// comes cannot hang the game.
		for( int i = 0; i < 500; ++i )
		{
			// Takes only the MapNotify out of the queue; other events stay there for PumpMessages.
			if( XCheckTypedWindowEvent( g_pDisplay, g_Window, MapNotify, &ev ) )
				break;
			XSync( g_pDisplay, False );
			usleep( 2000 );
		}
	}
	else
		XRaiseWindow( g_pDisplay, g_Window );
	XSync( g_pDisplay, False );
}

// Returns an empty string on success. It compares with the previous settings in s_Current, so it
// has to run before ApplyWindowSettings replaces them.
CStdString GraphicsWindow::ChangeScreenMode( const WindowParams &p )
{
	if( !p.bWindowed )
	{
		// If the exact rate is not available, the same size at any rate will do. A requested rate
		// of 0 already meant any, so a second try is left out.
		if( !SetCrtcMode( p.iWidth, p.iHeight, p.iRate ) && ( p.iRate == 0 || !SetCrtcMode( p.iWidth, p.iHeight, 0 ) ) )
			return "Couldn't set screen mode";
		XSync( g_pDisplay, False );
		return CStdString();
	}
	// From one windowed mode to another the monitor was not changed, so there is nothing to put
	// back.
	if( !g_bAnyMode || !s_Current.bWindowed )
		RestoreCrtcMode();
	return CStdString();
}

void GraphicsWindow::Shutdown()
{
	CloseWindow();
	if( g_pDisplay == nullptr )
		return;
	// Has to come after CloseWindow but does not depend on a window, so the desktop's mode returns
	// even if the window was already gone.
	RestoreCrtcMode();
	if( g_BlankCursor != 0 )
		XFreeCursor( g_pDisplay, g_BlankCursor );
	// Cleared so that a later full-screen window creates a new cursor instead of using the freed
	// one.
	g_BlankCursor = 0;
	XSync( g_pDisplay, False );
	// The connection stays open: input drivers may still hold the display.
	s_Current = WindowParams();
	g_bAnyMode = false;
}

// Empties the event queue first and reports afterwards, so several focus or size changes within
// one call lead to at most one callback of each kind.
void GraphicsWindow::PumpMessages()
{
	if( g_pDisplay == nullptr )
		return;
	// g_Window is tested in each round because the DestroyNotify case clears it.
	while( g_Window != 0 && XPending( g_pDisplay ) )
	{
		XEvent ev;
		XNextEvent( g_pDisplay, &ev );
		// Drops events left over from a window that has since been replaced.
		if( ev.xany.window != g_Window )
			continue;
		switch( ev.type )
		{
		case ClientMessage:
			if( ev.xclient.format == 32 && Atom( ev.xclient.data.l[0] ) == g_aDeleteWindow )
			{
				if( LOG )
					LOG->Trace( "WM_DELETE_WINDOW: shutting down" );
				if( g_pQuit )
					g_pQuit();
			}
			break;
		case DestroyNotify:
			// Another program destroyed the window (xkill, a window manager's
			// kill): every later draw on it fails. The game ends as when the
			// X server goes, saving on the way out.
			if( LOG )
				LOG->Warn( "The game window was destroyed by another program." );
			// The server has already removed the window, but the colormap is a separate resource.
			// With g_Window at zero, CloseWindow will not destroy the window again.
			XFreeColormap( g_pDisplay, g_Colormap );
			g_Window = 0;
			g_Colormap = 0;
			if( g_pQuit )
				g_pQuit();
			break;
		case FocusIn:
		case FocusOut:
			// Grabs (a menu of the window manager) move no focus.
			if( ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab || ev.xfocus.detail == NotifyPointer )
				break;
			g_bHasFocus = ev.type == FocusIn;
			if( !g_bHasFocus )
			{
				// The set keeps each name once, so the log line lists the different programs that
				// took the focus, however often they did.
				g_asLostFocusNames.insert( GetForegroundProcessName() );
				CStdString sNames;
				for( const CStdString &s : g_asLostFocusNames )
					sNames += ( sNames.empty() ? "" : ", " ) + s;
				if( LOG )
					LOG->SetKeyedLine( "LOST_FOCUS", "Lost focus to: %s", sNames.c_str() );
			}
			break;
		case ConfigureNotify:
			// A mere move also sends ConfigureNotify; only a new size matters here.
			if( ev.xconfigure.width != g_iClientWidth || ev.xconfigure.height != g_iClientHeight )
			{
				g_iClientWidth = ev.xconfigure.width;
				g_iClientHeight = ev.xconfigure.height;
				g_bResolutionChanged = true;
			}
			break;
		}
	}

	// Compared after the queue is empty: a focus lost and regained within one call causes no
	// callback.
	if( g_bHasFocus != g_bLastHasFocus )
	{
		g_bLastHasFocus = g_bHasFocus;
		if( g_pFocusChanged )
			g_pFocusChanged( g_bHasFocus );
	}
	if( g_bResolutionChanged )
	{
		g_bResolutionChanged = false;
		if( g_pResolutionChanged )
			g_pResolutionChanged();
	}
	// The screen saver stays away while the game has the focus.
	if( g_bHasFocus && ++g_iPumpsSinceScreenSaverReset >= 60 )
	{
		// Counted in focused pumps, so the server gets one request per 60 calls instead of one
		// each time.
		g_iPumpsSinceScreenSaverReset = 0;
		XResetScreenSaver( g_pDisplay );
	}
}

CStdString GraphicsWindow::GetForegroundProcessName()
{
	if( g_pDisplay == nullptr )
		return "(NULL)";
	unsigned long iActive = 0;
	Window w = 0;
	// The window manager's own answer comes first. Without one that sets this property, the X
	// input focus has to do.
	if( GetCardinals( DefaultRootWindow( g_pDisplay ), "_NET_ACTIVE_WINDOW", XA_WINDOW, &iActive, 1 ) == 1 && iActive != 0 )
		w = Window( iActive );
	else
	{
		int iRevert;
		XGetInputFocus( g_pDisplay, &w, &iRevert );
	}
	// No focus, PointerRoot and the root window name no program.
	if( w == 0 || w == PointerRoot || w == DefaultRootWindow( g_pDisplay ) )
		return "(NULL)";
	return ProcessNameOfWindow( w );
}

// Gives the width of the frame on each side, or zeros when there is no window or the window
// manager has not set the property.
void GraphicsWindow::GetFrameExtents( int &iLeft, int &iRight, int &iTop, int &iBottom )
{
	iLeft = iRight = iTop = iBottom = 0;
	if( g_bTestExtents )
	{
		iLeft = g_TestExtents[0];
		iRight = g_TestExtents[1];
		iTop = g_TestExtents[2];
		iBottom = g_TestExtents[3];
		return;
	}
	unsigned long v[4];
	// The property's order is left, right, top, bottom; a partial answer is ignored as a whole.
	if( g_Window != 0 && GetCardinals( g_Window, "_NET_FRAME_EXTENTS", XA_CARDINAL, v, 4 ) == 4 )
	{
		iLeft = int( v[0] );
		iRight = int( v[1] );
		iTop = int( v[2] );
		iBottom = int( v[3] );
	}
}

bool GraphicsWindow::GetFrameRect( int &iLeft, int &iTop, int &iRight, int &iBottom )
{
	if( g_pDisplay == nullptr || g_Window == 0 )
		return false;
	XWindowAttributes attr;
	if( !XGetWindowAttributes( g_pDisplay, g_Window, &attr ) )
		return false;
	int x = 0, y = 0;
	Window child;
	// Window managers often put the window inside a frame window, and its own x and y are then
	// relative to that frame. Translating its corner gives root coordinates.
	XTranslateCoordinates( g_pDisplay, g_Window, attr.root, 0, 0, &x, &y, &child );
	int iExtL, iExtR, iExtT, iExtB;
	GetFrameExtents( iExtL, iExtR, iExtT, iExtB );
	iLeft = x - iExtL;
	iTop = y - iExtT;
	iRight = x + attr.width + iExtR;
	iBottom = y + attr.height + iExtB;
	return true;
}

// Takes the outer rectangle, frame included, and works out the client area: an outer width of 1288
// with borders of 4 leaves 1280. The result is kept at 1 or more, since X rejects zero sizes.
void GraphicsWindow::MoveFrame( int iLeft, int iTop, int iWidth, int iHeight )
{
	if( g_pDisplay == nullptr || g_Window == 0 )
		return;
	int iExtL, iExtR, iExtT, iExtB;
	GetFrameExtents( iExtL, iExtR, iExtT, iExtB );
	const int iClientWidth = std::max( 1, iWidth - iExtL - iExtR ), iClientHeight = std::max( 1, iHeight - iExtT - iExtB );
	// The fixed-size hints would keep the window manager from resizing it.
	XSizeHints *pHints = XAllocSizeHints();
	pHints->flags = PMinSize | PMaxSize | PWinGravity;
	pHints->min_width = pHints->max_width = iClientWidth;
	pHints->min_height = pHints->max_height = iClientHeight;
	pHints->win_gravity = StaticGravity;
	XSetWMNormalHints( g_pDisplay, g_Window, pHints );
	XFree( pHints );
	XMoveResizeWindow( g_pDisplay, g_Window, iLeft + iExtL, iTop + iExtT, iClientWidth, iClientHeight );
	XSync( g_pDisplay, False );
}

bool GraphicsWindow::GetPrimaryScreenSize( int &iWidth, int &iHeight )
{
	iWidth = iHeight = 0;
	if( g_pDisplay == nullptr )
		return false;
	bool bFound = false;
	if( XRRScreenResources *pRes = XRRGetScreenResourcesCurrent( g_pDisplay, DefaultRootWindow( g_pDisplay ) ) )
	{
		if( const RROutput output = FindOutput( pRes ) )
		{
			XRROutputInfo *pOutput = XRRGetOutputInfo( g_pDisplay, pRes, output );
			if( pOutput && pOutput->crtc )
				if( XRRCrtcInfo *pCrtc = XRRGetCrtcInfo( g_pDisplay, pRes, pOutput->crtc ) )
				{
					// The CRTC's size already takes rotation into account, unlike the size stored
					// in the mode.
					iWidth = int( pCrtc->width );
					iHeight = int( pCrtc->height );
					bFound = iWidth > 0 && iHeight > 0;
					XRRFreeCrtcInfo( pCrtc );
				}
			if( pOutput )
				XRRFreeOutputInfo( pOutput );
		}
		XRRFreeScreenResources( pRes );
	}
	// The fallback is the whole X screen, which may span several monitors: two of 1920 side by
	// side count as 3840.
	if( !bFound )
		return GetDesktopSize( iWidth, iHeight );
	return true;
}

bool GraphicsWindow::GetDesktopSize( int &iWidth, int &iHeight )
{
	iWidth = iHeight = 0;
	if( g_pDisplay == nullptr )
		return false;
	iWidth = DisplayWidth( g_pDisplay, DefaultScreen( g_pDisplay ) );
	iHeight = DisplayHeight( g_pDisplay, DefaultScreen( g_pDisplay ) );
	return true;
}

void GraphicsWindow::SetIcon( const std::vector<unsigned long> &vIcon )
{
	if( g_pDisplay == nullptr || g_Window == 0 )
		return;
	const Atom aIcon = GetAtom( "_NET_WM_ICON" );
	// The property holds width, height and then the pixels, so fewer than two values cannot be an
	// icon; the existing one is removed instead.
	if( vIcon.size() < 2 )
		XDeleteProperty( g_pDisplay, g_Window, aIcon );
	else
		XChangeProperty( g_pDisplay, g_Window, aIcon, XA_CARDINAL, 32, PropModeReplace,
			reinterpret_cast<const unsigned char *>( vIcon.data() ), int( vIcon.size() ) );
}

// Returns the latest recorded error and clears it, so each is handed out once; an empty string
// means there was none.
CStdString GraphicsWindow::TakeLastXError()
{
	// Errors arrive asynchronously; the sync waits until earlier requests have been answered. It
	// has to come before the lock, because RecordXError takes the same mutex and would deadlock.
	if( g_pDisplay )
		XSync( g_pDisplay, False );
	std::lock_guard<std::mutex> lock( g_ErrorLock );
	CStdString s = g_sLastXError;
	g_sLastXError = "";
	return s;
}

void GraphicsWindow::SetFocusChangedFn( FocusChangedFn pfn ) { g_pFocusChanged = pfn; }
void GraphicsWindow::SetQuitFn( EventFn pfn ) { g_pQuit = pfn; }
void GraphicsWindow::SetResolutionChangedFn( EventFn pfn ) { g_pResolutionChanged = pfn; }
void GraphicsWindow::SetProcRootForTesting( const CStdString &sRoot ) { g_sProcRoot = sRoot; }
void GraphicsWindow::SetFrameExtentsForTesting( int iLeft, int iRight, int iTop, int iBottom )
{
	// A negative left extent switches back to the window's real extents.
	g_bTestExtents = iLeft >= 0;
	g_TestExtents[0] = iLeft;
	g_TestExtents[1] = iRight;
	g_TestExtents[2] = iTop;
	g_TestExtents[3] = iBottom;
}
