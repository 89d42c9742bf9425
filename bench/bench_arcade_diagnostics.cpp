// The diagnostics page's refresh, which runs on the main thread every half
// second: list the USB devices and build both columns. On this machine's
// buses (libusb) and on a fake bus of 64 devices behind one hub. Goal: well
// under 2 ms a refresh, so the page never drops a frame.

#include "core/global.h"
#include "arcade/ArcadeService.h"
#include "arcade/ScreenArcadeDiagnostics.h"
#include "io/USBDevice.h"
#include "io/UsbBackend_Fake.h"
#include <benchmark/benchmark.h>

namespace
{
void Refresh( benchmark::State &state )
{
	for( auto _: state )
	{
		std::vector<USBDevice> aDevices;
		ListUSBDevices( aDevices );
		CStdString sTitle, sInfo;
		ScreenArcadeDiagnostics::FormatDeviceList( aDevices, sTitle, sInfo );
		benchmark::DoNotOptimize( ArcadeService::HubIsConnected( aDevices ) );
		benchmark::DoNotOptimize( sInfo.data() );
		state.counters["devices"] = (double) aDevices.size();
	}
}

void BM_RefreshMachineBus( benchmark::State &state )
{
	SetUsbBackend( nullptr );
	Refresh( state );
}
BENCHMARK( BM_RefreshMachineBus )->Unit( benchmark::kMicrosecond );

void BM_RefreshFakeBus64( benchmark::State &state )
{
	UsbBackend_Fake usb;
	const int iBus = usb.AddBus( "001" );
	FakeUsbDevice root;
	root.iVendorID = 0x1d6b;
	root.iProductID = 0x0002;
	root.iDeviceClass = 9;
	root.aiInterfaceClasses = { 9 };
	const int iRoot = usb.AddDevice( iBus, root );
	usb.SetRoot( iBus, iRoot );
	for( int i = 0; i < 63; ++i )
	{
		FakeUsbDevice d;
		d.iVendorID = 0x1000 + i;
		d.iProductID = 0x2000 + i;
		d.iDevNum = i + 2;
		d.aiInterfaceClasses = { 3, 8, 255 };
		usb.AddChild( iRoot, usb.AddDevice( iBus, d ) );
	}
	usb.Build();
	SetUsbBackend( &usb );
	Refresh( state );
	SetUsbBackend( nullptr );
}
BENCHMARK( BM_RefreshFakeBus64 )->Unit( benchmark::kMicrosecond );
}
