// ThreadSanitizer: HidPad\.(Threaded|ParaPolled|PumpPolled)
#include "core/global.h"
#include "TestSupport.h"
#include "arch/InputHandler/InputHandler_Win32_Para.h"
#include "arch/InputHandler/InputHandler_Win32_Pump.h"
#include "archutils/HidRaw.h"
#include "config/PrefsManager.h"
#include "input/InputFilter.h"
#include "core/RageUtil.h"
#include <gtest/gtest.h>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <thread>
#include <unistd.h>

namespace
{
// Nodes that open as packet-mode pipes: one write is one read, like hidraw.
struct FakeHid: public HidRawBackend
{
	std::vector<HidRawDeviceInfo> m_aDevices;
	// The write end of each opened node by path; the handler holds the read end.
	std::map<CStdString, int> m_WriteEnds;
	FakeHid() { SetHidRawBackend( this ); }
	~FakeHid() override
	{
		SetHidRawBackend( nullptr );
		for( auto &it: m_WriteEnds )
			close( it.second );
	}
	void Add( int v, int p, bool bNumbered )
	{
		HidRawDeviceInfo info;
		info.sPath = ssprintf( "/dev/fakehidraw%d", int( m_aDevices.size() ) );
		info.iVendorID = v; info.iProductID = p;
		// Usage page, usage, collection; a Report ID item when numbered.
		info.Descriptor = { 0x05, 0x01, 0x09, 0x05, 0xA1, 0x01 };
		if( bNumbered )
			info.Descriptor.insert( info.Descriptor.end(), { 0x85, 0x01 } );
		info.Descriptor.push_back( 0xC0 );
		m_aDevices.push_back( info );
	}
	std::vector<HidRawDeviceInfo> List() override { return m_aDevices; }
	int Open( const CStdString &sPath ) override
	{
		int a[2];
		// O_NONBLOCK makes a read from an empty pipe return at once, so a polled Update() without
		// a report doesn't hang.
		if( pipe2( a, O_DIRECT | O_NONBLOCK | O_CLOEXEC ) != 0 )
			return -1;
		m_WriteEnds[sPath] = a[1];
		return a[0];
	}
	// Works only once the handler has opened the node, because Open() is what records the write
	// end.
	void Send( int iDevice, std::vector<uint8_t> a )
	{
		ASSERT_EQ( write( m_WriteEnds[m_aDevices[iDevice].sPath], a.data(), a.size() ), ssize_t( a.size() ) );
	}
	void Unplug( int iDevice )
	{
		// With its only write end closed, the pipe gives the reader end of file, which plays the
		// part of a pulled plug. The entry is erased so that the destructor doesn't close the
		// descriptor again.
		close( m_WriteEnds[m_aDevices[iDevice].sPath] );
		m_WriteEnds.erase( m_aDevices[iDevice].sPath );
	}
};

std::vector<CStdString> Descriptions( InputHandler &h )
{
	std::vector<InputDevice> aDevices;
	std::vector<CStdString> as;
	h.GetDevicesAndDescriptions( aDevices, as );
	// Puts the device's name in front, so one comparison covers both the slot and the description.
	for( size_t i = 0; i < as.size(); ++i )
		as[i] = InputDeviceToString( aDevices[i] ) + " " + as[i];
	return as;
}
bool Pressed( InputDevice d, int b ) { return INPUTFILTER->IsBeingPressed( DeviceInput( d, b ) ); }
template<class F> bool WaitFor( F f )
{
	for( int i = 0; i < 2000 && !f(); ++i )
		std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
	return f();
}

class HidPad: public ::testing::Test
{
protected:
	LogCapture m_Log;
	ScopedInputFilter m_Input;
	FakeHid m_Hid;
};
}

TEST_F( HidPad, DescriptorsAndNormalisedReports )
{
	// The first item, 0x06, carries two data bytes. They have to be skipped to find the 0x85 item
	// behind them.
	const uint8_t aNumbered[] = { 0x06, 0x00, 0xFF, 0x85, 0x02, 0xC0 };
	const uint8_t aPlain[] = { 0x06, 0x85, 0x00, 0x09, 0x01 }; // 0x85 only as data
	const uint8_t aLong[] = { 0xFE, 0x02, 0x10, 0x85, 0x85 };    // inside a long item
	EXPECT_TRUE( HidReport::DescriptorHasReportIDs( aNumbered, sizeof( aNumbered ) ) );
	EXPECT_FALSE( HidReport::DescriptorHasReportIDs( aPlain, sizeof( aPlain ) ) );
	// A size of 4 ends the buffer inside the long item's two data bytes, so a length that reaches
	// past the end is covered too.
	EXPECT_FALSE( HidReport::DescriptorHasReportIDs( aLong, 4 ) );

	uint8_t aOut[4];
	const uint8_t aIn[] = { 0xAA, 0xBB };
	HidReport::Normalize( false, aIn, 2, aOut, 4 );
	// An unnumbered report gets a zero byte in front, where a numbered one has its ID. The bytes
	// are then 00 AA BB FF, read with the lowest first.
	EXPECT_EQ( HidReport::Value( aOut ), 0xFFBBAA00u ); // a short read leaves released bytes
	HidReport::Normalize( true, aIn, 2, aOut, 4 );
	EXPECT_EQ( HidReport::Value( aOut ), 0xFFFFBBAAu );
}

