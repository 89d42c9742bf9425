// ThreadSanitizer: Boards\.
#include "core/global.h"
#include "InputTestSupport.h"
#include "TestSupport.h"
#include "arch/InputHandler/BoardInput.h"
#include "arch/InputHandler/InputHandler_Iow.h"
#include "arch/InputHandler/InputHandler_MK3.h"
#include "arch/InputHandler/InputHandler_MonkeyKeyboard.h"
#include "arch/InputHandler/InputHandler_PIUIO.h"
#include "archutils/IoPorts.h"
#include "arch/Lights/LightsDriver_External.h"
#include "config/PrefsManager.h"
#include "input/InputFilter.h"
#include "input/RageInput.h"
#include "io/UsbBackend_Fake.h"
#include "io/USBDriver.h"
#include "themes/LuaManager.h"
#include <gtest/gtest.h>
#include <lua.hpp>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{
// Puts a fake USB backend in place for its lifetime. Declare it before the handler under test:
// locals are destroyed in reverse order, so the handler ends while the backend is still installed.
struct ScopedFakeUsb
{
	UsbBackend_Fake m_Usb;
	// The retry delay drops to 2 ms so that failing transfers don't slow the tests; the destructor
	// sets 100 ms again.
	ScopedFakeUsb() { SetUsbBackend( &m_Usb ); USBDriver::SetRetryDelayMS( 2 ); }
	~ScopedFakeUsb() { SetUsbBackend( nullptr ); USBDriver::SetRetryDelayMS( 100 ); }
	// Returns the index of the new device, which a test can pass to m_Usb.Device() to unplug it
	// later.
	int Add( int v, int p )
	{
		FakeUsbDevice d;
		d.iVendorID = v; d.iProductID = p; d.aiInterfaceClasses = { 3 };
		const int i = m_Usb.AddDevice( m_Usb.AddBus( "001" ), d );
		m_Usb.Build();
		return i;
	}
};

// Buttons are counted from 1 here, so 1 is JOY_1 and 16 is JOY_1 + 15.
bool Pressed( int iButton ) { return INPUTFILTER->IsBeingPressed( DeviceInput( DEVICE_JOY1, JOY_1 + iButton - 1 ) ); }

// Polls once a millisecond for at least two seconds before it gives up. f is called once more at
// the end, so a condition that comes true during the last sleep still counts, and one that came
// true earlier must still hold.
template<class F> bool WaitFor( F f )
{
	for( int i = 0; i < 2000 && !f(); ++i )
		std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
	return f();
}

// An empty result is how the tests recognise a handler that has disabled itself.
std::vector<CStdString> Descriptions( InputHandler &h )
{
	std::vector<InputDevice> aDevices;
	std::vector<CStdString> as;
	h.GetDevicesAndDescriptions( aDevices, as );
	return as;
}

// A PIUIO board whose sensor word per phase the test sets; remembers the
// last lamp word written.
struct FakePiuio
{
	// The callback set below captures this object, so a handler must be gone before its FakePiuio
	// is. The tests declare the board first for that reason.
	ScopedFakeUsb m_Fake;
	std::mutex m_Lock;
	uint32_t m_aiSensors[4] = { ~0u, ~0u, ~0u, ~0u }; // raw, active low
	uint32_t m_iLastWrite = 0;
	uint32_t m_aiLastWriteOfPhase[4] = {};
	int m_iPhase = 0;
	std::atomic<int> m_iPasses { 0 };
	FakePiuio()
	{
		m_Fake.Add( 0x0547, 0x1002 );
		// Plays the board's side of the exchange on the handler's thread, hence the lock. A write
		// picks the phase with its two lowest bits, and the reads after it return that phase's
		// sensors. A read in phase 3 counts as the end of a pass.
		m_Fake.m_Usb.m_ControlMsg = [this]( int, int iType, int, int, int, char *p, int iSize ) {
			std::lock_guard<std::mutex> lock( m_Lock );
			uint32_t w;
			if( iType == 0x40 )
			{
				memcpy( &w, p, 4 );
				m_iLastWrite = w;
				m_iPhase = int( w & 3 );
				m_aiLastWriteOfPhase[m_iPhase] = w;
			}
			else
			{
				w = m_aiSensors[m_iPhase];
				memcpy( p, &w, 4 );
				if( m_iPhase == 3 )
					++m_iPasses;
			}
			return iSize;
		};
	}
	// Takes pressed buttons as set bits and stores the inverted word: 0x80000000 is kept as
	// 0x7FFFFFFF.
	void SetSensor( int k, uint32_t iActiveHigh ) { std::lock_guard<std::mutex> lock( m_Lock ); m_aiSensors[k] = ~iActiveHigh; }
	// Tests ask for two passes because one may already be under way: its early phases can predate
	// a change made just before the call, but the second pass starts after it.
	void WaitPasses( int n ) { const int i = m_iPasses; WaitFor( [&] { return m_iPasses >= i + n; } ); }
};

