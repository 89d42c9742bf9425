#include "core/global.h"
#include "ArcadeTestSupport.h"
#include "../menus/MenuScreenHarness.h"
#include "arcade/ArcadeService.h"
#include "arcade/ScreenArcadeDiagnostics.h"
#include "io/USBDevice.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
struct DiagnosticsScreen
{
	MenuHarness h{ { "ScreenOptionsMenu::Class=ScreenRecording" } };
	ScreenArcadeDiagnostics *p = nullptr;
	void Show()
	{
		h.Show( "ScreenArcadeDiagnostics", 2 );
		p = h.TopAs<ScreenArcadeDiagnostics>();
		ASSERT_NE( p, nullptr ) << h.Top();
	}
	std::string Title() { return p->GetTitle().GetText(); }
	std::string Info() { return p->GetInfo().GetText(); }
};
}

// A hub and the ZYNIO board: one line per device in both columns, power in
// milliamperes; the bus and device numbers are logged as they are shown.
TEST( ArcadeDiagnostics, ListsDevicesSideBySide )
{
	ArcadeFakeUsb usb;
	usb.Add( 0x05E3, 0x0608, { 9 }, 0, 50 );
	usb.Add( 0x07C0, 0x1501, { 3 }, 0, 250 );
	usb.m_Usb.Build();
	DiagnosticsScreen s;
	LogCapture log;
	s.Show();
	EXPECT_EQ( s.Title(), "1-2:\n1-3:\n" );
	EXPECT_EQ( s.Info(), "05E3:0608: Hub (100mA)\n07C0:1501: Input/lights controller (500mA)\n" );
	EXPECT_TRUE( log.Has( "Bus: 1, Device: 3" ) );
}

// Nothing attached; then a device plugged in shows within half a second; a
// device swapped for another keeps the old lines (only the count is
// compared). Start leads to the options menu.
TEST( ArcadeDiagnostics, RefreshesByDeviceCount )
{
	ArcadeFakeUsb usb;
	DiagnosticsScreen s;
	s.Show();
	EXPECT_EQ( s.Info(), "No USB Devices" );
	EXPECT_EQ( s.Title(), "" );

	const int i = usb.Add( 0x1234, 0x5678, { 8 } );
	usb.m_Usb.Build();
	s.h.Frames( 31 );
	EXPECT_EQ( s.Info(), "1234:5678: Storage (100mA)\n" );

	usb.m_Usb.Device( i ).iVendorID = 0x4321;
	usb.m_Usb.Build();
	s.h.Frames( 61 );
	EXPECT_EQ( s.Info(), "1234:5678: Storage (100mA)\n" );

	s.h.Press( PLAYER_1, MENU_BUTTON_START );
	s.h.Frames( 90 );
	EXPECT_EQ( s.h.Top(), "ScreenOptionsMenu" );
}

// This machine's own buses through libusb: whatever is attached, one line
// per device in each column, and no root hub counts as the card hub.
TEST( ArcadeDiagnostics, MachineBuses )
{
	SetUsbBackend( nullptr );
	std::vector<USBDevice> aDevices;
	ASSERT_TRUE( ListUSBDevices( aDevices ) );
	CStdString sTitle, sInfo;
	ScreenArcadeDiagnostics::FormatDeviceList( aDevices, sTitle, sInfo );
	if( aDevices.empty() )
		EXPECT_EQ( sInfo, "No USB Devices" );
	else
		EXPECT_EQ( std::count( sTitle.begin(), sTitle.end(), '\n' ), (long) aDevices.size() );
	bool bOnlyRoots = true;
	for( const USBDevice &d: aDevices )
		bOnlyRoots &= d.IsRootHub();
	if( bOnlyRoots )
		EXPECT_FALSE( ArcadeService::HubIsConnected( aDevices ) );
}
