#ifndef DEVICE_INPUT_H
#define DEVICE_INPUT_H

// One key, button, axis direction or hat direction of one input device, with
// its analog level and the moment it changed; the device and button numbering
// and their text forms (key maps, input test screens, logs).

#include "core/global.h"
#include "core/RageTimer.h"

enum InputDevice
{
	DEVICE_KEYBOARD = 0,
	DEVICE_JOY1,
	DEVICE_JOY2, DEVICE_JOY3, DEVICE_JOY4, DEVICE_JOY5, DEVICE_JOY6, DEVICE_JOY7, DEVICE_JOY8,
	DEVICE_JOY9, DEVICE_JOY10, DEVICE_JOY11, DEVICE_JOY12, DEVICE_JOY13, DEVICE_JOY14, DEVICE_JOY15,
	DEVICE_JOY16,
	DEVICE_PUMP1,
	DEVICE_PUMP2,
	DEVICE_MIDI,
	DEVICE_PARA1,
	// Listed by the pressure-pad board, which reports its panels on joysticks.
	DEVICE_HARDWARE_BOARD,
	NUM_INPUT_DEVICES, // 22, names no device
	DEVICE_NONE        // 23
};
const int NUM_JOYSTICKS = DEVICE_JOY16 - DEVICE_JOY1 + 1;
const int NUM_PUMPS = 2;

typedef int DeviceButton;

// Keyboard key codes: the engine's own numbering. 33-64 and 91-126 are the
// characters themselves; 65-90 are never key codes.
enum
{
	KB_SPACE = 32,
	KB_DEL = 127, KB_BACK, KB_TAB, KB_ENTER, KB_PAUSE, KB_ESC,
	KB_F1, KB_F2, KB_F3, KB_F4, KB_F5, KB_F6, KB_F7, KB_F8, KB_F9, KB_F10,
	KB_F11, KB_F12, KB_F13, KB_F14, KB_F15, KB_F16,
	KB_LCTRL, KB_RCTRL, KB_LSHIFT, KB_RSHIFT, KB_LALT, KB_RALT, KB_LMETA, KB_RMETA,
	KB_LSUPER, KB_RSUPER, KB_MENU, KB_NUMLOCK, KB_SCRLLOCK, KB_CAPSLOCK, KB_PRTSC,
	KB_UP, KB_DOWN, KB_LEFT, KB_RIGHT, KB_INSERT, KB_HOME, KB_END, KB_PGUP, KB_PGDN,
	KB_KP_C0, KB_KP_C1, KB_KP_C2, KB_KP_C3, KB_KP_C4, KB_KP_C5, KB_KP_C6, KB_KP_C7,
	KB_KP_C8, KB_KP_C9, KB_KP_SLASH, KB_KP_ASTERISK, KB_KP_HYPHEN, KB_KP_PLUS,
	KB_KP_PERIOD, KB_KP_EQUAL, KB_KP_ENTER, // 189
	KB_OTHER_0,                                // 190: spare codes up to 511
	KB_LAST_OTHER = 511,
	NUM_KEYS = 513,     // codes 0-512
	KB_INVALID = 514
};

const int NUM_JOYSTICK_BUTTONS = 56;
const int NUM_PUMP_PAD_BUTTONS = 11;
const int NUM_MIDI_BUTTONS = 100;
const int NUM_PARA_PAD_BUTTONS = 9;
const int NUM_HARDWARE_BOARD_BUTTONS = 56;

// Joystick buttons: axis and hat directions, then the numbered buttons.
enum
{
	JOY_LEFT = 0, JOY_RIGHT, JOY_UP, JOY_DOWN,
	JOY_LEFT_2, JOY_RIGHT_2, JOY_UP_2, JOY_DOWN_2,
	JOY_Z_UP, JOY_Z_DOWN,
	JOY_ROT_UP, JOY_ROT_DOWN, JOY_ROT_LEFT, JOY_ROT_RIGHT,
	JOY_ROT_Z_UP, JOY_ROT_Z_DOWN,
	JOY_HAT_LEFT, JOY_HAT_RIGHT, JOY_HAT_UP, JOY_HAT_DOWN,
	JOY_AUX_1, JOY_AUX_2, JOY_AUX_3, JOY_AUX_4,
	JOY_1, // 24: joystick button "1"; "32" is 55
	JOY_INVALID = NUM_JOYSTICK_BUTTONS + 1
};
const int PUMP_INVALID = NUM_PUMP_PAD_BUTTONS + 1;
const int PARA_INVALID = NUM_PARA_PAD_BUTTONS + 1;
// A MIDI text that is not "Midi %d" reads as this.
const int MIDI_INVALID = NUM_MIDI_BUTTONS + 1;

int GetNumDeviceButtons( InputDevice device );
CStdString InputDeviceToString( InputDevice device );
InputDevice StringToInputDevice( const CStdString &s );
CStdString DeviceButtonToString( InputDevice device, DeviceButton button );
DeviceButton StringToDeviceButton( InputDevice device, const CStdString &s );

class DeviceInput
{
public:
	InputDevice device = DEVICE_NONE;
	DeviceButton button = -1;
	// 0..1 for axes; 0 or -1 (no analog level) for digital buttons.
	float level = 0;
	// From the level (above 0.5), not the press state: drivers pass that apart.
	bool bDown = false;
	// Zero: not stamped by the driver.
	RageTimer ts = RageZeroTimer;

	DeviceInput() {}
	DeviceInput( InputDevice d, DeviceButton b, float l = 0 ): device( d ), button( b ), level( l ), bDown( l > 0.5f ) {}
	DeviceInput( InputDevice d, DeviceButton b, float l, const RageTimer &t ):
		device( d ), button( b ), level( l ), bDown( l > 0.5f ), ts( t ) {}

	// Level, down flag and time stamp are not part of the identity.
	bool operator==( const DeviceInput &o ) const { return device == o.device && button == o.button; }
	bool operator!=( const DeviceInput &o ) const { return !( *this == o ); }
	bool operator<( const DeviceInput &o ) const
	{
		return device != o.device ? device < o.device : button < o.button;
	}

	bool IsValid() const { return device != DEVICE_NONE; }
	CStdString ToString() const;
	// True when both parts were read, even when a name was not found: the
	// caller checks the device and the button's range.
	bool FromString( const CStdString &s );
	// The character a keyboard key types, 0 for none.
	char ToChar() const;
};

#endif
