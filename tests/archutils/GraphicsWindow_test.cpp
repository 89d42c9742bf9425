// Shares: x-focus: it moves the input focus of the suite's X server, which another test setting that focus would disturb.
// The game window on the X server of scripts/run-tests, driven from a second
// X connection as a window manager or another program would.
#include "../display/OpenGL/OpenGLTestSupport.h"
#include "archutils/GraphicsWindow.h"
#include "ImageCompare.h"
#include "TestSupport.h"
#include "core/RageLog.h"
#include "display/RageDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
// The callbacks leave what they saw in these globals. SetUp clears them, so one test's events
// don't count in the next.
int g_iQuits = 0;
std::vector<bool> g_vFocus;
void CountQuit() { ++g_iQuits; }
void RecordFocus( bool b ) { g_vFocus.push_back( b ); }

class GraphicsWindowTest: public OpenGLTest
{
protected:
	void SetUp() override
	{
		OpenGLTest::SetUp();
		// A failed ASSERT in the base SetUp only returns from that function, so the failure has to
		// be looked for here before going on.
		if( HasFatalFailure() )
			return;
		m_pOther = XOpenDisplay( nullptr );
		ASSERT_NE( m_pOther, nullptr );
		g_iQuits = 0;
		g_vFocus.clear();
	}
	void TearDown() override
	{
		// These hooks and test settings are static and outlive the fixture, so they are put back
		// here or the next test in the same process would run with them.
		GraphicsWindow::SetQuitFn( nullptr );
		GraphicsWindow::SetFocusChangedFn( nullptr );
		GraphicsWindow::SetFrameExtentsForTesting( -1, -1, -1, -1 );
		GraphicsWindow::SetProcRootForTesting( "/proc" );
		if( m_pOther )
			XCloseDisplay( m_pOther );
		OpenGLTest::TearDown();
	}
	// Pumps the game window's events until bDone holds, for at most 2 s.
	static bool PumpUntil( const std::function<bool()> &bDone, int iTries = 200 )
	{
		for( int i = 0; i < iTries; ++i )
		{
			// A round trip on the game's own connection brings the events the server has already
			// sent into its queue, so the pump below finds them. With the default 200 tries of 10
			// ms the wait is about 2 s; a caller passing 20 waits about 0.2 s.
			XSync( GraphicsWindow::GetDisplay(), False );
			GraphicsWindow::PumpMessages();
			if( bDone() )
				return true;
			std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
		}
		return false;
	}
	void GeometryOf( Window w, int &x, int &y, int &iWidth, int &iHeight )
	{
		XWindowAttributes attr;
		ASSERT_TRUE( XGetWindowAttributes( m_pOther, w, &attr ) );
		Window child;
		// The x and y in the attributes are relative to the parent, which may be a window
		// manager's frame. Translating the window's corner to the root gives its place on the
		// screen.
		XTranslateCoordinates( m_pOther, w, attr.root, 0, 0, &x, &y, &child );
		iWidth = attr.width;
		iHeight = attr.height;
	}
	Window GameWindow() const { return Window( GraphicsWindow::GetWindow() ); }

	Display *m_pOther = nullptr;
};
}

TEST_F( GraphicsWindowTest, DeleteWindowAsksToQuit )
{
	Start( Mode( 320, 240 ) );
	GraphicsWindow::SetQuitFn( CountQuit );
	XEvent ev = {};
	ev.xclient.type = ClientMessage;
	ev.xclient.window = GameWindow();
	ev.xclient.message_type = XInternAtom( m_pOther, "WM_PROTOCOLS", False );
	ev.xclient.format = 32;
	ev.xclient.data.l[0] = long( XInternAtom( m_pOther, "WM_DELETE_WINDOW", False ) );
	ev.xclient.data.l[1] = CurrentTime;
	XSendEvent( m_pOther, GameWindow(), False, NoEventMask, &ev );
	XSync( m_pOther, False );
	EXPECT_TRUE( PumpUntil( [] { return g_iQuits > 0; } ) );
	// The wait ends at the first call; this checks that the one message did not ask twice.
	EXPECT_EQ( g_iQuits, 1 );
}

