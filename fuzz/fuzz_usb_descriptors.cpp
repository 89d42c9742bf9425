// USB buses built from the input: devices with their ids, power, interfaces
// (0xFF: one with no alternate setting), configuration, scripted failures
// and hub links, then listed, loaded and opened by each board class.
// Beyond not crashing: no device is listed twice, every listed device has a
// class per interface, and every board opened is closed again.
#include "core/global.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "io/G15.h"
#include "io/PIUIO.h"
#include "io/PacDrive.h"
#include "io/USBDevice.h"
#include "io/UsbBackend_Fake.h"
#include "io/ZYNIO.h"

#include <cstdint>
#include <set>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

namespace
{
struct Reader
{
	const uint8_t *p;
	size_t n;
	bool Empty() const { return n == 0; }
	uint8_t Byte() { if( n == 0 ) return 0; --n; return *p++; }
	int Word() { const int hi = Byte(); return hi << 8 | Byte(); }
};

// The boards' ids, so short inputs reach the board classes.
const int g_aiKnownIDs[][2] = {
	{ 0xD209, 0x1500 }, { 0xD209, 0x1507 }, { 0x07C0, 0x1501 }, { 0x07C0, 0x1584 },
	{ 0x0547, 0x1002 }, { 0x046D, 0xC227 }, { 0x046D, 0xC251 },
};

template<class Board> void OpenBoard( UsbBackend_Fake &usb )
{
	Board b;
	if( b.Open() )
		CHECK( b.IsOpen() );
	else
		CHECK( !b.IsOpen() );
	b.Close();
	CHECK( usb.m_iOpens == usb.m_iCloses );
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	if( LOG == nullptr )
	{
		LOG = new RageLog;
		LOG->SetShowLogOutput( false );
	}
	Reader in { pData, iSize };
	UsbBackend_Fake usb;
	const int iBuses = 1 + in.Byte() % 4;
	for( int i = 0; i < iBuses; ++i )
		usb.AddBus( ssprintf( "%03d", i + 1 ) );
	const int iDevices = in.Byte() % 16;
	for( int i = 0; i < iDevices; ++i )
	{
		FakeUsbDevice d;
		const uint8_t iBus = in.Byte();
		const uint8_t iIDs = in.Byte();
		if( iIDs < ARRAYLEN( g_aiKnownIDs ) )
			d.iVendorID = g_aiKnownIDs[iIDs][0], d.iProductID = g_aiKnownIDs[iIDs][1];
		else
			d.iVendorID = in.Word(), d.iProductID = in.Word();
		const uint8_t iFlags = in.Byte();
		d.bHasConfiguration = !( iFlags & 1 );
		d.bOpenFails = iFlags & 2;
		d.bKernelDriverHolds = iFlags & 4;
		d.bUnplugged = iFlags & 8;
		d.iSetConfigurationResult = ( iFlags & 32 ) ? -5 : 0;
		d.iMaxPower = in.Byte();
		d.iDevNum = in.Byte();
		const uint8_t iInterfaces = in.Byte();
		d.iFailClaimInterface = int( iInterfaces >> 4 ) - 1;
		for( int j = 0; j < ( iInterfaces & 7 ); ++j )
		{
			const uint8_t iClass = in.Byte();
			d.aiInterfaceClasses.push_back( iClass == 0xFF ? -1 : iClass );
		}
		const int iDev = usb.AddDevice( iBus % iBuses, d );
		if( iFlags & 16 )
			usb.SetRoot( iBus % iBuses, iDev );
	}
	// The rest: hub links, parent then child, loops and all.
	while( iDevices > 0 && !in.Empty() )
	{
		const int iParent = in.Byte() % iDevices;
		usb.AddChild( iParent, in.Byte() % iDevices );
	}
	usb.Build();
	SetUsbBackend( &usb );

	std::vector<USBDevice> aDevices;
	ListUSBDevices( aDevices );
	std::set<struct usb_device *> seen;
	for( const USBDevice &d: aDevices )
	{
		CHECK( seen.insert( d.m_pDevice ).second );
		const int iInterfaces = d.m_pDevice->config ? d.m_pDevice->config[0].bNumInterfaces : 0;
		CHECK( int( d.m_iInterfaceClasses.size() ) == iInterfaces );
		d.Describe();
		d.BusDeviceText();
	}

	OpenBoard<PacDrive>( usb );
	OpenBoard<ZYNIO>( usb );
	OpenBoard<PIUIO>( usb );
	OpenBoard<G15>( usb );
	{
		PacDrive pd;
		if( pd.Open() )
			pd.Write( 0x1234 );
		G15 g;
		uint8_t picture[G15::WIDTH * G15::HEIGHT] = {};
		if( g.Open() )
			g.Write( picture );
	}
	CHECK( usb.m_iOpens == usb.m_iCloses );
	SetUsbBackend( nullptr );
	return 0;
}