// The handlers are locals of the test bodies, so they are gone before the fixture destroys the
// input filter they report to.
class Boards: public ::testing::Test
{
protected:
	LogCapture m_Log;
	ScopedFileManager m_Files;
	ScopedInputFilter m_Input;
	ScopedInputHooks m_Hooks;
};
}

TEST_F( Boards, ZynioReportsSixteenButtonsFromTheInvertedWord )
{
	ScopedFakeUsb fake;
	fake.Add( 0x07C0, 0x1501 );
	// Atomic because the handler's thread writes it while the test reads it.
	std::atomic<uint32_t> iLastWrite { 0 };
	fake.m_Usb.m_ControlMsg = [&]( int, int iType, int, int, int, char *p, int iSize ) {
		// Only bit 31 is clear. Inverted, the word is 0x80000000, which is button 1 alone.
		uint32_t w = 0x7FFFFFFF;
		if( iType == 0x21 ) { memcpy( &w, p, 4 ); iLastWrite = w; }
		else memcpy( p, &w, 4 );
		return iSize;
	};
	CStdString sType;
	m_Hooks.m_Old.SetInputType = nullptr;
	INPUTHOOKS().SetInputType = [&]( const CStdString &s ) { sType = s; };
	{
		InputHandler_Iow iow;
		EXPECT_EQ( Descriptions( iow ), std::vector<CStdString>{ "ZYNIO" } );
		EXPECT_EQ( sType, "ZYNIO" );
		ASSERT_TRUE( WaitFor( [] { return Pressed( 1 ); } ) );
		for( int i = 2; i <= 16; ++i )
			EXPECT_FALSE( Pressed( i ) ) << i;
		EXPECT_EQ( iLastWrite & 0xFFFF0000, 0xFFFF0000u );

		// The first handler is still alive, so this one must find the board taken and offer no
		// device.
		InputHandler_Iow second;
		EXPECT_TRUE( m_Log.Has( "InputHandler_Iow: Redundant driver loaded. Disabling..." ) );
		EXPECT_TRUE( Descriptions( second ).empty() );
	}
	// The block above has ended, so the handler's destructor has run and its closing log line and
	// last write can be checked.
	EXPECT_TRUE( m_Log.Has( "Iow thread shut down." ) );
	EXPECT_EQ( iLastWrite, 0u ); // all outputs off
	// The hook holds a reference to the local sType and must not outlive it.
	INPUTHOOKS().SetInputType = nullptr;
}

