// ThreadSanitizer: DInputTest
#include "core/global.h"
#include "arch/InputHandler/InputHandler_DInput.h"
#include "archutils/EvdevDevice_Pipe.h"
#include "archutils/GameWindowHandle.h"
#include "archutils/X11Setup.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "input/InputFilter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace
{
// What the enumerator hands to the driver. TestDevices() takes no arguments, so the list is a
// global, and a test has to fill it before Start().
EvdevDeviceList g_Devices;
EvdevDeviceList TestDevices() { return g_Devices; }
GameWindowHandle g_Window;
bool TestWindow( GameWindowHandle &out ) { out = g_Window; return true; }

// Both axes run from -100 to 100, so a value of 60 is a level of 0.6. The buttons take consecutive
// codes from BTN_JOYSTICK on.
std::shared_ptr<EvdevDevice_Pipe> MakePad( const CStdString &sName = "Test Pad", int iButtons = 12 )
{
	auto p = std::make_shared<EvdevDevice_Pipe>( sName, 0x0b43, 0x0003 );
	p->AddAbs( ABS_X, -100, 100 );
	p->AddAbs( ABS_Y, -100, 100 );
	p->AddAbs( ABS_HAT0X, -1, 1 );
	p->AddAbs( ABS_HAT0Y, -1, 1 );
	for( int i = 0; i < iButtons; ++i )
		p->AddKey( BTN_JOYSTICK + i );
	return p;
}

// The current monotonic time moved by fOffset seconds; negative is the past. The sum is made in
// whole microseconds and split afterwards, which keeps tv_usec between 0 and 999999.
timeval MonotonicNow( double fOffset = 0 )
{
	timespec ts;
	clock_gettime( CLOCK_MONOTONIC, &ts );
	const int64_t iUS = int64_t( ts.tv_sec ) * 1000000 + ts.tv_nsec / 1000 + int64_t( fOffset * 1e6 );
	return timeval { time_t( iUS / 1000000 ), suseconds_t( iUS % 1000000 ) };
}

class DInputTest: public ::testing::Test
{
protected:
	void SetUp() override
	{
		SetEvdevEnumerator( TestDevices );
	}
	void TearDown() override
	{
		// The driver goes first, while the devices and the input filter it uses are still there.
		m_pDriver.reset();
		SetEvdevEnumerator( nullptr );
		g_Devices.clear();
	}
	// Kept out of SetUp() so that a test can set its devices, preferences and window before the
	// driver's constructor runs.
	void Start() { m_pDriver.reset( new InputHandler_DInput ); }
	// Lets the driver read its devices, then takes the events out of the filter, so the result
	// holds what came in since the last call.
	std::vector<InputEvent> Poll()
	{
		m_pDriver->Update( 0 );
		std::vector<InputEvent> v;
		INPUTFILTER->GetInputEvents( v );
		return v;
	}
	static bool Pressed( InputDevice d, DeviceButton b ) { return INPUTFILTER->IsBeingPressed( DeviceInput( d, b ) ); }

	LogCapture m_Log;
	ScopedInputFilter m_Input;
	std::unique_ptr<InputHandler_DInput> m_pDriver;
};
}

