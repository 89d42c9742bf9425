// ThreadSanitizer: HBTPads\.(PadHandshakeAndThresholds|PortsLampsAndLua)
#include "core/global.h"
#include "TestSupport.h"
#include "../themes/LuaTestSupport.h"
#include "../menus/MenuScreenHarness.h"
#include "arch/InputHandler/InputHandler_HBT.h"
#include "archutils/SerialPorts.h"
#include "charts/TimingData.h"
#include "config/PrefsManager.h"
#include "input/InputFilter.h"
#include <gtest/gtest.h>
#include <chrono>
#include <fcntl.h>
#include <pty.h>
#include <thread>
#include <unistd.h>

namespace
{
struct Pty
{
	int m_iMaster = -1, m_iSlave = -1;
	char m_szName[128] = {};
	Pty()
	{
		openpty( &m_iMaster, &m_iSlave, m_szName, nullptr, nullptr );
		fcntl( m_iMaster, F_SETFL, O_NONBLOCK );
	}
	~Pty() { close( m_iMaster ); close( m_iSlave ); }
	void Send( std::vector<uint8_t> a ) { ASSERT_EQ( write( m_iMaster, a.data(), a.size() ), ssize_t( a.size() ) ); }
	// Waits for one byte from the host.
	int Get( int iMS = 1000 )
	{
		for( int i = 0; i < iMS; ++i )
		{
			uint8_t c;
			if( read( m_iMaster, &c, 1 ) == 1 )
				return c;
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		return -1;
	}
	void Sample( int a, int b = 0, int c = 0, int d = 0 )
	{
		Send( { uint8_t( a ), uint8_t( a >> 8 ), uint8_t( b ), uint8_t( b >> 8 ), uint8_t( c ), uint8_t( c >> 8 ), uint8_t( d ), uint8_t( d >> 8 ) } );
	}
};

class HBTPads: public ::testing::Test
{
protected:
	void SetUp() override
	{
		PREFSMAN->m_bHBTConnected.Set( true );
		PREFSMAN->m_sSerialPortDevices.Set( CStdString( m_Pad.m_szName ) + "," + m_Lamps.m_szName );
	}
	void TearDown() override { SerialPorts::SetDevices( {} ); }
	LuaFixture m_Lua;
	ScopedInputFilter m_Input;
	Pty m_Pad, m_Lamps;
};
bool Pressed() { return INPUTFILTER->IsBeingPressed( DeviceInput( DEVICE_JOY1, JOY_1 ) ); }

// Passes of a handler without its thread, run by hand with the clock
// standing still until the host answers (-1: no answer within iMS); the
// terminal hands bytes over after a moment.
int PassUntilAnswer( InputHandler_HBT &hbt, Pty &pad, const RageTimer &now, int iMS )
{
	for( int i = 0; i < iMS; ++i )
	{
		hbt.Pass( now );
		const int c = pad.Get( 1 );
		if( c != -1 )
			return c;
	}
	return -1;
}
}

TEST_F( HBTPads, PadHandshakeAndThresholds )
{
	InputHandler_HBT hbt;
	hbt.OpenComport( 0, 0, false );
	ASSERT_TRUE( hbt.IsComportOpen( 0 ) );
	m_Pad.Send( { 'A' } );
	ASSERT_EQ( m_Pad.Get(), 'A' );
	// A sample split in two halves 20 ms apart is one sample, one answer.
	m_Pad.Send( { 0xB1, 0x04, 0, 0 } ); // 1201
	std::this_thread::sleep_for( std::chrono::milliseconds( 20 ) );
	m_Pad.Send( { 0, 0, 0, 0 } );
	ASSERT_EQ( m_Pad.Get(), 'A' );
	EXPECT_EQ( m_Pad.Get( 30 ), -1 );
	EXPECT_EQ( hbt.GetPressure( 0, 0 ), 1201 );
	EXPECT_TRUE( Pressed() );
	m_Pad.Sample( 1150 );
	ASSERT_EQ( m_Pad.Get(), 'A' );
	std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
	EXPECT_TRUE( Pressed() );
	m_Pad.Sample( 1099 );
	ASSERT_EQ( m_Pad.Get(), 'A' );
	std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
	EXPECT_FALSE( Pressed() );

	for( int i = 0; i < 31 && !hbt.m_bResetRequested; ++i )
	{
		m_Pad.Sample( 0, 5000 );
		m_Pad.Get( 200 );
	}
	EXPECT_TRUE( hbt.m_bResetRequested );
	EXPECT_TRUE( m_Lua.m_Log.Has( "Bad data... reset" ) );
	hbt.CloseComport( 0 );
	EXPECT_FALSE( hbt.IsComportOpen( 0 ) );
}

TEST_F( HBTPads, PortsLampsAndLua )
{
	InputHandler_HBT hbt;
	HBT = &hbt;
	m_Lua.m_pLua.reset( new LuaManager ); // publishes "HBT"
	::testing::internal::CaptureStdout();
	hbt.OpenComport( 16, 0, false );
	EXPECT_EQ( ::testing::internal::GetCapturedStdout(), "illegal comport number\n" );
	EXPECT_TRUE( m_Lua.m_Log.Has( "Can not open comport 16" ) );

	hbt.OpenComport( 1, 2, true );
	EXPECT_EQ( hbt.GetComportPlayer( 1 ), 2 );
	EXPECT_EQ( hbt.GetComportPlayer( 5 ), 100 );
	EXPECT_TRUE( hbt.IsComportLights( 1 ) );
	hbt.SetTestPanel( true );
	hbt.SendLights( 2, 20, 0x345 );
	EXPECT_EQ( m_Lamps.Get( 30 ), -1 );
	hbt.SetTestPanel( false );
	hbt.SendLights( 2, 20, 0x345 );
	EXPECT_EQ( m_Lamps.Get(), 20 );
	EXPECT_EQ( m_Lamps.Get(), 0x45 );
	EXPECT_EQ( m_Lamps.Get(), 0x03 );
	// The gameplay screen's pad lamps go through SetLamp: lamp 5 at 2866.
	hbt.SetLamp( 2, 5, 2866 );
	EXPECT_EQ( m_Lamps.Get(), 0x05 );
	EXPECT_EQ( m_Lamps.Get(), 0x32 );
	EXPECT_EQ( m_Lamps.Get(), 0x0B );

	// A second open of the same node fails.
	EXPECT_NE( SerialPorts::Open( 1, 1200, "8N1" ), 0 );
	EXPECT_EQ( SerialPorts::GetBaud( 1 ), 1200 );

	EXPECT_EQ( m_Lua.Eval( "return HBT:GetComportPlayer(1)" ), "2" );
	EXPECT_EQ( m_Lua.Eval( "return HBT:IsComportOpen(1)" ), "true" );
	EXPECT_EQ( m_Lua.Eval( "return HBT:GetPressureValue(9,0)" ).substr( 0, 6 ), "error:" );
	EXPECT_EQ( m_Lua.Eval( "return HBT:OpenComport(30,0,false)" ).substr( 0, 6 ), "error:" );
	// Numbers no int holds are refused before any cast.
	for( const char *sz: { "HBT:OpenComport(2^40,0,false)", "HBT:SendLights(0,0/0,1)", "HBT:SetLightsMode(1e300)",
		"HBT:SetButtonPressThreshold(0,0,-2^33)" } )
		EXPECT_EQ( m_Lua.Eval( sz ).substr( 0, 6 ), "error:" ) << sz;
	hbt.CloseComport( 1 );
	HBT = nullptr;

	// Arbitrary rates through termios2.
	ASSERT_EQ( SerialPorts::Open( 0, 128000, "8N1" ), 0 );
	EXPECT_EQ( SerialPorts::GetBaud( 0 ), 128000 );
	SerialPorts::Close( 0 );
}

TEST_F( HBTPads, ReopeningAnOpenPortKeepsThePadAndOneDescriptor )
{
	{
		InputHandler_HBT hbt;
		HBT = &hbt;
		m_Lua.m_pLua.reset( new LuaManager );
		hbt.OpenComport( 0, 0, false );
		ASSERT_TRUE( hbt.IsComportOpen( 0 ) );
		m_Lua.Eval( "HBT:OpenComport(0,1,false)" );
		EXPECT_TRUE( hbt.IsComportOpen( 0 ) );
		EXPECT_EQ( hbt.GetComportPlayer( 0 ), 1 );
		m_Pad.Send( { 'A' } );
		EXPECT_EQ( m_Pad.Get(), 'A' );
		m_Pad.Sample( 1300 );
		ASSERT_EQ( m_Pad.Get(), 'A' );
		EXPECT_EQ( hbt.GetPressure( 1, 0 ), 1300 );
		EXPECT_EQ( hbt.GetPressure( 0, 0 ), 0 );
		HBT = nullptr;
	}
	// The handler's end closed the port: it opens again.
	EXPECT_FALSE( SerialPorts::IsOpen( 0 ) );
	ASSERT_EQ( SerialPorts::Open( 0, 1200, "8N1" ), 0 );
	SerialPorts::Close( 0 );
}

// Passes run by hand on a clock of the test's own: no thread.
TEST_F( HBTPads, BadSamplesFlushTheInputAndSilenceAsksAgain )
{
	PREFSMAN->m_bHBTConnected.Set( false );
	SerialPorts::SetDevices( { m_Pad.m_szName } ); // the driver sets them only when connected
	InputHandler_HBT hbt;
	hbt.OpenComport( 0, 0, false );
	ASSERT_TRUE( hbt.IsComportOpen( 0 ) );
	RageTimer now( 100, 0 );
	auto Answer = [&]( int iMS ) { return PassUntilAnswer( hbt, m_Pad, now, iMS ); };
	m_Pad.Send( { 'A' } );
	ASSERT_EQ( Answer( 500 ), 'A' );

	// Thirty bad samples are tolerated.
	for( int i = 0; i < 30; ++i )
	{
		m_Pad.Sample( 0, 5000 );
		ASSERT_EQ( Answer( 500 ), 'A' ) << i;
	}
	EXPECT_FALSE( hbt.m_bResetRequested );
	// The 31st, with half a good sample behind it: the half is flushed, not
	// taken as the start of the next sample, and no answer goes out.
	m_Pad.Sample( 0, 5000 );
	m_Pad.Send( { 0xB1, 0x04, 0, 0 } );
	EXPECT_EQ( Answer( 100 ), -1 );
	EXPECT_TRUE( hbt.m_bResetRequested );
	EXPECT_TRUE( m_Lua.m_Log.Has( "Bad data... reset" ) );

	// 100 ms of silence: the host asks again, once.
	now = now + 0.11f;
	EXPECT_EQ( Answer( 100 ), 'A' );
	EXPECT_EQ( Answer( 20 ), -1 );
	m_Pad.Sample( 1000 );
	EXPECT_EQ( Answer( 500 ), 'A' );
	EXPECT_EQ( hbt.GetPressure( 0, 0 ), 1000 );
	hbt.CloseComport( 0 );
}

// In the running engine a pad's change is stamped with the game state's
// song beat.
TEST( HBTInEngine, TimeStampIsTheSongBeat )
{
	MenuHarness h( {} );
	Pty pad;
	SerialPorts::SetDevices( { pad.m_szName } );
	InputHandler_HBT hbt;
	hbt.OpenComport( 0, 0, false );
	ASSERT_TRUE( hbt.IsComportOpen( 0 ) );
	RageTimer now( 100, 0 );
	auto Answer = [&]( int iMS ) { return PassUntilAnswer( hbt, pad, now, iMS ); };
	pad.Send( { 'A' } );
	ASSERT_EQ( Answer( 500 ), 'A' );

	TimingData timing;
	timing.AddBPMSegment( BPMSegment( 0, 120 ) );
	for( float fSeconds: { 3.0f, 4.25f } )
	{
		GAMESTATE->UpdateSongPosition( fSeconds, timing );
		// A press, then a release: each is a change.
		pad.Sample( fSeconds == 3 ? 1300 : 0 );
		ASSERT_EQ( Answer( 500 ), 'A' );
		EXPECT_FLOAT_EQ( hbt.GetTimeStamp(), fSeconds * 2 );
	}
	hbt.CloseComport( 0 );
	SerialPorts::SetDevices( {} );
}