TEST_F( Boards, PiuioCommentsNameThePhasesThatSawAButton )
{
	FakePiuio board;
	// Button 1 = bit 31, 2 = bit 30, 3 = bit 29.
	board.SetSensor( 1, 0x80000000 | 0x20000000 );            // left
	// Phases 0 to 3 are right, left, bottom and top. Button 2 is on in phases 0 and 3, which gives
	// "right, top" below.
	board.SetSensor( 0, 0x40000000 | 0x20000000 );            // right
	board.SetSensor( 3, 0x40000000 | 0x20000000 );            // top
	board.SetSensor( 2, 0x20000000 );                          // bottom
	InputHandler_PIUIO piuio;
	board.WaitPasses( 2 );
	EXPECT_TRUE( Pressed( 1 ) );
	EXPECT_TRUE( Pressed( 2 ) );
	EXPECT_TRUE( Pressed( 3 ) );
	EXPECT_FALSE( Pressed( 4 ) );
	EXPECT_EQ( INPUTFILTER->GetButtonComment( DeviceInput( DEVICE_JOY1, JOY_1 ) ), "left" );
	EXPECT_EQ( INPUTFILTER->GetButtonComment( DeviceInput( DEVICE_JOY1, JOY_1 + 1 ) ), "right, top" );
	// Button 3 is on in all four phases, and then the comment stays empty.
	EXPECT_EQ( INPUTFILTER->GetButtonComment( DeviceInput( DEVICE_JOY1, JOY_1 + 2 ) ), "" );

	// Published for Lua: phase "left" (table 2), entry 1 = bit 31.
	LuaManager lua;
	lua_State *L = lua.Get();
	// Lua counts from 1, so phase k is table k + 1 and entry j is bit 32 - j: t[1][2] is bit 30 of
	// phase 0, which is on, while t[1][1] is bit 31, which is off there.
	ASSERT_EQ( luaL_dostring( L, "local t = MK6_GetSensors() return t[2][1], t[1][1], t[1][2], #t" ), 0 );
	// The four results lie on the stack in order, so -4 is the first and -1 the last.
	EXPECT_TRUE( lua_toboolean( L, -4 ) );
	EXPECT_FALSE( lua_toboolean( L, -3 ) );
	EXPECT_TRUE( lua_toboolean( L, -2 ) );
	EXPECT_EQ( lua_tointeger( L, -1 ), 4 );
	lua_settop( L, 0 );
	lua.Release( L );

	InputHandler_PIUIO second;
	EXPECT_TRUE( m_Log.Has( "InputHandler_PIUIO: Redundant driver loaded. Disabling..." ) );
	EXPECT_TRUE( Descriptions( second ).empty() );
}

TEST_F( Boards, PiuioCoinCounterBitsAndPhasesInTheLampWord )
{
	FakePiuio board;
	LightsState ls = {};
	LightsDriver_External ext;
	ls.m_bCoinCounterCoil = true;
	ext.Set( &ls );
	InputHandler_PIUIO piuio;
	board.WaitPasses( 2 );
	{
		std::lock_guard<std::mutex> lock( board.m_Lock );
		// Of the two bits in this mask exactly one is expected: 0x10000000 with the coil on,
		// 0x8000000 with it off.
		EXPECT_EQ( board.m_iLastWrite & 0x18000000, 0x10000000u );
		// The driver goes on polling after the wait: the next pass may have begun.
		EXPECT_EQ( board.m_aiLastWriteOfPhase[3] & 0x30003, 0x30003u );
	}
	ls.m_bCoinCounterCoil = false;
	ext.Set( &ls );
	board.WaitPasses( 2 );
	// Declared after the handler, so it is released first. Otherwise the handler's thread could
	// wait for this lock while the destructor waits for the thread.
	std::lock_guard<std::mutex> lock( board.m_Lock );
	EXPECT_EQ( board.m_iLastWrite & 0x18000000, 0x8000000u );
}

TEST_F( Boards, AnUnpluggedBoardLetsTheDestructorReturn )
{
	ScopedFakeUsb fake;
	const int i = fake.Add( 0x0547, 0x1002 );
	std::atomic<int> iCalls { 0 };
	fake.m_Usb.m_ControlMsg = [&]( int, int, int, int, int, char *, int iSize ) { ++iCalls; return iSize; };
	{
		InputHandler_PIUIO piuio;
		// A pass is a write and a read for each of four phases, eight calls, so the thread is past
		// its first pass when the board goes away.
		WaitFor( [&] { return iCalls > 8; } );
		fake.m_Usb.Device( i ).bUnplugged = true;
		std::this_thread::sleep_for( std::chrono::milliseconds( 20 ) );
	}
	// Getting here at all is half of the check: a destructor stuck on the lost board would never
	// leave the block.
	EXPECT_TRUE( m_Log.Has( "PIUIO thread shut down." ) );
}

