#include "core/global.h"
#include "ArcadeTestSupport.h"
#include "HeadlessRun.h"
#include "../menus/MenuScreenHarness.h"
#include "arcade/ArcadeService.h"
#include "arcade/ScreenArcadeStart.h"
#include "io/USBDevice.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>

namespace
{
struct StartScreen
{
	MenuHarness h{ { "ScreenArcadeStart::NextScreen=SNext", "SNext::Class=ScreenRecording" } };
	LogCapture log;
	ScreenArcadeStart *p = nullptr;
	// Shows the screen and steps until it is on top.
	void Show()
	{
		SCREENMAN->SetNewScreen( "ScreenArcadeStart" );
		for( int i = 0; i < 10 && p == nullptr; ++i )
		{
			h.Frames( 1 );
			p = h.TopAs<ScreenArcadeStart>();
		}
		ASSERT_NE( p, nullptr ) << h.Top();
	}
	int Leaves() { return (int) std::count( ScreenEvents().begin(), ScreenEvents().end(), "construct SNext" ); }
};
const char *const OPEN_ERROR = "The input/lights controller could not be initialized.\n\nPlease consult the service manual.";
}

// No board and no hub: a warning in the log, then the hub warning that shows
// 15 seconds while the in tweens run and counts down after; the screen
// leaves once the timer is below 0 and names the machine "Home".
TEST( ArcadeStart, NoBoardNoHubCountsDownAndLeaves )
{
	ArcadeFakeUsb usb;
	StartScreen s;
	EXPECT_EQ( ArcadeService::GetInputType(), "" );
	s.Show();
	EXPECT_TRUE( s.log.Has( "ScreenArcadeStart: I/O board not found. Continuing anyway..." ) );
	const float fTweens = s.p->GetTimer() - 15;
	ASSERT_GT( fTweens, 0.1f ) << "the default theme's in transition";
	s.h.Frames( 2 );
	EXPECT_NE( s.p->GetMessageText().find( "The memory card hub is not connected." ), std::string::npos );
	EXPECT_NE( s.p->GetMessageText().find( "or wait 15 seconds" ), std::string::npos ) << s.p->GetMessageText();
	s.h.Frames( int( fTweens * 60 ) + 60 * 5 );
	EXPECT_NE( s.p->GetMessageText().find( "or wait 10 seconds" ), std::string::npos ) << s.p->GetMessageText();
	EXPECT_EQ( ArcadeService::GetInputType(), "" );
	s.h.Frames( 60 * 9 );
	EXPECT_EQ( s.h.Top(), "ScreenArcadeStart" );
	EXPECT_EQ( s.Leaves(), 0 );
	s.h.Frames( 60 * 3 );
	EXPECT_EQ( s.Leaves(), 1 );
	EXPECT_EQ( s.h.Top(), "SNext" );
	EXPECT_EQ( ArcadeService::GetInputType(), "Home" );
}

// A PIUIO board and a card hub: the board's driver is installed, the
// mappings are made and saved, and the screen leaves at its second update.
TEST( ArcadeStart, BoardAndHubLeaveAtOnce )
{
	ArcadeFakeUsb usb( true );
	usb.Add( 0x0547, 0x1002 );
	usb.Add( 0x05E3, 0x0608, { 9 } );
	usb.m_Usb.Build();
	StartScreen s;
	s.Show();
	EXPECT_EQ( ArcadeService::GetInputType(), "PIUIO" );
	EXPECT_TRUE( s.log.Has( "Remapping joysticks after loading driver." ) );
	EXPECT_TRUE( s.h.Home().Exists( "Data/Keymaps.ini" ) );
	EXPECT_EQ( s.p->GetMessageText(), "" );
	// Shown at the first frame's end; the hub is seen at its first update.
	s.h.Frames( 1 );
	EXPECT_TRUE( s.p->IsTransitioning() );
	s.h.Frames( 60 );
	EXPECT_EQ( s.Leaves(), 1 );
}

