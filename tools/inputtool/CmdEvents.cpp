// The input road from the drivers to the filter's queue: creates the filter
// and the input manager, updates them 60 times a second and prints each event
// (with the button's comment, as boards set them) and each "MidiIn" message
// a MIDI driver broadcasts.
#include "CoreTool.h"
#include "core/global.h"
#include "arch/InputHandler/InputHandler_Win32_MIDI.h"
#include "archutils/MidiByteSource.h"
#include "archutils/GameWindowHandle.h"
#include "archutils/X11Setup.h"
#include "config/PrefsManager.h"
#include "core/RageThreads.h"
#include "core/RageTimer.h"
#include "input/InputFilter.h"
#include "input/RageInput.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"

#include <X11/Xlib.h>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <lua.hpp>

namespace
{
// Filled by OpenWindows. It is a global because GetToolWindow, the function registered for finding
// the game window, receives no context of its own.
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
		// The windows are 320 wide and start at 0 and 340, so they ask for a gap of 20 pixels
		// between them.
		aWindows[i] = XCreateSimpleWindow( pDisplay, DefaultRootWindow( pDisplay ), 340 * i, 0, 320, 240, 0, 0, 0 );
		XStoreName( pDisplay, aWindows[i], i == 0 ? "inputtool game window" : "inputtool other window" );
		XMapWindow( pDisplay, aWindows[i] );
	}
	// Waits until the server has handled the requests, so the ids printed next belong to windows
	// that exist. The flush gets them to a script reading through a pipe without delay.
	XSync( pDisplay, False );
	printf( "window %lu\nwindow %lu\n", aWindows[0], aWindows[1] );
	fflush( stdout );
	g_Window.m_pDisplay = pDisplay;
	g_Window.m_iWindow = aWindows[0];
	SetGetGameWindowFn( GetToolWindow );
	return true;
}

// "MidiIn midi_type,midi_controlnum,midi_value" for each broadcast.
struct MidiInPrinter: public IMessageSubscriber
{
	void HandleMessage( const CStdString &sMessage ) override
	{
		// The broadcast carries only its name; the values travel in three Lua globals. One that is
		// not set reads as nil, which lua_tonumber turns into 0, and each value is popped to keep
		// the stack level.
		int aiValues[3] = {};
		const char *const szNames[3] = { "midi_type", "midi_controlnum", "midi_value" };
		lua_State *L = LUA->Get();
		for( int i = 0; i < 3; ++i )
		{
			lua_getglobal( L, szNames[i] );
			aiValues[i] = int( lua_tonumber( L, -1 ) );
			lua_pop( L, 1 );
		}
		LUA->Release( L );
		printf( "%s %d,%d,%d\n", sMessage.c_str(), aiValues[0], aiValues[1], aiValues[2] );
	}
};

int Events( const std::vector<std::string> &args )
{
	const char *szUsage = "events [--drivers[=]LIST] [--midi-input FILE] [--window] [--seconds N]";
	CStdString sDrivers, sMidiInput;
	bool bWindow = false;
	float fSeconds = 5;
	for( size_t i = 0; i < args.size(); ++i )
	{
		// An option that lacks its value falls through to the usage text. A "--seconds" text that
		// is not a number becomes 0, so the loop below ends before its first frame.
		if( args[i] == "--drivers" && i + 1 < args.size() )
			sDrivers = args[++i];
		else if( args[i].compare( 0, 10, "--drivers=" ) == 0 )
			sDrivers = args[i].substr( 10 );
		else if( args[i] == "--midi-input" && i + 1 < args.size() )
			sMidiInput = args[++i];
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

	// The driver list is stored before RageInput is created, since that is what loads the drivers.
	PREFSMAN = new PrefsManager;
	PREFSMAN->m_sInputDrivers.Set( sDrivers );
	new LuaManager;
	new MessageManager;
	MidiInPrinter midiIn;
	MESSAGEMAN->Subscribe( &midiIn, "MidiIn" );
	INPUTFILTER = new InputFilter;
	INPUTMAN = new RageInput;
	// O_NONBLOCK lets a FIFO be opened for reading before anyone writes to it. A blocking open
	// would hang here and "ready" would not be printed.
	if( !sMidiInput.empty() )
	{
		// A file or FIFO of MIDI bytes in place of a sequencer port.
		const int iFD = open( sMidiInput.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC );
		if( iFD == -1 )
		{
			fprintf( stderr, "events: %s: %s\n", sMidiInput.c_str(), strerror( errno ) );
			return 1;
		}
		INPUTMAN->AddHandler( new InputHandler_Win32_MIDI( std::unique_ptr<MidiByteSource>( new MidiByteSource_Fd( iFD ) ) ) );
	}

	std::vector<InputDevice> aDevices;
	std::vector<CStdString> asDescriptions;
	INPUTMAN->GetDevicesAndDescriptions( aDevices, asDescriptions );
	for( size_t i = 0; i < aDevices.size(); ++i )
		printf( "device %s: %s\n", InputDeviceToString( aDevices[i] ).c_str(), asDescriptions[i].c_str() );
	// Tells a script driving the tool that the handlers are in place and input may be sent.
	printf( "ready\n" );
	fflush( stdout );

	const RageTimer start;
	RageTimer lastFrame;
	while( start.Ago() < fSeconds )
	{
		// 1000000 / 60 gives 16666 microseconds a frame. The time limit is tested before the
		// sleep, so a run can last about a frame longer than asked.
		usleep( 1000000 / 60 );
		// The window events themselves are of no interest and are only drained so that they do not
		// pile up. XNextEvent blocks on an empty queue, hence the XPending test.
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
			const CStdString sComment = INPUTFILTER->GetButtonComment( e.m_DeviceInput );
			printf( "%s %s%s %d.%06d\n", InputEventTypeToString( e.m_Type ).c_str(), e.m_DeviceInput.ToString().c_str(),
				sComment.empty() ? "" : ( " (" + sComment + ")" ).c_str(), ts.m_iSecs, ts.m_iUS );
		}
		fflush( stdout );
	}

	// The input manager goes before the filter its drivers report to. The subscriber is a local
	// object, so it is taken off the message manager while both still exist.
	SAFE_DELETE( INPUTMAN );
	SAFE_DELETE( INPUTFILTER );
	MESSAGEMAN->Unsubscribe( &midiIn, "MidiIn" );
	SAFE_DELETE( MESSAGEMAN );
	SAFE_DELETE( LUA );
	SAFE_DELETE( PREFSMAN );
	// g_Window still holds the display pointer, so the function is withdrawn before the display is
	// closed.
	SetGetGameWindowFn( nullptr );
	if( pDisplay != nullptr )
		XCloseDisplay( pDisplay );
	return 0;
}

CoreToolCommand g_Events( "events", "events [--drivers[=]LIST] [--midi-input FILE] [--window] [--seconds N]  (prints each input event with its button comment and time stamp, and each \"MidiIn\")", Events );
}