TEST_F( DInputTest, AxesHatsAndButtonsBecomeJoystickButtons )
{
	auto pPad = MakePad( "Test Pad", 30 );
	g_Devices = { pPad };
	Start();
	EXPECT_TRUE( pPad->WasAskedForMonotonicClock() );

	std::vector<InputDevice> aDevices;
	std::vector<CStdString> asDescriptions;
	m_pDriver->GetDevicesAndDescriptions( aDevices, asDescriptions );
	EXPECT_EQ( aDevices, std::vector<InputDevice>{ DEVICE_JOY1 } );
	EXPECT_EQ( asDescriptions, std::vector<CStdString>{ "Test Pad (0b43:0003)" } );

	// 60 of 100 is 0.6, past the half-way mark, and only the positive side of the axis is pressed.
	pPad->Write( EV_ABS, ABS_X, 60 );
	pPad->Write( EV_SYN, SYN_REPORT, 0 );
	std::vector<InputEvent> v = Poll();
	ASSERT_EQ( v.size(), 1u );
	EXPECT_EQ( v[0].m_Type, IET_FIRST_PRESS );
	EXPECT_EQ( v[0].m_DeviceInput.ToString(), "Joy1_Right" );
	EXPECT_FLOAT_EQ( v[0].m_DeviceInput.level, 0.6f );
	EXPECT_FALSE( Pressed( DEVICE_JOY1, JOY_LEFT ) );

	pPad->Write( EV_ABS, ABS_X, -50 ); // not beyond the half-way mark
	pPad->Write( EV_ABS, ABS_HAT0X, 1 );
	// Up is the negative direction of the vertical hat axis.
	pPad->Write( EV_ABS, ABS_HAT0Y, -1 );
	pPad->Write( EV_KEY, BTN_JOYSTICK + 23, 1 ); // button 24
	pPad->Write( EV_KEY, BTN_JOYSTICK + 24, 1 ); // the 25th is not used
	Poll();
	EXPECT_FALSE( Pressed( DEVICE_JOY1, JOY_LEFT ) );
	EXPECT_FALSE( Pressed( DEVICE_JOY1, JOY_RIGHT ) );
	EXPECT_TRUE( Pressed( DEVICE_JOY1, JOY_HAT_UP ) );
	EXPECT_TRUE( Pressed( DEVICE_JOY1, JOY_HAT_RIGHT ) );
	EXPECT_FALSE( Pressed( DEVICE_JOY1, JOY_HAT_DOWN ) );
	EXPECT_FALSE( Pressed( DEVICE_JOY1, JOY_HAT_LEFT ) );
	EXPECT_TRUE( Pressed( DEVICE_JOY1, JOY_1 + 23 ) );
	EXPECT_FALSE( Pressed( DEVICE_JOY1, JOY_1 + 24 ) );
}

TEST_F( DInputTest, AtMostSixteenPadsAndNoEmptyAxes )
{
	// One pad more than there are slots.
	for( int i = 0; i < 17; ++i )
		g_Devices.push_back( MakePad( ssprintf( "Pad %d", i + 1 ) ) );
	auto pMouse = std::make_shared<EvdevDevice_Pipe>( "Mouse", 1, 2 );
	pMouse->AddKey( BTN_LEFT );
	// The mouse comes first in the list but must not use up a slot: Pad 1 is still expected at the
	// front.
	g_Devices.insert( g_Devices.begin(), pMouse );
	// Index 1 is Pad 1, now that the mouse sits at 0.
	auto pOdd = std::static_pointer_cast<EvdevDevice_Pipe>( g_Devices[1] );
	pOdd->AddAbs( ABS_RX, 5, 5 ); // an empty range
	Start();

	std::vector<InputDevice> aDevices;
	std::vector<CStdString> asDescriptions;
	m_pDriver->GetDevicesAndDescriptions( aDevices, asDescriptions );
	ASSERT_EQ( aDevices.size(), 16u );
	EXPECT_EQ( aDevices.back(), DEVICE_JOY16 );
	EXPECT_EQ( asDescriptions.front(), "Pad 1 (0b43:0003)" );
	// The pad has three plain axes, but the one running from 5 to 5 has no width to scale by and
	// isn't counted.
	EXPECT_TRUE( m_Log.Has( "'Pad 1 (0b43:0003)' axes: 2, hats: 1, buttons: 12" ) );

	auto p17 = std::static_pointer_cast<EvdevDevice_Pipe>( g_Devices.back() );
	// The 17th pad has no slot, so its press must not appear under some other pad's name.
	p17->Write( EV_KEY, BTN_JOYSTICK, 1 );
	pOdd->Write( EV_ABS, ABS_RX, 5 );
	EXPECT_TRUE( Poll().empty() );
}

