// ThreadSanitizer: USB\.(ZynioReconnects|PacDriveNeverHoldsAFrame)
#include "core/global.h"
#include "InputTestSupport.h"
#include "TestSupport.h"
#include "arch/Lights/LightsDriver_G15.h"
#include "arch/Lights/LightsDriver_PacDrive.h"
#include "io/G15.h"
#include "io/PacDrive.h"
#include "io/PIUIO.h"
#include "io/USBDevice.h"
#include "io/UsbBackend_Fake.h"
#include "io/UsbBoardError.h"
#include "io/ZYNIO.h"
#include "input/LightsManager.h"
#include "input/LightsMapper.h"
#include "themes/MessageManager.h"
#include <gtest/gtest.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
// Installs the fake for the whole process and takes it out again at the end of the scope. Declare
// it before any board object: the board is then destroyed first, while the backend it uses still
// exists.
struct ScopedFakeUsb
{
	UsbBackend_Fake m_Usb;
	ScopedFakeUsb() { SetUsbBackend( &m_Usb ); }
	~ScopedFakeUsb() { SetUsbBackend( nullptr ); }
};
// One entry in classes makes one interface; 3 is the USB class for HID, and -1 stands for an
// interface that cannot be read.
FakeUsbDevice Dev( int v, int p, std::vector<int> classes = { 3 } )
{
	FakeUsbDevice d;
	d.iVendorID = v; d.iProductID = p; d.aiInterfaceClasses = classes;
	return d;
}
}

TEST( USB, OpensTheFirstMatchAndClosesOnAFailedClaim )
{
	LogCapture log;
	ScopedFakeUsb fake;
	const int bus = fake.m_Usb.AddBus( "001" );
	fake.m_Usb.AddDevice( bus, Dev( 0xD209, 0x1500 ) );
	fake.m_Usb.AddDevice( bus, Dev( 0xD209, 0x1501 ) );
	const int three = fake.m_Usb.AddDevice( bus, Dev( 0x07C0, 0x1501, { 3, 3, 3 } ) );
	fake.m_Usb.Build();
	PacDrive pd;
	ASSERT_TRUE( pd.Open() );
	EXPECT_EQ( fake.m_Usb.m_iLastOpened, 0 );
	pd.Close();

	ZYNIO z;
	ASSERT_TRUE( z.Open() );
	EXPECT_EQ( fake.m_Usb.m_aiClaimed, std::vector<int>( { 0, 1, 2 } ) );
	z.Close();
	// Interface 0 can still be claimed and interface 1 fails, so Open stops halfway with the
	// device already open. It has to close it again, which is the one extra close counted below.
	fake.m_Usb.Device( three ).iFailClaimInterface = 1;
	const int iCloses = fake.m_Usb.m_iCloses;
	EXPECT_FALSE( z.Open() );
	EXPECT_FALSE( z.IsOpen() );
	EXPECT_EQ( fake.m_Usb.m_iCloses, iCloses + 1 );
	EXPECT_TRUE( log.Has( "USBDriver::Open(): usb_claim_interface(1): fake error" ) );
}

TEST( USB, DescriptorsAndOddDevices )
{
	LogCapture log;
	ScopedFakeUsb fake;
	const int bus = fake.m_Usb.AddBus( "002" );
	const int hub = fake.m_Usb.AddDevice( bus, Dev( 0x1d6b, 0x0002, { 9 } ) );
	const int odd = fake.m_Usb.AddDevice( bus, Dev( 0x1234, 0x5678, { 8, -1 } ) );
	const int zero = fake.m_Usb.AddDevice( bus, Dev( 0, 0 ) );
	fake.m_Usb.SetRoot( bus, hub );
	fake.m_Usb.AddChild( hub, odd );
	fake.m_Usb.AddChild( hub, zero );
	fake.m_Usb.AddChild( odd, hub ); // a loop is visited once
	FakeUsbDevice none = Dev( 0x07C0, 0x1501 );
	none.bHasConfiguration = false;
	fake.m_Usb.AddDevice( fake.m_Usb.AddBus( "003" ), none );
	fake.m_Usb.Build();

	std::vector<USBDevice> v;
	ASSERT_TRUE( ListUSBDevices( v ) );
	// Of the four devices only the hub and the odd one are listed; the one with zero ids and the
	// one without a configuration are left out.
	ASSERT_EQ( v.size(), 2u );
	EXPECT_TRUE( v[0].HasHubInterface() );
	EXPECT_EQ( v[1].Describe(), "Storage, Unknown" );
	EXPECT_EQ( v[1].m_iInterfaceClasses, std::vector<int>( { 8, -1 } ) );
	EXPECT_TRUE( log.Has( "Could not read interface 1." ) );
	EXPECT_EQ( v[1].m_iMaxPower, 100 );

	// The device on bus 003 has the ids ZYNIO looks for, so it is found, and Open fails only at
	// the missing configuration.
	ZYNIO z;
	EXPECT_FALSE( z.Open() );
	EXPECT_TRUE( log.Has( "the device has no configuration" ) );
}

