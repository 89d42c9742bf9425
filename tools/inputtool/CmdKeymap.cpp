// Key maps as the engine reads them, and button codes against timed presses.
#include "CoreTool.h"
#include "InputToolGame.h"
#include "ToolHost.h"
#include "core/global.h"
#include "charts/Game.h"
#include "files/RageFileManager.h"
#include "input/CodeDetector.h"
#include "input/InputFilter.h"
#include "input/InputHandler.h"
#include "input/InputHooks.h"
#include "input/InputMapper.h"
#include "input/InputQueue.h"
#include "input/RageInput.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Stand-in joysticks with the descriptions given, for the built-in table.
struct NamedJoysticks: public InputHandler
{
	std::vector<CStdString> m_asNames;
	void GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions ) override
	{
		// The first name becomes DEVICE_JOY1, the second the one after it. Names past DEVICE_JOY16
		// are dropped, as there is no device number left for them.
		for( size_t i = 0; i < m_asNames.size() && DEVICE_JOY1 + int( i ) <= DEVICE_JOY16; ++i )
		{
			vDevices.push_back( InputDevice( DEVICE_JOY1 + i ) );
			vDescriptions.push_back( m_asNames[i] );
		}
	}
};

// Prints one line for each mapped button. An empty slot still gets its comma, so the position in
// the list shows the slot: a button bound only in the second slot starts with a comma after the
// equals sign. Buttons without a binding are left out.
void PrintMappings( const InputMapper &m, const Game *pGame )
{
	for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
		for( int b = 0; b < pGame->m_iButtonsPerController; ++b )
		{
			const GameInput gi( GameController( c ), b );
			if( !m.IsMapped( gi ) )
				continue;
			CStdString s;
			for( int i = 0; i < InputMapper::NUM_GAME_TO_DEVICE_SLOTS; ++i )
			{
				DeviceInput di;
				s += ( i ? "," : "" ) + ( m.GameToDevice( gi, i, di ) ? di.ToString() : CStdString() );
			}
			printf( "%s=%s\n", gi.ToString( pGame ).c_str(), s.c_str() );
		}
}

int Keymap( const std::vector<std::string> &args )
{
	const char *szUsage = "keymap FILE [--game NAME] [--joystick DESCRIPTION]... [--clear] [--save OUT]";
	std::string sFile, sGame = "dance", sSave;
	bool bClear = false;
	// Has to exist before the options are read, as each "--joystick" appends a name to it.
	// AddHandler later passes it to INPUTMAN.
	NamedJoysticks *pJoysticks = new NamedJoysticks;
	for( size_t i = 0; i < args.size(); ++i )
	{
		if( args[i] == "--game" && i + 1 < args.size() )
			sGame = args[++i];
		else if( args[i] == "--joystick" && i + 1 < args.size() )
			pJoysticks->m_asNames.push_back( args[++i] );
		else if( args[i] == "--clear" )
			bClear = true;
		else if( args[i] == "--save" && i + 1 < args.size() )
			sSave = args[++i];
		else if( sFile.empty() && args[i].compare( 0, 2, "--" ) != 0 )
			sFile = args[i];
		else
			return CoreToolUsage( szUsage );
	}
	if( sFile.empty() )
		return CoreToolUsage( szUsage );
	if( !StartToolGame( sGame ) )
		return 1;

	// The mapper reads this path when it is constructed, so it has to be set first.
	InputMapper::KEYMAPS_PATH = HostAbsolutePath( sFile );
	// The engine keeps its defaults without a key map; asked to show one
	// file, the tool must not show the defaults as if they were it.
	if( !FILEMAN->IsAFile( InputMapper::KEYMAPS_PATH ) )
	{
		fprintf( stderr, "inputtool keymap: no file \"%s\"\n", sFile.c_str() );
		delete pJoysticks;
		return 1;
	}
	INPUTFILTER = new InputFilter;
	INPUTMAN = new RageInput( "," ) /* no drivers: the stand-ins only */;
	INPUTMAN->AddHandler( pJoysticks );
	// Kept in the global when not saved: its destructor would save.
	InputMapper *pMapper = INPUTMAPPER = new InputMapper;
	// Clearing comes before the joysticks are mapped; the other way round "--clear" would wipe
	// what the automatic mapping had just added.
	if( bClear )
		pMapper->ClearAllMappings();
	if( !pJoysticks->m_asNames.empty() )
		pMapper->AutoMapJoysticksForCurrentGame();
	PrintMappings( *pMapper, ToolGame() );
	// The mapper saves when it goes: only into the file asked for.
	if( !sSave.empty() )
	{
		// The path must change between loading and deleting. The constructor has read the input
		// file by now and the destructor writes to whatever the path names, so without this line
		// the input file would be overwritten.
		InputMapper::KEYMAPS_PATH = HostAbsolutePath( sSave );
		delete pMapper;
		INPUTMAPPER = nullptr;
	}
	delete INPUTMAN;
	INPUTMAN = nullptr;
	return 0;
}