TEST_F( DInputTest, EachEventCarriesItsRecordsTime )
{
	auto pPad = MakePad();
	auto pRealtime = MakePad( "Old Pad" );
	// This pad's records stay on the realtime clock, and the driver has to convert them.
	pRealtime->SetClockRefused( true );
	g_Devices = { pPad, pRealtime };
	Start();

	// All the times lie apart from the moment of the read, so an event stamped with the time of
	// Update() would show.
	const timeval t1 = MonotonicNow( -0.2 ), t2 = MonotonicNow( -0.1 ), tFuture = MonotonicNow( 5 );
	pPad->Write( EV_KEY, BTN_JOYSTICK, 1, &t1 );
	pPad->Write( EV_KEY, BTN_JOYSTICK, 0, &t2 );
	pPad->Write( EV_KEY, BTN_JOYSTICK + 1, 1, &tFuture );
	// A device on realtime: its records are moved onto the monotonic clock.
	timespec rt;
	clock_gettime( CLOCK_REALTIME, &rt );
	const timeval tReal { rt.tv_sec, suseconds_t( rt.tv_nsec / 1000 ) };
	// Taken right after the realtime reading, so both name nearly the same moment. The 2000
	// microseconds allowed below cover the gap and the conversion.
	const timeval tMono = MonotonicNow();
	pRealtime->Write( EV_KEY, BTN_JOYSTICK, 1, &tReal );
	const RageTimer before;
	std::vector<InputEvent> v = Poll();
	// The events come pad by pad: three from the first, then one from the second.
	ASSERT_EQ( v.size(), 4u );
	EXPECT_EQ( v[0].m_DeviceInput.ts.GetMonotonicMicroseconds(), int64_t( t1.tv_sec ) * 1000000 + t1.tv_usec );
	EXPECT_EQ( v[1].m_DeviceInput.ts.GetMonotonicMicroseconds(), int64_t( t2.tv_sec ) * 1000000 + t2.tv_usec );
	// From the future: the time of the read instead.
	EXPECT_LE( std::abs( v[2].m_DeviceInput.ts - before ), 0.05f );
	EXPECT_EQ( v[3].m_DeviceInput.device, DEVICE_JOY2 );
	EXPECT_NEAR( double( v[3].m_DeviceInput.ts.GetMonotonicMicroseconds() - ( int64_t( tMono.tv_sec ) * 1000000 + tMono.tv_usec ) ), 0.0, 2000.0 );
}

TEST_F( DInputTest, AnUnpluggedPadLeavesNothingHeld )
{
	auto pPad = MakePad();
	g_Devices = { pPad };
	Start();
	pPad->Write( EV_KEY, BTN_JOYSTICK + 2, 1 );
	pPad->Write( EV_ABS, ABS_Y, 100 );
	Poll();
	ASSERT_TRUE( Pressed( DEVICE_JOY1, JOY_1 + 2 ) );
	ASSERT_TRUE( Pressed( DEVICE_JOY1, JOY_DOWN ) );
	pPad->Unplug();
	std::vector<InputEvent> v = Poll();
	// One release for the button and one for the axis.
	EXPECT_EQ( v.size(), 2u );
	EXPECT_FALSE( Pressed( DEVICE_JOY1, JOY_1 + 2 ) );
	EXPECT_FALSE( Pressed( DEVICE_JOY1, JOY_DOWN ) );
	std::vector<InputDevice> aDevices;
	std::vector<CStdString> asDescriptions;
	m_pDriver->GetDevicesAndDescriptions( aDevices, asDescriptions );
	EXPECT_TRUE( aDevices.empty() );
	// The releases are sent once and not repeated by later updates.
	EXPECT_TRUE( Poll().empty() );
}