// Installs no fake. The contents of the list depend on the machine and are not checked; the test
// does need a machine with no such board plugged in.
TEST( USB, RealLibUsbFindsNoBoard )
{
	LogCapture log;
	std::vector<USBDevice> v;
	EXPECT_TRUE( ListUSBDevices( v ) );
	ZYNIO z;
	EXPECT_FALSE( z.Open() );
	// A machine without a USB bus folder fails one step earlier.
	EXPECT_TRUE( log.Has( "USBDriver::Open(): no device found." ) || log.Has( "USBDriver::Open(): usb_find_busses: " ) ) << log.Text();
}

TEST( USB, G15Packing )
{
	std::vector<uint8_t> pic( G15::WIDTH * G15::HEIGHT, 0 );
	pic[42 * G15::WIDTH + 159] = 1;
	uint8_t lcd[G15::PACKED_SIZE];
	G15::Pack( pic.data(), lcd );
	EXPECT_EQ( lcd[0], 3 );
	// A byte holds eight rows of one column, the top row in the lowest bit. Row 42 is bit 2 of
	// band 5, so with 160 columns and 32 bytes in front the last pixel lands in byte 32 + 5 * 160
	// + 159 = 991.
	EXPECT_EQ( lcd[991], 1 << 2 );

	std::vector<uint8_t> a( pic.size() ), b( pic.size() );
	LightsDriver_G15::DrawPicture( 0x0100, a.data() );
	LightsDriver_G15::DrawPicture( 0, b.data() );
	int iDiffer = 0;
	for( int r = 0; r < G15::HEIGHT; ++r )
		for( int c = 0; c < G15::WIDTH; ++c )
			if( a[r * G15::WIDTH + c] != b[r * G15::WIDTH + c] )
			{
				++iDiffer;
				const bool bBand = c >= 40 && c <= 44;
				const bool bBox = r >= 15 && r <= 27 && c >= 84 && c <= 95;
				EXPECT_TRUE( bBand || bBox ) << r << "," << c;
			}
	// Both areas change completely: 5 columns by 43 rows is 215, and the box of 13 rows by 12
	// columns is 156, together 371.
	EXPECT_EQ( iDiffer, 371 );
}

TEST( USB, ZynioReconnects )
{
	LogCapture log;
	ScopedFakeUsb fake;
	UsbBoardError::Reset();
	USBDriver::SetRetryDelayMS( 5 );
	const int zyn = fake.m_Usb.AddDevice( fake.m_Usb.AddBus( "001" ), Dev( 0x07C0, 0x1501 ) );
	fake.m_Usb.Build();
	ZYNIO z;
	ASSERT_TRUE( z.Open() );
	fake.m_Usb.Device( zyn ).bUnplugged = true;
	std::atomic<bool> bDone( false );
	// Read does not return while the board is gone but keeps trying to reconnect, so it needs a
	// thread of its own. Waiting for three errors shows that it went on after the first failure.
	std::thread t( [&] { uint32_t i; z.Read( &i ); bDone = true; } );
	while( UsbBoardError::GetCount() < 3 )
		usleep( 1000 );
	EXPECT_EQ( UsbBoardError::GetText(), "I/O error" );
	fake.m_Usb.Device( zyn ).bUnplugged = false;
	t.join();
	EXPECT_TRUE( bDone );
	EXPECT_EQ( UsbBoardError::TakeText(), "" );
	// Logged once for the whole outage, not once for each attempt.
	EXPECT_EQ( log.Count( "Attempting to reconnect ZYNIO." ), 1 );

	// A stop request ends the loop while the board is still gone.
	fake.m_Usb.Device( zyn ).bUnplugged = true;
	std::thread t2( [&] { EXPECT_FALSE( z.Write( 1 ) ); } );
	while( UsbBoardError::GetCount() < 6 )
		usleep( 1000 );
	// The board stays unplugged, so only this request can make Write give up and return false;
	// without it the join would never return.
	z.RequestStop();
	t2.join();
	// The delay is static and would carry over into later tests.
	USBDriver::SetRetryDelayMS( 100 );
}