TEST_F( HidPad, ParaPolledUnnumberedReports )
{
	PREFSMAN->m_bThreadedInput.Set( false );
	m_Hid.Add( 0x0507, 0x0409, false );
	InputHandler_Win32_Para para;
	EXPECT_EQ( Descriptions( para ), std::vector<CStdString>{ "Para1 Para USB" } );
	m_Hid.Send( 0, { 0xFF, 0xFD, 0xFF } ); // bit 0x20000 clear: START
	para.Update( 0 );
	EXPECT_TRUE( Pressed( DEVICE_PARA1, 6 ) );
	EXPECT_FALSE( Pressed( DEVICE_PARA1, 0 ) );
	m_Hid.Send( 0, { 0xFF, 0xFF, 0xFF } );
	para.Update( 0 );
	for( int b = 0; b < NUM_PARA_PAD_BUTTONS; ++b )
		EXPECT_FALSE( Pressed( DEVICE_PARA1, b ) ) << b;
	// The same value as the first report above: FF FD FF with the zero byte in front.
	EXPECT_EQ( InputHandler_HidPad::DecodeReport( InputHandler_Win32_Para::Kind(), DEVICE_PARA1, 0xFFFDFF00 ), std::vector<CStdString>{ "START" } );
}

TEST_F( HidPad, PumpPolledNumberedReportsAndAllReleased )
{
	PREFSMAN->m_bThreadedInput.Set( false );
	m_Hid.Add( 0x0D2F, 0x0002, true ); // right vendor, other product
	// The matching pad is the second node, so its reports are sent to index 1.
	m_Hid.Add( 0x0D2F, 0x0001, true );
	InputHandler_Win32_Pump pump;
	EXPECT_EQ( Descriptions( pump ), std::vector<CStdString>{ "Pump1 Pump USB" } );
	// Lowest byte first this is 0xFFFBFD00.
	m_Hid.Send( 1, { 0x00, 0xFD, 0xFB, 0xFF } ); // 0x200 and 0x40000 clear
	pump.Update( 0 );
	EXPECT_TRUE( Pressed( DEVICE_PUMP1, 0 ) );  // UL
	EXPECT_TRUE( Pressed( DEVICE_PUMP1, 10 ) ); // P2 DR
	EXPECT_FALSE( Pressed( DEVICE_PUMP1, 1 ) );
	m_Hid.Send( 1, { 0xFF, 0xFF, 0xFF, 0xFF } ); // every bit set is a report too
	pump.Update( 0 );
	EXPECT_FALSE( Pressed( DEVICE_PUMP1, 0 ) );
	EXPECT_FALSE( Pressed( DEVICE_PUMP1, 10 ) );
}

TEST_F( HidPad, ThreadedReportsAndAPadThatGoesAway )
{
	// Set before the handler is constructed; from here on the test never calls Update().
	PREFSMAN->m_bThreadedInput.Set( true );
	m_Hid.Add( 0x0507, 0x0409, true );
	InputHandler_Win32_Para para;
	m_Hid.Send( 0, { 0x00, 0xFF, 0xFD, 0xFF } );
	ASSERT_TRUE( WaitFor( [] { return Pressed( DEVICE_PARA1, 6 ); } ) );
	m_Hid.Unplug( 0 );
	// The held button has to be released when the pad goes away, since no report will do it any
	// more.
	ASSERT_TRUE( WaitFor( [] { return !Pressed( DEVICE_PARA1, 6 ); } ) );
	// Leaves the thread time to log the loss again, which it must not do.
	std::this_thread::sleep_for( std::chrono::milliseconds( 50 ) );
	EXPECT_EQ( m_Log.Count( "went away" ), 1 );
	EXPECT_TRUE( Descriptions( para ).empty() );
}