TEST_F( DInputTest, AfterDroppedRecordsTheDevicesStateWins )
{
	auto pPad = MakePad();
	g_Devices = { pPad };
	Start();
	pPad->Write( EV_KEY, BTN_JOYSTICK, 1 );
	pPad->Write( EV_KEY, BTN_JOYSTICK + 1, 1 );
	Poll();
	// The kernel lost records: what follows up to the report is incomplete.
	pPad->SetKeyDown( BTN_JOYSTICK, true );
	// This and the key above set the state the driver finds when it asks the device: button 1
	// down, button 2 up, X fully right.
	pPad->SetAbsValue( ABS_X, 100 );
	pPad->Write( EV_SYN, SYN_DROPPED, 0 );
	// The two records up to SYN_REPORT contradict that state. If they were applied, button 1 would
	// be released and button 6 pressed.
	pPad->Write( EV_KEY, BTN_JOYSTICK, 0 );
	pPad->Write( EV_KEY, BTN_JOYSTICK + 5, 1 );
	pPad->Write( EV_SYN, SYN_REPORT, 0 );
	Poll();
	EXPECT_TRUE( Pressed( DEVICE_JOY1, JOY_1 ) );
	EXPECT_FALSE( Pressed( DEVICE_JOY1, JOY_1 + 1 ) ); // released while records were lost
	EXPECT_FALSE( Pressed( DEVICE_JOY1, JOY_1 + 5 ) );
	EXPECT_TRUE( Pressed( DEVICE_JOY1, JOY_RIGHT ) );
	// Then records count again.
	pPad->Write( EV_KEY, BTN_JOYSTICK, 0 );
	Poll();
	EXPECT_FALSE( Pressed( DEVICE_JOY1, JOY_1 ) );
}

TEST_F( DInputTest, PadRecordsAreDroppedWhileAnotherWindowIsInFront )
{
	// A server of the test's own, so no window manager or desktop decides about the focus.
	PrivateXServer x;
	ASSERT_TRUE( x.IsRunning() );
	X11Setup::Init();
	Display *pDisplay = XOpenDisplay( x.Name().c_str() );
	ASSERT_NE( pDisplay, nullptr );
	const Window game = XCreateSimpleWindow( pDisplay, DefaultRootWindow( pDisplay ), 0, 0, 100, 100, 0, 0, 0 );
	const Window other = XCreateSimpleWindow( pDisplay, DefaultRootWindow( pDisplay ), 200, 0, 100, 100, 0, 0, 0 );
	XMapWindow( pDisplay, game );
	XMapWindow( pDisplay, other );
	XSync( pDisplay, False );
	// Moves the focus and lets the driver notice it before the test writes its next pad record.
	auto Focus = [&]( Window w ) {
		XSetInputFocus( pDisplay, w, RevertToParent, CurrentTime );
		XSync( pDisplay, False );
		usleep( 100000 ); // the keyboard's own connection gets the focus event
		Poll();
	};
	// Not done through Focus(), because that polls a driver which doesn't exist yet.
	XSetInputFocus( pDisplay, game, RevertToParent, CurrentTime );
	XSync( pDisplay, False );
	g_Window.m_pDisplay = pDisplay;
	g_Window.m_iWindow = game;
	SetGetGameWindowFn( TestWindow );
	auto pPad = MakePad();
	g_Devices = { pPad };
	Start();

	pPad->Write( EV_KEY, BTN_JOYSTICK, 1 );
	Poll();
	EXPECT_TRUE( Pressed( DEVICE_JOY1, JOY_1 ) );
	pPad->Write( EV_KEY, BTN_JOYSTICK, 0 );
	Poll();
	EXPECT_FALSE( Pressed( DEVICE_JOY1, JOY_1 ) );

	// The record written next must be read and thrown away, not kept for later: button 2 is still
	// up after the focus comes back.
	Focus( other );
	pPad->Write( EV_KEY, BTN_JOYSTICK + 1, 1 );
	Poll();
	EXPECT_FALSE( Pressed( DEVICE_JOY1, JOY_1 + 1 ) );

	Focus( game );
	pPad->Write( EV_KEY, BTN_JOYSTICK + 2, 1 );
	Poll();
	EXPECT_TRUE( Pressed( DEVICE_JOY1, JOY_1 + 2 ) );
	EXPECT_FALSE( Pressed( DEVICE_JOY1, JOY_1 + 1 ) );

	// The driver goes before the window hook is cleared and the display closed, since it may use
	// both.
	m_pDriver.reset();
	SetGetGameWindowFn( nullptr );
	g_Window = GameWindowHandle();
	XCloseDisplay( pDisplay );
}

