/*
 * Converts device and button pairs to text such as "Joy1_Left" and back, and keyboard buttons to
 * characters. A button number means something only together with its device, so both directions
 * first pick the device's own naming: a table, a computed key name or a number. Tables are indexed
 * by the enum values, and searching them in order gives the reverse lookup. Values that are not
 * known come back as the device's invalid value or as empty text.
 */
#include "core/global.h"
#include "input/DeviceInput.h"
#include "core/RageUtil.h"

#include <cctype>

namespace
{
// Indexed by InputDevice, like g_iDeviceButtons below; a new device needs an entry at the same
// place in both.
const char *const g_szDeviceNames[NUM_INPUT_DEVICES] =
{
	"Key",
	"Joy1", "Joy2", "Joy3", "Joy4", "Joy5", "Joy6", "Joy7", "Joy8",
	"Joy9", "Joy10", "Joy11", "Joy12", "Joy13", "Joy14", "Joy15", "Joy16",
	"Pump1", "Pump2",
	"Midi",
	"Para1",
	"Hardware Board",
};

const int g_iDeviceButtons[NUM_INPUT_DEVICES] =
{
	NUM_KEYS,
	NUM_JOYSTICK_BUTTONS, NUM_JOYSTICK_BUTTONS, NUM_JOYSTICK_BUTTONS, NUM_JOYSTICK_BUTTONS,
	NUM_JOYSTICK_BUTTONS, NUM_JOYSTICK_BUTTONS, NUM_JOYSTICK_BUTTONS, NUM_JOYSTICK_BUTTONS,
	NUM_JOYSTICK_BUTTONS, NUM_JOYSTICK_BUTTONS, NUM_JOYSTICK_BUTTONS, NUM_JOYSTICK_BUTTONS,
	NUM_JOYSTICK_BUTTONS, NUM_JOYSTICK_BUTTONS, NUM_JOYSTICK_BUTTONS, NUM_JOYSTICK_BUTTONS,
	NUM_PUMP_PAD_BUTTONS, NUM_PUMP_PAD_BUTTONS,
	NUM_MIDI_BUTTONS,
	NUM_PARA_PAD_BUTTONS,
	NUM_HARDWARE_BOARD_BUTTONS,
};

// Covers only the buttons before JOY_1; from there on the names are numbers made by
// JoyButtonToString.
const char *const g_szJoyButtonNames[JOY_1] =
{
	"Left", "Right", "Up", "Down", "Left2", "Right2", "Up2", "Down2",
	"Z-Up", "Z-Down", "R-Up", "R-Down", "R-Left", "R-Right", "ZR-Up", "ZR-Down",
	"H-Left", "H-Right", "H-Up", "H-Down", "Aux1", "Aux2", "Aux3", "Aux4",
};

const char *const g_szPumpButtonNames[NUM_PUMP_PAD_BUTTONS] =
{
	"UL", "UR", "MID", "DL", "DR", "Esc", "P2 UL", "P2 UR", "P2 MID", "P2 DL", "P2 DR",
};

const char *const g_szParaButtonNames[NUM_PARA_PAD_BUTTONS] =
{
	"L", "UL", "U", "UR", "R", "SELECT", "START", "MENU_LEFT", "MENU_RIGHT",
};

// Names of 127-189, in code order.
const char *const g_szNamedKeys[] =
{
	"delete", "backspace", "tab", "enter", "pause", "escape",
	"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "F13", "F14", "F15", "F16",
	"left ctrl", "right ctrl", "left shift", "right shift", "left alt", "right alt",
	"left meta", "right meta", "left wnd", "right wnd", "menu", "num lock", "scroll lock", "caps lock", "prtsc",
	"up", "down", "left", "right", "insert", "home", "end", "pgup", "pgdn",
	"KP 0", "KP 1", "KP 2", "KP 3", "KP 4", "KP 5", "KP 6", "KP 7", "KP 8", "KP 9",
	"KP /", "KP *", "KP -", "KP +", "KP .", "KP =", "KP enter",
};
// KeyName indexes the table by x - KB_DEL up to KB_OTHER_0, so a missing or extra name must stop
// the build.
static_assert( ARRAYLEN( g_szNamedKeys ) == KB_OTHER_0 - KB_DEL, "key name table" );

CStdString KeyName( int x )
{
	if( x == KB_SPACE )
		return "space";
	// Printable ASCII names itself, apart from the capitals 65 to 90, which fall through to
	// "unknown".
	if( ( x >= 33 && x <= 64 ) || ( x >= 91 && x <= 126 ) )
		return CStdString( 1, char( x ) );
	if( x >= KB_DEL && x < KB_OTHER_0 )
		return g_szNamedKeys[x - KB_DEL];
	if( x >= KB_OTHER_0 && x <= KB_LAST_OTHER )
		return ssprintf( "unk %i", x - KB_OTHER_0 );
	return "unknown";
}

// The names are computed once, so reading a name is a table search.
const std::vector<CStdString> &KeyNames()
{
	// A local static is filled at the first call and kept, so the reference returned stays valid.
	static const std::vector<CStdString> names = []
	{
		std::vector<CStdString> v;
		for( int i = 0; i < NUM_KEYS; ++i )
			v.push_back( KeyName( i ) );
		return v;
	}();
	return names;
}

bool EqualNoCase( const char *a, const CStdString &b )
{
	return CStdString( a ).CompareNoCase( b ) == 0;
}

// N is deduced from the table, so the search covers it exactly. The first match wins, and iInvalid
// lets each caller choose what a miss returns.
template<int N>
int FindNoCase( const char *const (&names)[N], const CStdString &s, int iInvalid )
{
	for( int i = 0; i < N; ++i )
		if( EqualNoCase( names[i], s ) )
			return i;
	return iInvalid;
}

CStdString JoyButtonToString( int x )
{
	// Tested before the asserts, so an unset button gives empty text and does not fail the range
	// check.
	if( x == JOY_INVALID )
		return CStdString();
	ASSERT( x < NUM_JOYSTICK_BUTTONS );
	ASSERT( x >= 0 );
	if( x < JOY_1 )
		return g_szJoyButtonNames[x];
	// Numbered buttons count from 1: JOY_1 gives "1" and JOY_1 + 2 gives "3".
	return ssprintf( "%d", x - JOY_1 + 1 );
}

int StringToJoyButton( const CStdString &s )
{
	const int i = FindNoCase( g_szJoyButtonNames, s, -1 );
	if( i != -1 )
		return i;
	// Compares with the generated names and parses nothing, so "3" is found but "03" is not.
	for( int x = JOY_1; x < NUM_JOYSTICK_BUTTONS; ++x )
		if( JoyButtonToString( x ) == s )
			return x;
	return JOY_INVALID;
}

CStdString PumpButtonToString( int x )
{
	if( x == PUMP_INVALID )
		return CStdString();
	ASSERT( x < NUM_PUMP_PAD_BUTTONS );
	ASSERT( x >= 0 );
	return g_szPumpButtonNames[x];
}

CStdString ParaButtonToString( int x )
{
	if( x == PARA_INVALID )
		return CStdString();
	ASSERT( x < NUM_PARA_PAD_BUTTONS );
	ASSERT( x >= 0 );
	return g_szParaButtonNames[x];
}

bool IsJoystickNamed( InputDevice d )
{
	// The board has no names of its own; it reports like a joystick.
	return ( d >= DEVICE_JOY1 && d <= DEVICE_JOY16 ) || d == DEVICE_HARDWARE_BOARD;
}
}