namespace
{
struct FakePorts: public IoPorts
{
	bool m_bGrant = true;
	std::mutex m_Lock;
	std::vector<std::pair<uint16_t, uint16_t>> m_aWrites;
	bool m_bClosed = false;
	// Grants nothing but the eight ports from 0x2A0, so a handler asking for another range is
	// refused.
	bool Open( uint16_t iStart, uint16_t iCount ) override { return m_bGrant && iStart == 0x2A0 && iCount == 8; }
	void Close( uint16_t, uint16_t ) override { m_bClosed = true; }
	void Out16( uint16_t iPort, uint16_t iValue ) override
	{
		std::lock_guard<std::mutex> lock( m_Lock );
		// The thread writes for as long as it lives. Only the first 64 writes are kept, eight
		// passes of eight, and the test looks at the first pass.
		if( m_aWrites.size() < 64 )
			m_aWrites.emplace_back( iPort, iValue );
	}
	// Port 0x2A4 has only its top bit clear, which is button 1 pressed; other ports read as all
	// released.
	uint16_t In16( uint16_t iPort ) override { return iPort == 0x2A4 ? 0x7FFF : 0xFFFF; }
};
struct ScopedPorts
{
	FakePorts m_Ports;
	ScopedPorts() { SetIoPorts( &m_Ports ); }
	~ScopedPorts() { SetIoPorts( nullptr ); }
};
}

TEST_F( Boards, Mk3WritesHalvesAndPhasesToItsPorts )
{
	ScopedPorts ports;
	LightsState ls = {};
	LightsDriver_External ext;
	ls.m_bCoinCounterCoil = true;
	ext.Set( &ls );
	{
		InputHandler_MK3 mk3;
		EXPECT_EQ( Descriptions( mk3 ), std::vector<CStdString>{ "MK3" } );
		ASSERT_TRUE( WaitFor( [] { return Pressed( 1 ); } ) );
		EXPECT_FALSE( Pressed( 2 ) );
	}
	// The handler is gone, so the writes can be read without the lock.
	ASSERT_GE( ports.m_Ports.m_aWrites.size(), 8u );
	for( int k = 0; k < 4; ++k )
	{
		// Each phase is two writes, the low half of the word and then the high half, and both
		// carry the phase number in their two lowest bits.
		const auto &lo = ports.m_Ports.m_aWrites[k * 2], &hi = ports.m_Ports.m_aWrites[k * 2 + 1];
		EXPECT_EQ( lo.first, 0x2A2 );
		EXPECT_EQ( hi.first, 0x2A0 );
		EXPECT_EQ( lo.second & 3, k );
		EXPECT_EQ( hi.second & 3, k );
		// 0x1800 in the high half is 0x18000000 in the whole word, the mask of the PIUIO test. It
		// stays clear here although the coil is on.
		EXPECT_EQ( hi.second & 0x1800, 0 ); // no coin counter bits
	}
	EXPECT_TRUE( ports.m_Ports.m_bClosed );
	EXPECT_TRUE( m_Log.Has( "MK3 thread shut down." ) );

	ports.m_Ports.m_bGrant = false;
	InputHandler_MK3 refused;
	EXPECT_TRUE( m_Log.Has( "InputHandler_MK3 requires root privileges to run." ) );
	EXPECT_TRUE( Descriptions( refused ).empty() );
}