// After a failed transfer the PIUIO opens again at once and pauses only
// after an open that failed: a board that answers again costs no pause.
TEST( USB, PiuioReopensBeforeItPauses )
{
	LogCapture log;
	ScopedFakeUsb fake;
	// Far longer than the 10 seconds or so the loop below waits, so a pause before the first
	// reopen shows up as bDone still being false.
	USBDriver::SetRetryDelayMS( 30000 );
	fake.m_Usb.AddDevice( fake.m_Usb.AddBus( "001" ), Dev( 0x0547, 0x1002 ) );
	fake.m_Usb.Build();
	std::atomic<int> iCalls( 0 );
	// Only the first transfer fails; every later one reports its full size as sent.
	fake.m_Usb.m_ControlMsg = [&]( int, int, int, int, int, char *, int iSize ) { return iCalls++ == 0 ? -1 : iSize; };
	PIUIO board;
	ASSERT_TRUE( board.Open() );
	std::atomic<bool> bDone( false );
	std::thread t( [&] { uint32_t i; EXPECT_TRUE( board.Read( &i ) ); bDone = true; } );
	for( int i = 0; i < 10000 && !bDone; ++i )
		usleep( 1000 );
	EXPECT_TRUE( bDone ) << "the reopen waited before its first attempt";
	board.RequestStop();
	t.join();
	// The test's own Open and a single reopen.
	EXPECT_EQ( fake.m_Usb.m_iOpens, 2 );
	USBDriver::SetRetryDelayMS( 100 );
}

TEST( USB, PacDriveNeverHoldsAFrame )
{
	LogCapture log;
	ScopedFileManager fm;
	TestDir dir;
	ScopedInputHooks hooks;
	MessageManager messages;
	LightsMapper::LIGHTSMAPS_PATH = dir.VPath( "LightsMaps.ini" );
	ScopedFakeUsb fake;
	fake.m_Usb.AddDevice( fake.m_Usb.AddBus( "001" ), Dev( 0xD209, 0x1500 ) );
	fake.m_Usb.Build();
	std::mutex m;
	std::condition_variable cv;
	bool bRelease = false;
	std::vector<std::string> aWrites;
	// Runs on the writer thread, so m guards aWrites and bRelease. The one condition variable
	// serves both ways: it tells the test that a write came in and tells the writer that it may go
	// on.
	fake.m_Usb.m_ControlMsg = [&]( int, int, int, int, int, char *p, int iSize ) {
		std::unique_lock<std::mutex> l( m );
		aWrites.push_back( std::string( p, iSize ) );
		cv.notify_all();
		if( aWrites.size() >= 2 )
			cv.wait( l, [&] { return bRelease; } ); // the board stops answering
		return iSize;
	};
	{
		LightsManager lm( "PacDrive" );
		lm.SetLightsMode( LIGHTSMODE_STAGE );
		// The writer may be stuck in its second transfer while these frames run; if Update waited
		// for the board, the loop would hang here, as bRelease is set only afterwards.
		for( int i = 0; i < 100; ++i )
			lm.Update( 0.01f );
		// The writer thread sends in its own time; the frames above never
		// waited for it. Release the board whatever happened, so the
		// manager's shutdown can join its writer.
		std::vector<std::string> aSeen;
		{
			std::unique_lock<std::mutex> l( m );
			cv.wait_for( l, std::chrono::seconds( 10 ), [&] { return aWrites.size() >= 2; } );
			// Copied under the lock and before the release: the second write is still blocked, so
			// there are exactly two, while more may follow once it is let go.
			aSeen = aWrites;
			bRelease = true;
		}
		cv.notify_all();
		ASSERT_EQ( aSeen.size(), 2u );
		// Stage: cabinet lamps but the buttons: 0xCF, little-endian after two zeros.
		EXPECT_EQ( aSeen[1], std::string( "\0\0\xCF\0", 4 ) );
	}
	LightsMapper::LIGHTSMAPS_PATH = "Data/LightsMaps.ini";
}

TEST( USB, PacDriveWordBytes )
{
	ScopedFakeUsb fake;
	fake.m_Usb.AddDevice( fake.m_Usb.AddBus( "001" ), Dev( 0xD209, 0x1503 ) );
	fake.m_Usb.Build();
	std::string s;
	fake.m_Usb.m_ControlMsg = [&]( int, int iType, int iReq, int, int, char *p, int iSize ) { s.assign( p, iSize ); return iSize; };
	PacDrive pd;
	ASSERT_TRUE( pd.Open() );
	EXPECT_TRUE( pd.Write( 0x1234 ) );
	// The low byte goes first, so 0x1234 is sent as 34 12 after two zeros. The length has to be
	// given because a string built from the literal alone would end at its first zero byte.
	EXPECT_EQ( s, std::string( "\0\0\x34\x12", 4 ) );
}