TEST_F( GraphicsWindowTest, FocusChangesReachTheSeamAndNameTheNewOwnerOnce )
{
	Start( Mode( 320, 240 ) );
	GraphicsWindow::SetFocusChangedFn( RecordFocus );
	// Another program's window, owned by a process of the fixture /proc.
	TestDir proc;
	// The name the log should show: the window's _NET_WM_PID of 4242 leads to this file under the
	// fixture root.
	proc.WriteFile( "4242/comm", "rival\n" );
	GraphicsWindow::SetProcRootForTesting( proc.HostPath() );
	const Window other = XCreateSimpleWindow( m_pOther, DefaultRootWindow( m_pOther ), 400, 0, 50, 50, 0, 0, 0 );
	// Xlib takes format 32 property data as an array of longs, even where a long has 64 bits, so a
	// 32-bit variable would be read past its end.
	const unsigned long iPid = 4242;
	XChangeProperty( m_pOther, other, XInternAtom( m_pOther, "_NET_WM_PID", False ), XA_CARDINAL, 32, PropModeReplace,
		reinterpret_cast<const unsigned char *>( &iPid ), 1 );
	XMapWindow( m_pOther, other );
	XSync( m_pOther, False );

	// The window may hold the focus from the start, which is no change.
	XSetInputFocus( m_pOther, GameWindow(), RevertToParent, CurrentTime );
	XSync( m_pOther, False );
	// The result is not checked, because a window that already had the focus reports nothing.
	// Clearing the record afterwards makes both cases start from a focused window with no history.
	PumpUntil( [] { return !g_vFocus.empty() && g_vFocus.back(); }, 20 );
	g_vFocus.clear();

	LogCapture log;
	// The same window takes the focus twice. Each wait looks at the newest entry, so the four
	// changes are recorded one at a time, and the second loss must not add the name to the log
	// line again.
	for( int i = 0; i < 2; ++i )
	{
		XSetInputFocus( m_pOther, other, RevertToParent, CurrentTime );
		XSync( m_pOther, False );
		EXPECT_TRUE( PumpUntil( [] { return !g_vFocus.empty() && !g_vFocus.back(); } ) );
		XSetInputFocus( m_pOther, GameWindow(), RevertToParent, CurrentTime );
		XSync( m_pOther, False );
		EXPECT_TRUE( PumpUntil( [] { return !g_vFocus.empty() && g_vFocus.back(); } ) );
	}
	EXPECT_EQ( g_vFocus, std::vector<bool>( { false, true, false, true } ) );
	std::string sLostFocus;
	for( int i = 0; i < RageLog::GetNumKeyedLines(); ++i )
		if( std::string( RageLog::GetKeyedLine( i ) ).find( "Lost focus to:" ) != std::string::npos )
			sLostFocus = RageLog::GetKeyedLine( i );
	EXPECT_NE( sLostFocus.find( "Lost focus to: rival" ), std::string::npos ) << sLostFocus;
	EXPECT_EQ( sLostFocus.find( "rival, rival" ), std::string::npos ) << sLostFocus;
	XDestroyWindow( m_pOther, other );
}

TEST_F( GraphicsWindowTest, ZoomAndWidthKeepTheCentreWithFrameExtents )
{
	m_Prefs.m_iDisplayWidth.Set( 640 );
	m_Prefs.m_iDisplayHeight.Set( 480 );
	Start( Mode( 640, 480 ) );
	GraphicsWindow::SetFrameExtentsForTesting( 8, 8, 31, 8 );
	// The width includes the frame: 640 + 8 + 8 = 656.
	ASSERT_EQ( DISPLAY->GetWindowWidth(), 656 );
	const float fX = DISPLAY->GetWindowX(), fY = DISPLAY->GetWindowY();

	DISPLAY->SetWindowZoomX( 2 );
	XSync( m_pOther, False );
	// Zoom scales the framed width, 656 * 2 = 1312, while the reported position stays put because
	// it is the window's centre.
	EXPECT_EQ( DISPLAY->GetWindowWidth(), 1312 );
	EXPECT_FLOAT_EQ( DISPLAY->GetWindowX(), fX );
	EXPECT_FLOAT_EQ( DISPLAY->GetWindowY(), fY );
	int x, y, w, h;
	GeometryOf( GameWindow(), x, y, w, h );
	EXPECT_EQ( w, 1312 - 16 ); // the client area, inside the frame
	EXPECT_EQ( h, 480 );

	DISPLAY->SetWindowZoomX( 1 );
	DISPLAY->SetWindowWidth( 1280 );
	// 1280 is twice the 640 display width, so the framed 656 doubles to 1312, the same size that
	// zoom 2 gave.
	EXPECT_EQ( DISPLAY->GetWindowWidth(), 1312 );
	EXPECT_FLOAT_EQ( DISPLAY->GetWindowX(), fX );
}

