// The loading-window drivers and their factory, on the X server of
// scripts/run-tests.
#include "core/global.h"
#include "arch/LoadingWindow/LoadingWindow_X11.h"
#include "arch/LoadingWindow/LoadingWindow_Null.h"
#include "TestSupport.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Save_BMP.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"

#include "core/RageTimer.h"
#include "core/RageUtil.h"

#include <gtest/gtest.h>
#include <unistd.h>
// After the test framework, which has names of its own the X macros take.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <cstdlib>
#include <memory>

namespace
{
// The clock the repaints are timed by.
int64_t g_iClockUS = 1000000;
int64_t TestClock() { return g_iClockUS; }
struct ScopedTestClock
{
	ScopedTestClock() { RageTimer::SetNowFn( &TestClock ); }
	~ScopedTestClock() { RageTimer::SetNowFn( nullptr ); }
};
}

TEST( LoadingWindowTest, X11RedrawsOnlyTheChangedLines )
{
	ASSERT_NE( getenv( "DISPLAY" ), nullptr ) << "the X tests need an X display: run them with scripts/run-tests";
	ScopedTestClock clock;
	LoadingWindow_X11 window;
	ASSERT_EQ( window.Init(), "" );
	const auto PaintLater = [&] { g_iClockUS += 50000; window.Paint(); };
	window.SetText( "a\nb\nc" );
	PaintLater();
	const int iDrawn = window.GetLinesDrawn();
	window.SetText( "a\nb\nd" );
	PaintLater();
	EXPECT_EQ( window.GetLinesDrawn(), iDrawn + 1 );
	EXPECT_EQ( window.GetLine( 2 ), "d" );

	// One line blanks the other two.
	window.SetText( "only" );
	PaintLater();
	EXPECT_EQ( window.GetLinesDrawn(), iDrawn + 1 + 3 );
	EXPECT_EQ( window.GetLine( 1 ), "" );
	EXPECT_EQ( window.GetLine( 2 ), "" );
}

// A loader shows a text per song: the window paints at most every 0.05 s,
// and centres on the size its configure events give, asking the server
// nothing.
TEST( LoadingWindowTest, X11PaintsAtMostEveryTwentiethOfASecondAtItsOwnSize )
{
	ASSERT_NE( getenv( "DISPLAY" ), nullptr ) << "the X tests need an X display: run them with scripts/run-tests";
	ScopedTestClock clock;
	{
		LoadingWindow_X11 window;
		ASSERT_EQ( window.Init(), "" );
		const int iDrawn = window.GetLinesDrawn();
		for( int i = 0; i < 1000; ++i )
		{
			g_iClockUS += 10;
			window.SetText( ssprintf( "Loading songs...\nGroup\nSong %d", i ) );
			window.Paint();
		}
		EXPECT_EQ( window.GetLinesDrawn(), iDrawn );
		g_iClockUS += 50000;
		window.Paint();
		// The latest text, once.
		EXPECT_EQ( window.GetLinesDrawn(), iDrawn + 3 );
		EXPECT_EQ( window.GetLine( 2 ), "Song 999" );

		Display *d = XOpenDisplay( nullptr );
		ASSERT_NE( d, nullptr );
		XResizeWindow( d, window.GetWindowId(), unsigned( window.GetWidth() + 100 ), 100 );
		XSync( d, False );
		const int iWanted = window.GetWidth() + 100;
		// The event reaches the window's own connection in its time.
		for( int i = 0; i < 100 && window.GetWidth() != iWanted; ++i )
		{
			g_iClockUS += 50000;
			usleep( 10000 );
			window.Paint();
		}
		EXPECT_EQ( window.GetWidth(), iWanted );
		XCloseDisplay( d );
	}
}

// A bitmap splash stands in for a missing PNG one; the icon follows the game
// window's rules (whole bytes of mask columns, each pixel opaque or not).
TEST( LoadingWindowTest, X11SplashMayBeABitmapAndTheIconIsRoundedToEightColumns )
{
	ASSERT_NE( getenv( "DISPLAY" ), nullptr ) << "the X tests need an X display: run them with scripts/run-tests";
	ScopedFileManager files;
	TestDir dir;
	{
		std::unique_ptr<RageSurface> pSplash( CreateSurface( 600, 40, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0 ) );
		memset( pSplash->pixels, 0x80, size_t( pSplash->pitch ) * pSplash->h );
		RageFile f;
		ASSERT_TRUE( f.Open( dir.VPath( "Data/splash.bmp" ), RageFile::WRITE ) );
		ASSERT_TRUE( SaveBMP( pSplash.get(), f ) );
	}
	FILEMAN->Mount( "dir", dir.HostPath(), "/" );
	LoadingWindow_X11 window;
	ASSERT_EQ( window.Init(), "" );
	EXPECT_EQ( window.GetWidth(), 600 );

	// 20x20: the left half alpha 127, the right half alpha 128.
	std::unique_ptr<RageSurface> pIcon( CreateSurface( 20, 20, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF ) );
	for( int y = 0; y < 20; ++y )
		for( int x = 0; x < 20; ++x )
			reinterpret_cast<uint32_t *>( pIcon->pixels + y * pIcon->pitch )[x] = x < 10 ? 0x00FF007F : 0x0000FF80;
	window.SetIcon( pIcon.get() );
	Display *d = XOpenDisplay( nullptr );
	ASSERT_NE( d, nullptr );
	Atom type;
	int iFormat;
	unsigned long iItems, iAfter;
	unsigned char *pData = nullptr;
	ASSERT_EQ( XGetWindowProperty( d, window.GetWindowId(), XInternAtom( d, "_NET_WM_ICON", False ), 0, 1 << 20, False,
		XA_CARDINAL, &type, &iFormat, &iItems, &iAfter, &pData ), Success );
	ASSERT_NE( pData, nullptr );
	const unsigned long *v = reinterpret_cast<const unsigned long *>( pData );
	ASSERT_EQ( iItems, 2u + 24 * 20 );
	EXPECT_EQ( v[0], 24u );
	EXPECT_EQ( uint32_t( v[2] ), 0u );              // alpha 127: transparent
	EXPECT_EQ( uint32_t( v[2 + 15] ), 0xFF0000FFu ); // alpha 128: opaque blue
	EXPECT_EQ( uint32_t( v[2 + 22] ), 0u );          // a column added to fill the byte
	XFree( pData );
	XCloseDisplay( d );
}

TEST( LoadingWindowTest, FactoryFallsBackToNullWithoutX )
{
	LogCapture log;
	const char *szOld = getenv( "DISPLAY" );
	const std::string sOld = szOld ? szOld : "";
	unsetenv( "DISPLAY" );
	std::unique_ptr<LoadingWindow> p( LoadingWindow::Create() );
	if( szOld )
		setenv( "DISPLAY", sOld.c_str(), 1 );
	ASSERT_NE( p, nullptr );
	EXPECT_NE( dynamic_cast<LoadingWindow_Null *>( p.get() ), nullptr );
	EXPECT_TRUE( log.Has( "Couldn't load driver x11: " ) );
	EXPECT_TRUE( log.Has( "Loading window: null" ) );
	p->SetText( "accepted" );
	p->Paint();
}

TEST( LoadingWindowTest, FactoryTakesX11WhenThereIsADisplay )
{
	ASSERT_NE( getenv( "DISPLAY" ), nullptr ) << "the X tests need an X display: run them with scripts/run-tests";
	std::unique_ptr<LoadingWindow> p( LoadingWindow::Create() );
	EXPECT_NE( dynamic_cast<LoadingWindow_X11 *>( p.get() ), nullptr );
}