int GetNumDeviceButtons( InputDevice device )
{
	ASSERT( device >= 0 && device < NUM_INPUT_DEVICES );
	return g_iDeviceButtons[device];
}

CStdString InputDeviceToString( InputDevice x )
{
	if( x == DEVICE_NONE )
		return CStdString();
	ASSERT( x < NUM_INPUT_DEVICES );
	ASSERT( x >= 0 );
	return g_szDeviceNames[x];
}

InputDevice StringToInputDevice( const CStdString &s )
{
	return InputDevice( FindNoCase( g_szDeviceNames, s, DEVICE_NONE ) );
}

CStdString DeviceButtonToString( InputDevice device, DeviceButton button )
{
	if( device == DEVICE_KEYBOARD )
		return KeyName( button );
	if( IsJoystickNamed( device ) )
		return JoyButtonToString( button );
	if( device == DEVICE_PUMP1 || device == DEVICE_PUMP2 )
		return PumpButtonToString( button );
	if( device == DEVICE_MIDI )
		return ssprintf( "Midi %d", button );
	if( device == DEVICE_PARA1 )
		return ParaButtonToString( button );
	return CStdString();
}

DeviceButton StringToDeviceButton( InputDevice device, const CStdString &s )
{
	if( device == DEVICE_KEYBOARD )
	{
		// Keys must match in case, unlike pad buttons: "F1" is found, "f1" is not. Codes that
		// share the name "unknown" read back as the first of them.
		const std::vector<CStdString> &names = KeyNames();
		for( int i = 0; i < NUM_KEYS; ++i )
			if( names[i] == s )
				return i;
		return KB_INVALID;
	}
	if( IsJoystickNamed( device ) )
		return StringToJoyButton( s );
	if( device == DEVICE_PUMP1 || device == DEVICE_PUMP2 )
		return FindNoCase( g_szPumpButtonNames, s, PUMP_INVALID );
	if( device == DEVICE_MIDI )
	{
		int i;
		char c;
		// The %c catches trailing text: "Midi 5" converts one item and is accepted, while "Midi
		// 5x" converts two and is refused.
		if( sscanf( s.c_str(), "Midi %d%c", &i, &c ) == 1 )
			return i;
		return MIDI_INVALID;
	}
	if( device == DEVICE_PARA1 )
		return FindNoCase( g_szParaButtonNames, s, PARA_INVALID );
	return KB_INVALID;
}

