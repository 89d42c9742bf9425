/*
 * Tests how input drivers are built from a list of names, how their reports reach the input filter
 * and how a reset reaches them. The fixture gives each test its own log capture and filter; a
 * driver's reports go into that filter and the tests take them out with GetInputEvents. INPUTMAN
 * is the shared pointer through which other code finds the drivers, so a test that needs it points
 * it at a local RageInput and sets it back to null before that object is destroyed.
 */
#include "core/global.h"
#include "input/RageInput.h"
#include "config/PrefsManager.h"
#include "config/XmlFile.h"
#include "input/InputFilter.h"
#include "input/InputHandler.h"
#include "TestSupport.h"
#include "../themes/LuaTestSupport.h"
#include "input/RageInput.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
class RageInputTest: public ::testing::Test
{
protected:
	static std::vector<CStdString> Descriptions( const RageInput &input ) { return input.GetDescriptions(); }
	LogCapture m_Log;
	ScopedInputFilter m_Input;
};

// A polled driver that never stamps its reports.
class UnstampedDriver: public InputHandler
{
public:
	// Names no devices: a test plays the hardware by calling ButtonPressed itself, which the using
	// line makes callable from outside.
	void GetDevicesAndDescriptions( std::vector<InputDevice> &, std::vector<CStdString> & ) override {}
	using InputHandler::ButtonPressed;
};
}

TEST_F( RageInputTest, DriversComeFromTheListAndTheTestKeyboardIsAlwaysLast )
{
	{
		// Neither the empty entry nor the unknown name adds a driver, so DirectInput and the test
		// keyboard make 2.
		RageInput input( "DirectInput,,Foo" );
		EXPECT_TRUE( m_Log.Has( "Unknown input handler name: Foo" ) );
		// No game window and no joysticks here: only the test keyboard.
		ASSERT_EQ( input.GetHandlers().size(), 2u );
		EXPECT_EQ( Descriptions( input ), std::vector<CStdString>{ "MonkeyKeyboard" } );
	}
	{
		// The default list: every one of its drivers exists.
		PREFSMAN->m_sInputDrivers.Set( "" );
		RageInput input;
		EXPECT_TRUE( m_Log.Has( "RageInput::RageInput()" ) );
		for( const char *sz: { "DirectInput", "Pump", "Para", "Midi" } )
			EXPECT_FALSE( m_Log.Has( std::string( "Unknown input handler name: " ) + sz ) ) << sz;
		EXPECT_EQ( input.GetHandlers().size(), 5u ); // DirectInput, Pump, Para, Midi, the test keyboard
	}
	// Names match whatever their case, and the keyboard added at the end does not replace a listed
	// one, hence two.
	RageInput twice( "monkeykeyboard" );
	EXPECT_EQ( Descriptions( twice ), ( std::vector<CStdString>{ "MonkeyKeyboard", "MonkeyKeyboard" } ) );
}

TEST_F( RageInputTest, TheTestKeyboardPressesEnterEveryHalfSecond )
{
	RageInput input( "Nothing" );
	PREFSMAN->m_bMonkeyInput.Set( true );
	std::vector<InputEvent> aAll;
	const RageTimer start;
	while( start.Ago() < 1.2f )
	{
		// The filter's update polls the drivers through INPUTMAN; input.Update is not called in
		// this loop, so without the pointer no key would arrive.
		INPUTMAN = &input;
		INPUTFILTER->Update( 0.01f );
		INPUTMAN = nullptr;
		std::vector<InputEvent> v;
		INPUTFILTER->GetInputEvents( v );
		for( const InputEvent &e: v )
			if( e.m_Type == IET_FIRST_PRESS || e.m_Type == IET_RELEASE ) // the filter repeats too
				aAll.push_back( e );
		std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
	}
	ASSERT_EQ( aAll.size(), 3u );
	EXPECT_EQ( aAll[0].m_Type, IET_FIRST_PRESS );
	EXPECT_EQ( aAll[0].m_DeviceInput.ToString(), "Key_enter" );
	EXPECT_EQ( aAll[1].m_Type, IET_RELEASE );
	EXPECT_EQ( aAll[2].m_Type, IET_FIRST_PRESS );
	EXPECT_NEAR( aAll[2].m_DeviceInput.ts - aAll[0].m_DeviceInput.ts, 0.5f, 0.1f );

	// The last event was a press, so the key is still down. Switching the preference off has to
	// release it on the next update, or Enter would stay held.
	PREFSMAN->m_bMonkeyInput.Set( false );
	input.Update( 0.01f );
	std::vector<InputEvent> v;
	INPUTFILTER->GetInputEvents( v );
	ASSERT_EQ( v.size(), 1u );
	EXPECT_EQ( v[0].m_Type, IET_RELEASE );
}