// A board that will not open: the error holds the screen however long it
// waits; Back does nothing; Start leaves, a second Start falls into the
// running transition.
TEST( ArcadeStart, BoardThatWillNotOpenWaitsForStart )
{
	ArcadeFakeUsb usb;
	const int i = usb.Add( 0x07C0, 0x1501 );
	usb.m_Usb.Device( i ).bOpenFails = true;
	usb.m_Usb.Build();
	StartScreen s;
	s.Show();
	s.h.Frames( 60 * 61 );
	EXPECT_EQ( s.h.Top(), "ScreenArcadeStart" );
	EXPECT_EQ( s.p->GetMessageText(), OPEN_ERROR );
	EXPECT_EQ( ArcadeService::GetInputType(), "" );
	s.h.Press( PLAYER_1, MENU_BUTTON_BACK );
	s.h.Frames( 60 );
	EXPECT_EQ( s.h.Top(), "ScreenArcadeStart" );
	s.h.Press( PLAYER_1, MENU_BUTTON_START );
	s.h.Press( PLAYER_1, MENU_BUTTON_START );
	s.h.Frames( 120 );
	EXPECT_EQ( s.Leaves(), 1 );
	EXPECT_EQ( ArcadeService::GetInputType(), "Home" );
}

// Each bus lists its own root hub; only a hub plugged in counts, by its
// device class or an interface class.
TEST( ArcadeStart, HubIsConnectedSkipsRootHubs )
{
	const struct { std::vector<int> aiClasses; int iDeviceClass; bool bHub; } cases[] = {
		{ { 3 }, 0, false }, // a pad behind the root hub only
		{ { 9 }, 0, true },
		{ {}, 9, true },
		{ { 3, 9 }, 0, true },
	};
	for( const auto &c: cases )
	{
		ArcadeFakeUsb usb( true );
		usb.Add( 0x1234, 0x0001, c.aiClasses, c.iDeviceClass );
		usb.m_Usb.Build();
		std::vector<USBDevice> aDevices;
		ListUSBDevices( aDevices );
		ASSERT_EQ( aDevices.size(), 2u );
		EXPECT_TRUE( aDevices[0].IsRootHub() );
		EXPECT_EQ( ArcadeService::HubIsConnected( aDevices ), c.bHub ) << c.iDeviceClass;
		EXPECT_EQ( ArcadeService::HubIsConnected(), c.bHub );
	}
}

// The default theme leads nowhere to this screen: a cabinet boots into it by
// the initial-screen metric, and Start there goes on to the title menu.
TEST( ArcadeStart, BootsThroughTheInitialScreenMetricAndStartGoesOn )
{
	HeadlessRun run;
	const std::string sScript = "120 enter down\n121 enter up\n300 escape down\n301 escape up\n"
		"600 left alt down\n601 F4 down\n";
	ASSERT_EQ( run.Run( sScript, "--VideoRenderers=null --metric=Common::InitialScreen=ScreenArcadeStart" ), 0 ) << run.sOutput;
	const std::string sLog = run.Log();
	const size_t iStart = sLog.find( "ScreenArcadeStart::ScreenArcadeStart()" );
	ASSERT_NE( iStart, std::string::npos ) << sLog;
	EXPECT_NE( sLog.find( "ScreenArcadeStart: I/O board not found. Continuing anyway...", iStart ), std::string::npos );
	// Left on Start, long before the hub warning's 15 seconds ran out.
	const size_t iTitle = sLog.find( "SetNewScreen( ScreenTitleMenu )", iStart );
	ASSERT_NE( iTitle, std::string::npos ) << sLog;
	EXPECT_NE( sLog.find( "ScreenArcadeStart::~ScreenArcadeStart()", iStart ), std::string::npos );
	int iMinutes = -1;
	float fSeconds = -1;
	sscanf( sLog.c_str() + sLog.rfind( '\n', iTitle ) + 1, "%d:%f", &iMinutes, &fSeconds );
	EXPECT_LT( iMinutes * 60 + fSeconds, 10 ) << sLog.substr( iTitle - 20, 60 );
}
