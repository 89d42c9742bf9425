// The input road from the drivers to the filter's queue: creates the filter
// and the input manager, updates them 60 times a second and prints each event.
#include "CoreTool.h"
#include "core/global.h"
#include "archutils/GameWindowHandle.h"
#include "archutils/X11Setup.h"
#include "config/PrefsManager.h"
#include "core/RageThreads.h"
#include "core/RageTimer.h"
#include "input/InputFilter.h"
#include "input/RageInput.h"

#include <X11/Xlib.h>
#include <cstdio>

namespace
{
GameWindowHandle g_Window;
bool GetToolWindow( GameWindowHandle &out ) { out = g_Window; return true; }

// Two windows: the game window and one to move the focus to.
bool OpenWindows( Display *&pDisplay, Window aWindows[2] )
{
	X11Setup::Init();
	pDisplay = XOpenDisplay( nullptr );
	if( pDisplay == nullptr )
	{
		fprintf( stderr, "events: no X display\n" );
		return false;
	}
	for( int i = 0; i < 2; ++i )
	{
		aWindows[i] = XCreateSimpleWindow( pDisplay, DefaultRootWindow( pDisplay ), 340 * i, 0, 320, 240, 0, 0, 0 );
		XStoreName( pDisplay, aWindows[i], i == 0 ? "inputtool game window" : "inputtool other window" );
		XMapWindow( pDisplay, aWindows[i] );
	}
	XSync( pDisplay, False );
	printf( "window %lu\nwindow %lu\n", aWindows[0], aWindows[1] );
	fflush( stdout );
	g_Window.m_pDisplay = pDisplay;
	g_Window.m_iWindow = aWindows[0];
	SetGetGameWindowFn( GetToolWindow );
	return true;
}

int Events( const std::vector<std::string> &args )
{
	const char *szUsage = "events [--drivers LIST] [--window] [--seconds N]";
	CStdString sDrivers;
	bool bWindow = false;
	float fSeconds = 5;
	for( size_t i = 0; i < args.size(); ++i )
	{
		if( args[i] == "--drivers" && i + 1 < args.size() )
			sDrivers = args[++i];
		else if( args[i] == "--window" )
			bWindow = true;
		else if( args[i] == "--seconds" && i + 1 < args.size() )
			fSeconds = float( atof( args[++i].c_str() ) );
		else
			return CoreToolUsage( szUsage );
	}

	Display *pDisplay = nullptr;
	Window aWindows[2] = {};
	if( bWindow && !OpenWindows( pDisplay, aWindows ) )
		return 1;

	PREFSMAN = new PrefsManager;
	PREFSMAN->m_sInputDrivers.Set( sDrivers );
	INPUTFILTER = new InputFilter;
	INPUTMAN = new RageInput;

	std::vector<InputDevice> aDevices;
	std::vector<CStdString> asDescriptions;
	INPUTMAN->GetDevicesAndDescriptions( aDevices, asDescriptions );
	for( size_t i = 0; i < aDevices.size(); ++i )
		printf( "device %s: %s\n", InputDeviceToString( aDevices[i] ).c_str(), asDescriptions[i].c_str() );
	printf( "ready\n" );
	fflush( stdout );

	const RageTimer start;
	RageTimer lastFrame;
	while( start.Ago() < fSeconds )
	{
		usleep( 1000000 / 60 );
		while( pDisplay != nullptr && XPending( pDisplay ) > 0 )
		{
			XEvent ev;
			XNextEvent( pDisplay, &ev );
		}
		INPUTFILTER->Update( lastFrame.GetDeltaTime() );
		std::vector<InputEvent> aEvents;
		INPUTFILTER->GetInputEvents( aEvents );
		for( const InputEvent &e: aEvents )
		{
			const RageTimer &ts = e.m_DeviceInput.ts;
			printf( "%s %s %d.%06d\n", InputEventTypeToString( e.m_Type ).c_str(), e.m_DeviceInput.ToString().c_str(), ts.m_iSecs, ts.m_iUS );
		}
		fflush( stdout );
	}

	SAFE_DELETE( INPUTMAN );
	SAFE_DELETE( INPUTFILTER );
	SAFE_DELETE( PREFSMAN );
	SetGetGameWindowFn( nullptr );
	if( pDisplay != nullptr )
		XCloseDisplay( pDisplay );
	return 0;
}

CoreToolCommand g_Events( "events", "events [--drivers LIST] [--window] [--seconds N]  (prints each input event with its time stamp)", Events );
}