TEST_F( RageInputTest, UnstampedReportsAreStampedAndCountedUntilUpdateTimer )
{
	UnstampedDriver driver;
	const RageTimer before;
	for( int i = 0; i < 150; ++i )
		driver.ButtonPressed( DeviceInput( DEVICE_JOY1, JOY_1, -1 ), i % 2 == 0 );
	// Reports 1 to 99 are silent and each from the 100th on logs: 100 to 150 makes 51.
	EXPECT_EQ( m_Log.Count( "Driver sent 100 updates without calling UpdateTimer" ), 51 );
	std::vector<InputEvent> v;
	INPUTFILTER->GetInputEvents( v );
	ASSERT_EQ( v.size(), 150u );
	EXPECT_FALSE( v[0].m_DeviceInput.ts.IsZero() );
	EXPECT_LE( std::abs( v[0].m_DeviceInput.ts - before ), 0.05f );
	driver.UpdateTimer();
	// UpdateTimer started the count again, so this report is the first of a new run and the total
	// stays at 51.
	driver.ButtonPressed( DeviceInput( DEVICE_JOY1, JOY_1, -1 ), true );
	EXPECT_EQ( m_Log.Count( "without calling UpdateTimer" ), 51 );
	EXPECT_FALSE( m_Log.Has( "zero timestamp" ) );
}

TEST( DebugTimer, ReportsAtItsIntervalAndLeavesOutStalls )
{
	LogCapture log;
	DebugTimer timer;
	timer.m_sName = "Pads";
	timer.m_iReportInterval = 3;
	for( int i = 0; i < 3; ++i )
	{
		timer.StartUpdate();
		timer.EndUpdate();
	}
	EXPECT_TRUE( log.Has( "Pads: 3 updates in " ) );
	EXPECT_EQ( timer.GetNumUpdates(), 0 );
	timer.StartUpdate();
	// An update this long counts as a stall and is dropped: the count stays 0 where a normal
	// update would make it 1.
	std::this_thread::sleep_for( std::chrono::milliseconds( 120 ) );
	timer.EndUpdate();
	EXPECT_EQ( timer.GetNumUpdates(), 0 );
	EXPECT_EQ( timer.GetUpdatesPerSecond(), 0 );
}

TEST( RageInputDeathTest, AddingNoDriverIsAProgrammingError )
{
	RageInput input( "Nothing" );
	// The statement runs in a child process, so the failed assertion does not end the test
	// program.
	EXPECT_DEATH( input.AddHandler( nullptr ), "Assertion 'pHandler != NULL' failed" );
}

TEST( RageInputLua, GetDescriptionsAndResetFromLua )
{
	LuaFixture lua;
	ScopedInputFilter filter;
	RageInput input( "Nothing" );
	INPUTMAN = &input;
	LUA->ResetState(); // publishes INPUTMAN
	EXPECT_EQ( lua.Eval( "local t = INPUTMAN:GetDescriptions() return #t .. ' ' .. t[1]" ), "1 MonkeyKeyboard" );
	EXPECT_EQ( lua.Eval( "INPUTMAN:Reset() return tostring(INPUTMAN):match('^RageInput %(') ~= nil" ), "true" );
	INPUTMAN = nullptr;
}

// Before an error dialog the drivers let go of the keyboard: a broken XML
// file's dialog resets them as a script error's does.
TEST_F( RageInputTest, ABrokenXmlFileResetsTheDriversBeforeItsDialog )
{
	struct CountingHandler: InputHandler
	{
		int *piResets;
		explicit CountingHandler( int *p ): piResets( p ) {}
		void GetDevicesAndDescriptions( std::vector<InputDevice> &, std::vector<CStdString> & ) override {}
		void WindowReset() override { ++*piResets; }
	};
	TestDir dir;
	dir.WriteFile( "bad.xml", "<r><a></r>" );
	dir.WriteFile( "good.xml", "<r/>" );
	int iResets = 0;
	RageInput input( "Nothing" );
	// The handler is handed over and not deleted here. It counts through a pointer to iResets,
	// which is declared before input and so outlives it.
	input.AddHandler( new CountingHandler( &iResets ) );
	INPUTMAN = &input;
	XmlNode xml;
	EXPECT_TRUE( xml.LoadFromFile( dir.VPath( "good.xml" ) ) );
	EXPECT_EQ( iResets, 0 );
	EXPECT_FALSE( xml.LoadFromFile( dir.VPath( "bad.xml" ) ) );
	EXPECT_EQ( iResets, 1 );
	INPUTMAN = nullptr;
}