TEST_F( Boards, SensorCommentsAndBitTexts )
{
	const uint32_t a[4] = { 1, 1, 1, 1 };
	EXPECT_EQ( BoardInput::SensorComment( a, 0 ), "" );
	const uint32_t b[4] = { 0, 2, 2, 0 };
	// Bit 1 has the value 2 and is set in phases 1 and 2.
	EXPECT_EQ( BoardInput::SensorComment( b, 1 ), "left, bottom" );
	EXPECT_EQ( BoardInput::BitsText( 0x80000001 ), "10000000000000000000000000000001" );
	// The two lowest bits of each half are replaced by the phase: 0xFFFF with phase 2 becomes
	// 0xFFFE.
	EXPECT_EQ( BoardInput::PhaseOutput( 0xFFFFFFFF, 2 ), 0xFFFEFFFEu );
}

TEST_F( Boards, MonkeyPressesEnterWhileOnAndLetsGoWhenOff )
{
	InputHandler_MonkeyKeyboard monkey;
	const DeviceInput enter( DEVICE_KEYBOARD, KB_ENTER );
	PREFSMAN->m_bMonkeyInput.Set( true );
	// Update() is passed 0, so the handler has to go by real time, and the test must really sleep.
	std::this_thread::sleep_for( std::chrono::milliseconds( 520 ) );
	monkey.Update( 0 );
	EXPECT_TRUE( INPUTFILTER->IsBeingPressed( enter ) );
	// Switching off has to release the key at the next Update(), without another wait, or Enter
	// would stay held.
	PREFSMAN->m_bMonkeyInput.Set( false );
	monkey.Update( 0 );
	EXPECT_FALSE( INPUTFILTER->IsBeingPressed( enter ) );
}

// With "DebugInputDrivers" on, a board thread's debug text is shown as a
// system message, and only from the main thread's Update.
TEST_F( Boards, DebugTextsAreShownOnTheMainThread )
{
	PREFSMAN->m_bDebugInputDrivers.Set( true );
	std::vector<CStdString> asShown;
	std::vector<std::thread::id> aThreads;
	INPUTHOOKS().SystemMessageNoAnimate = [&]( const CStdString &s ) {
		asShown.push_back( s );
		aThreads.push_back( std::this_thread::get_id() );
	};
	{
		ScopedFakeUsb fake;
		fake.Add( 0x07C0, 0x1501 );
		std::atomic<int> iReads { 0 };
		fake.m_Usb.m_ControlMsg = [&]( int, int iType, int, int, int, char *p, int iSize ) {
			if( iType != 0x21 )
			{
				const uint32_t w = 0x7FFFFFFF;
				memcpy( p, &w, 4 );
				++iReads;
			}
			return iSize;
		};
		InputHandler_Iow iow;
		iow.Update( 0 );
		EXPECT_TRUE( asShown.empty() ); // not before 5000 passes
		// One read is one pass, so more than 5001 reads means that the 5000th pass is complete and
		// its text is ready.
		ASSERT_TRUE( WaitFor( [&] { return iReads > 5001; } ) );
		iow.Update( 0 );
		ASSERT_EQ( asShown.size(), 1u );
		EXPECT_EQ( asShown[0], BoardInput::BitsText( 0x80000000 ) );
	}

	FakePiuio board;
	board.SetSensor( 1, 0x80000000 );
	InputHandler_PIUIO piuio;
	board.WaitPasses( 6 );
	piuio.Update( 0 );
	ASSERT_EQ( asShown.size(), 2u );
	const CStdString sZero( 32, '0' );
	// Only phase 1 has a button, so the second of the four lines is the one with a bit set. The
	// comparison stops at the output, since the rates after it vary from run to run.
	const CStdString sStart = "Input:\n     " + sZero + "\n     " + BoardInput::BitsText( 0x80000000 ) + "\n     " + sZero + "\n     " + sZero + "\nOutput:\n     ";
	EXPECT_EQ( asShown[1].substr( 0, sStart.size() ), sStart ) << asShown[1];
	EXPECT_NE( asShown[1].find( " Hz, " ), std::string::npos ) << asShown[1];
	EXPECT_NE( asShown[1].find( " per update" ), std::string::npos ) << asShown[1];
	for( std::thread::id id: aThreads )
		EXPECT_EQ( id, std::this_thread::get_id() );
}