CStdString DeviceInput::ToString() const
{
	if( device == DEVICE_NONE )
		return CStdString();
	return InputDeviceToString( device ) + "_" + DeviceButtonToString( device, button );
}

bool DeviceInput::FromString( const CStdString &s )
{
	// The device is the text up to the first underscore; the button is all
	// the rest, so names holding an underscore ("MENU_LEFT") read back.
	const size_t iSep = s.find( '_' );
	// Refuses text without an underscore, with nothing on either side of it, or with a device part
	// over 31 characters. The button member keeps its old value in that case.
	if( iSep == CStdString::npos || iSep == 0 || iSep > 31 || iSep + 1 == s.size() )
	{
		device = DEVICE_NONE;
		return false;
	}
	const CStdString sDevice = s.substr( 0, iSep );
	// "Para1_MENU_LEFT" gives "Para1" and "MENU_LEFT"; a button part is cut after 31 characters.
	const CStdString sButton = s.substr( iSep + 1, 31 );
	device = StringToInputDevice( sDevice );
	button = StringToDeviceButton( device, sButton );
	// True says only that the text had both parts. An unknown device name still ends as
	// DEVICE_NONE with KB_INVALID, so callers that need a real device must check the members.
	return true;
}

char DeviceInput::ToChar() const
{
	if( device != DEVICE_KEYBOARD )
		return 0;
	// Codes below 128 are passed on as the character of the same value; shift and other modifiers
	// play no part here.
	if( button >= 0 && button < 128 )
		return char( button );
	// The keypad digits are consecutive codes, so KB_KP_C0 + 7 gives '7'.
	if( button >= KB_KP_C0 && button <= KB_KP_C9 )
		return char( '0' + button - KB_KP_C0 );
	switch( button )
	{
	case KB_KP_SLASH: return '/';
	case KB_KP_ASTERISK: return '*';
	case KB_KP_HYPHEN: return '-';
	case KB_KP_PLUS: return '+';
	case KB_KP_PERIOD: return '.';
	case KB_KP_EQUAL: return '=';
	// Keys that type no character here, such as the arrows and function keys, give 0, the same
	// answer as for other devices.
	default: return 0;
	}
}