TEST_F( DInputTest, TheThreadReportsWithoutAnUpdate )
{
	// The driver then reads on its own thread. The loops below only look at the filter, for about
	// two seconds at most, and never call Poll().
	PREFSMAN->m_bThreadedInput.Set( true );
	auto pPad = MakePad();
	g_Devices = { pPad };
	Start();
	pPad->Write( EV_KEY, BTN_JOYSTICK + 3, 1 );
	for( int i = 0; i < 200 && !Pressed( DEVICE_JOY1, JOY_1 + 3 ); ++i )
		std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
	EXPECT_TRUE( Pressed( DEVICE_JOY1, JOY_1 + 3 ) );
	pPad->Unplug();
	for( int i = 0; i < 200 && Pressed( DEVICE_JOY1, JOY_1 + 3 ); ++i )
		std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
	EXPECT_FALSE( Pressed( DEVICE_JOY1, JOY_1 + 3 ) );
	// Destroying the driver ends the thread, which logs its last line.
	m_pDriver.reset();
	EXPECT_TRUE( m_Log.Has( "DirectInput thread shut down." ) );
}

// The same road through the kernel, where a virtual device can be made.
TEST_F( DInputTest, AUinputPadReportsThroughTheKernel )
{
	const int fd = open( "/dev/uinput", O_WRONLY | O_NONBLOCK );
	if( fd < 0 )
		GTEST_SKIP() << "/dev/uinput does not open (" << strerror( errno ) << "): no virtual devices here";
	// The event types, the key and the axis have to be declared before UI_DEV_CREATE; the kernel
	// drops events a device hasn't announced.
	ioctl( fd, UI_SET_EVBIT, EV_KEY );
	ioctl( fd, UI_SET_KEYBIT, BTN_JOYSTICK );
	ioctl( fd, UI_SET_EVBIT, EV_ABS );
	ioctl( fd, UI_SET_ABSBIT, ABS_X );
	uinput_user_dev dev {};
	snprintf( dev.name, sizeof( dev.name ), "Trevalion uinput pad" );
	dev.id.bustype = BUS_USB;
	dev.id.vendor = 0x1234;
	dev.id.product = 0x5678;
	dev.absmin[ABS_X] = -100;
	dev.absmax[ABS_X] = 100;
	// Writing this structure hands the kernel the name, the IDs and the axis range.
	ASSERT_EQ( write( fd, &dev, sizeof( dev ) ), ssize_t( sizeof( dev ) ) );
	ASSERT_EQ( ioctl( fd, UI_DEV_CREATE ), 0 );
	std::this_thread::sleep_for( std::chrono::milliseconds( 300 ) ); // udev makes the node

	// Takes away the enumerator SetUp() installed, so the driver looks at the system's real
	// devices.
	SetEvdevEnumerator( nullptr );
	Start();
	std::vector<InputDevice> aDevices;
	std::vector<CStdString> asDescriptions;
	m_pDriver->GetDevicesAndDescriptions( aDevices, asDescriptions );
	// The machine may have pads of its own, so the slot is looked up by description instead of
	// assumed to be the first.
	const auto it = std::find( asDescriptions.begin(), asDescriptions.end(), "Trevalion uinput pad (1234:5678)" );
	ASSERT_NE( it, asDescriptions.end() );
	// The two lists run in parallel, so the position in one gives the device in the other.
	const InputDevice id = aDevices[it - asDescriptions.begin()];
	input_event ev[2] {};
	ev[0].type = EV_ABS; ev[0].code = ABS_X; ev[0].value = 60;
	ev[1].type = EV_SYN; ev[1].code = SYN_REPORT;
	ASSERT_EQ( write( fd, ev, sizeof( ev ) ), ssize_t( sizeof( ev ) ) );
	std::this_thread::sleep_for( std::chrono::milliseconds( 50 ) );
	Poll();
	EXPECT_TRUE( Pressed( id, JOY_RIGHT ) );
	// The driver lets go of the node before the virtual device is destroyed.
	m_pDriver.reset();
	ioctl( fd, UI_DEV_DESTROY );
	close( fd );
}