// Seconds on a made-up clock that moves only when an event's time is read. The input queue sees it
// through ToolClock, so a code with pauses is tested without waiting.
float g_fNow = 0;
float ToolClock() { return g_fNow; }

int Codes( const std::vector<std::string> &args )
{
	const char *szUsage = "codes DEFINITION [--game NAME] EVENT...  (EVENT: BUTTON@SECONDS a press, +BUTTON@SECONDS held from then, ?@SECONDS a test)\n"
		"       codes --speed next|previous SPEED...";
	if( !args.empty() && args[0] == "--speed" )
	{
		if( args.size() < 3 || ( args[1] != "next" && args[1] != "previous" ) )
			return CoreToolUsage( szUsage );
		// Each speed is tried by itself: ApplyOptionCode changes fSpeed through the pointer, and
		// the next round starts again from its own argument.
		for( size_t i = 2; i < args.size(); ++i )
		{
			float fSpeed = float( atof( args[i].c_str() ) );
			CodePlayerOptions po;
			po.pfScrollSpeed = &fSpeed;
			CodeDetector::ApplyOptionCode( args[1] == "next" ? CodeDetector::CODE_NEXT_SCROLL_SPEED : CodeDetector::CODE_PREVIOUS_SCROLL_SPEED, po );
			printf( "%s -> %g\n", args[i].c_str(), fSpeed );
		}
		return 0;
	}
	if( args.empty() )
		return CoreToolUsage( szUsage );
	std::string sGame = "dance";
	std::vector<std::string> asEvents;
	// Starts at 1 because args[0] is the definition. Events are known by their "@", so "--game"
	// may stand before, between or after them.
	for( size_t i = 1; i < args.size(); ++i )
	{
		if( args[i] == "--game" && i + 1 < args.size() )
			sGame = args[++i];
		else if( args[i].find( '@' ) != std::string::npos )
			asEvents.push_back( args[i] );
		else
			return CoreToolUsage( szUsage );
	}
	if( !StartToolGame( sGame ) )
		return 1;
	const Game *pGame = ToolGame();

	CodeItem code;
	// A definition that does not load is reported as disabled, and the events are still played
	// against it. szTypes is indexed by m_Type, so its texts must keep the order of that enum.
	const bool bLoaded = code.Load( pGame, args[0] );
	static const char *const szTypes[] = { "sequence", "hold and press", "tap" };
	if( bLoaded )
		printf( "%s: %s of %d buttons within %g s\n", args[0].c_str(), szTypes[code.m_Type], int( code.m_aButtonsToPress.size() ), code.m_fMaxSecondsBack );
	else
		printf( "%s: disabled\n", args[0].c_str() );

	// Held buttons go through the filter and the default keyboard keys.
	InputQueue::SetClock( ToolClock );
	INPUTQUEUE = new InputQueue;
	INPUTFILTER = new InputFilter;
	InputMapper::KEYMAPS_PATH = "/dev/null/Keymaps.ini"; // the defaults only; never saved
	INPUTMAPPER = new InputMapper;
	for( const std::string &sEvent: asEvents )
	{
		const std::string sWhat = sEvent.substr( 0, sEvent.find( '@' ) );
		g_fNow = float( atof( sEvent.substr( sEvent.find( '@' ) + 1 ).c_str() ) );
		if( sWhat == "?" )
		{
			printf( "%g: %s\n", g_fNow, code.EnteredCode( GAME_CONTROLLER_1 ) ? "yes" : "no" );
			continue;
		}
		// "+Left" is a hold on "Left": the sign is cut off before the name is looked up.
		const bool bHold = !sWhat.empty() && sWhat[0] == '+';
		const GameButton gb = pGame->ButtonNameToIndex( bHold ? sWhat.substr( 1 ) : sWhat );
		if( gb == GAME_BUTTON_INVALID )
		{
			fprintf( stderr, "unknown button \"%s\"\n", sWhat.c_str() );
			return 1;
		}
		const GameInput gi( GAME_CONTROLLER_1, gb );
		// A hold needs a device key, so the button is turned back into the key of its default slot
		// and reported to the filter as down. Nothing here releases it, so it stays down for the
		// events after it. The update of length 0 lets the filter take the press in without time
		// passing. A plain press skips the filter and goes straight into the queue.
		if( bHold )
		{
			DeviceInput di;
			if( INPUTMAPPER->GameToDevice( gi, InputMapper::DEFAULTS_SLOT, di ) )
			{
				DeviceInput held( di.device, di.button, 1 );
				held.ts.Touch();
				INPUTFILTER->ButtonPressed( held, true );
			}
			INPUTFILTER->Update( 0 );
		}
		else
			INPUTQUEUE->RememberInput( gi );
	}
	return 0;
}

CoreToolCommand g_Keymap( "keymap", "keymap FILE [--game NAME] [--joystick DESCRIPTION]... [--clear] [--save OUT]  (the bindings read, stand-in joysticks mapped, then saved)", Keymap );
CoreToolCommand g_Codes( "codes", "codes DEFINITION [--game NAME] EVENT... | codes --speed next|previous SPEED...  (a button code against timed presses)", Codes );
}
