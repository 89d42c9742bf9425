#include "core/global.h"
#include "arch/InputHandler/X11Keyboard.h"
#include "archutils/X11Setup.h"
#include "input/InputFilter.h"
#include "input/InputHandler.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>

namespace
{
class KeyboardDriver: public InputHandler
{
public:
	void GetDevicesAndDescriptions( std::vector<InputDevice> &, std::vector<CStdString> & ) override {}
};
}

TEST( X11Keyboard, KeysMapByTheirPlaceOnTheKeyboard )
{
	EXPECT_EQ( X11Keyboard::KeyNameToKeyCode( "AC01" ), 'a' );
	EXPECT_EQ( X11Keyboard::KeyNameToKeyCode( "KPEN" ), KB_KP_ENTER );
	EXPECT_EQ( X11Keyboard::KeyNameToKeyCode( "COMP" ), KB_MENU );
	EXPECT_EQ( X11Keyboard::KeyNameToKeyCode( "LSGT" ), '\\' );
	EXPECT_EQ( X11Keyboard::KeyNameToKeyCode( "I120" ), '?' );
}

// Events another client sends are not the player's; a window that went away
// is logged, never the end of the program.
TEST( X11Keyboard, MadeUpEventsAreIgnoredAndXErrorsAreLogged )
{
	PrivateXServer x;
	ASSERT_TRUE( x.IsRunning() );
	LogCapture log;
	ScopedInputFilter input;
	X11Setup::Init();
	Display *pDisplay = XOpenDisplay( x.Name().c_str() );
	ASSERT_NE( pDisplay, nullptr );
	const Window w = XCreateSimpleWindow( pDisplay, DefaultRootWindow( pDisplay ), 0, 0, 100, 100, 0, 0, 0 );
	XMapWindow( pDisplay, w );
	XSync( pDisplay, False );
	XSetInputFocus( pDisplay, w, RevertToParent, CurrentTime );
	XSync( pDisplay, False );

	KeyboardDriver driver;
	X11Keyboard keyboard;
	GameWindowHandle handle;
	handle.m_pDisplay = pDisplay;
	handle.m_iWindow = w;
	ASSERT_TRUE( keyboard.Open( handle ) );
	EXPECT_GE( keyboard.GetFD(), 0 );

	XEvent ev {};
	ev.xkey.type = KeyPress;
	ev.xkey.display = pDisplay;
	ev.xkey.window = w;
	ev.xkey.root = DefaultRootWindow( pDisplay );
	ev.xkey.keycode = 38;
	ev.xkey.same_screen = True;
	XSendEvent( pDisplay, w, True, KeyPressMask, &ev );
	XSync( pDisplay, False );
	usleep( 100000 );
	keyboard.Read( driver );
	std::vector<InputEvent> v;
	INPUTFILTER->GetInputEvents( v );
	EXPECT_TRUE( v.empty() );

	XDestroyWindow( pDisplay, w );
	XSync( pDisplay, False );
	keyboard.Close();
	// Listening on a window that is gone: an X error, logged.
	ASSERT_TRUE( keyboard.Open( handle ) );
	// The error comes back from the X server, which a loaded machine may
	// keep waiting: read until it is there, up to ten seconds.
	for( int i = 0; i < 1000 && !log.Has( "X error: BadWindow" ); ++i )
	{
		usleep( 10000 );
		keyboard.Read( driver );
	}
	EXPECT_TRUE( log.Has( "X error: BadWindow" ) ) << log.Text();
	keyboard.Close();
	XCloseDisplay( pDisplay );
}