TEST_F( GraphicsWindowTest, CenterWindowOnlyWhenPositionChangesAreAllowed )
{
	Start( Mode( 320, 240 ) );
	// Moves the window off the centre first, so that centring it would show. The place is read
	// back and not assumed, as a window manager may adjust it.
	XMoveWindow( m_pOther, GameWindow(), 10, 20 );
	XSync( m_pOther, False );
	int x0, y0, w, h;
	GeometryOf( GameWindow(), x0, y0, w, h );

	m_Prefs.m_bAllowWindowPositionChange.Set( false );
	DISPLAY->CenterWindow( 0, 0 );
	// The move is requested on the game's connection but read on the other one. Without this sync
	// the server could answer the query before it has seen the move.
	XSync( GraphicsWindow::GetDisplay(), False );
	int x, y;
	GeometryOf( GameWindow(), x, y, w, h );
	EXPECT_EQ( x, x0 );
	EXPECT_EQ( y, y0 );

	m_Prefs.m_bAllowWindowPositionChange.Set( true );
	DISPLAY->CenterWindow( 0, 0 );
	XSync( GraphicsWindow::GetDisplay(), False );
	GeometryOf( GameWindow(), x, y, w, h );
	const Screen *pScreen = DefaultScreenOfDisplay( m_pOther );
	EXPECT_EQ( x + w / 2, WidthOfScreen( pScreen ) / 2 );
	EXPECT_EQ( y + h / 2, HeightOfScreen( pScreen ) / 2 );
}

TEST_F( GraphicsWindowTest, IconIsRoundedToEightColumnsWithOneBitAlpha )
{
	// 20x20: the left half alpha 127, the right half alpha 128.
	TestDir dir;
	// Colours here are RGBA, while the icon property read back below is ARGB: 0x0000FF80 goes in
	// as blue with alpha 128 and comes out as 0xFF0000FF.
	ImageCompare::Image icon( 20, 20, 0xFF0000FF );
	icon.Fill( 0, 0, 10, 20, 0x00FF007F );
	icon.Fill( 10, 0, 20, 20, 0x0000FF80 );
	ASSERT_EQ( ImageCompare::SavePNG( dir.HostPath( "icon.png" ), icon ), "" );
	VideoModeParams p = Mode( 320, 240 );
	p.sIconFile = dir.VPath( "icon.png" );
	Start( p );

	Atom type;
	int iFormat;
	unsigned long iItems, iAfter;
	unsigned char *pData = nullptr;
	ASSERT_EQ( XGetWindowProperty( m_pOther, GameWindow(), XInternAtom( m_pOther, "_NET_WM_ICON", False ), 0, 1 << 20, False,
		XA_CARDINAL, &type, &iFormat, &iItems, &iAfter, &pData ), Success );
	ASSERT_NE( pData, nullptr );
	const unsigned long *v = reinterpret_cast<const unsigned long *>( pData );
	// The property holds width, height, then the pixels row by row. The 20 columns round up to 24,
	// so there are 2 + 24 * 20 = 482 items.
	ASSERT_EQ( iItems, 2u + 24 * 20 );
	EXPECT_EQ( v[0], 24u );
	EXPECT_EQ( v[1], 20u );
	// Each 32-bit item comes back in a long, so the cast keeps just the pixel. At( 15, 19 ) is
	// item 2 + 19 * 24 + 15 = 473.
	auto At = [&]( int x, int y ) { return uint32_t( v[2 + y * 24 + x] ); };
	EXPECT_EQ( At( 0, 0 ) >> 24, 0u );      // alpha 127: transparent
	EXPECT_EQ( At( 15, 19 ), 0xFF0000FFu ); // alpha 128: opaque blue
	// Columns 20 to 23 were added by the rounding and have to be transparent.
	for( int x = 20; x < 24; ++x )
		EXPECT_EQ( At( x, 5 ) >> 24, 0u ) << x;
	XFree( pData );
}
