// The loading-window drivers and their factory, on the X server of
// scripts/run-tests.
#include "core/global.h"
#include "arch/LoadingWindow/LoadingWindow_X11.h"
#include "arch/LoadingWindow/LoadingWindow_Null.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

TEST( LoadingWindowTest, X11RedrawsOnlyTheChangedLines )
{
	ASSERT_NE( getenv( "DISPLAY" ), nullptr ) << "the X tests need an X display: run them with scripts/run-tests";
	LoadingWindow_X11 window;
	ASSERT_EQ( window.Init(), "" );
	window.SetText( "a\nb\nc" );
	window.Paint();
	const int iDrawn = window.GetLinesDrawn();
	window.SetText( "a\nb\nd" );
	window.Paint();
	EXPECT_EQ( window.GetLinesDrawn(), iDrawn + 1 );
	EXPECT_EQ( window.GetLine( 2 ), "d" );

	// One line blanks the other two.
	window.SetText( "only" );
	window.Paint();
	EXPECT_EQ( window.GetLinesDrawn(), iDrawn + 1 + 3 );
	EXPECT_EQ( window.GetLine( 1 ), "" );
	EXPECT_EQ( window.GetLine( 2 ), "" );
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
