/*
 * Checks how a device and button pair is turned into text and back, as the key maps store it. A
 * text is split at its underscore into a device and a button name, each looked up by the device's
 * own rules. Unknown names still read as a valid text with an "invalid" button or no device, while
 * a text with a part missing is refused. The rest covers names over the whole range of numbers,
 * equality, characters, and the assertions on numbers out of range.
 */
#include "core/global.h"
#include "input/DeviceInput.h"
#include <gtest/gtest.h>

TEST( DeviceInput, ReadsTextsAsTheKeyMapsWriteThem )
{
	struct Case { const char *szText; bool bResult; int iDevice, iButton; const char *szWritten; };
	// Reading and writing need not agree: an unknown name is accepted but written back in another
	// form, as "Midi_Note 60" becomes "Midi_Midi 101". The rows with false lack a device or button
	// part, or have a device name that is too long.
	const Case cases[] =
	{
		{ "Key_A", true, DEVICE_KEYBOARD, KB_INVALID, "Key_unknown" }, // key names are case-sensitive
		{ "key_a", true, DEVICE_KEYBOARD, 'a', "Key_a" },              // device names are not
		{ "Key_left shift", true, DEVICE_KEYBOARD, KB_LSHIFT, "Key_left shift" },
		{ "Key_KP enter", true, DEVICE_KEYBOARD, KB_KP_ENTER, "Key_KP enter" },
		{ "Key_unk 321", true, DEVICE_KEYBOARD, 511, "Key_unk 321" },
		{ "Key_unknown", true, DEVICE_KEYBOARD, 0, "Key_unknown" },
		{ "JOY3_r-left", true, DEVICE_JOY3, JOY_ROT_LEFT, "Joy3_R-Left" },
		{ "Joy2_1", true, DEVICE_JOY2, JOY_1, "Joy2_1" },
		{ "Joy16_32", true, DEVICE_JOY16, NUM_JOYSTICK_BUTTONS - 1, "Joy16_32" },
		{ "Pump1_P2 UL", true, DEVICE_PUMP1, 6, "Pump1_P2 UL" },
		{ "Midi_Midi 60", true, DEVICE_MIDI, 60, "Midi_Midi 60" },
		{ "Midi_Note 60", true, DEVICE_MIDI, MIDI_INVALID, "Midi_Midi 101" },
		{ "Para1_START", true, DEVICE_PARA1, 6, "Para1_START" },
		{ "Para1_MENU_LEFT", true, DEVICE_PARA1, 7, "Para1_MENU_LEFT" },
		{ "Hardware Board_Up", true, DEVICE_HARDWARE_BOARD, JOY_UP, "Hardware Board_Up" },
		{ "Foo_Left", true, DEVICE_NONE, KB_INVALID, "" },
		{ "Joy1", false, DEVICE_NONE, -1, "" },
		{ "_Left", false, DEVICE_NONE, -1, "" },
		{ "Joy1_", false, DEVICE_NONE, -1, "" },
		{ "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA_Left", false, DEVICE_NONE, -1, "" },
	};
	for( const Case &c: cases )
	{
		SCOPED_TRACE( c.szText );
		DeviceInput di;
		EXPECT_EQ( di.FromString( c.szText ), c.bResult );
		EXPECT_EQ( di.device, c.iDevice );
		// The button is checked just for texts that were accepted; the -1 in the refused rows is
		// not compared.
		if( c.bResult )
			EXPECT_EQ( di.button, c.iButton );
		EXPECT_EQ( di.ToString(), c.szWritten );
	}

	// A long button part is cut to its first 31 characters.
	DeviceInput di;
	// A button name that is too long is cut and then simply not found, so the text still counts as
	// read. A device name that is too long is refused, as the last row above shows.
	EXPECT_TRUE( di.FromString( "Joy1_" + CStdString( 40, 'x' ) ) );
	EXPECT_EQ( di.button, JOY_INVALID );
}

TEST( DeviceInput, KeyNamesCoverTheWholeNumbering )
{
	EXPECT_EQ( DeviceButtonToString( DEVICE_KEYBOARD, ' ' ), "space" );
	// 65 is a capital 'A'. Keys are numbered by their small letters, which is also why "Key_A" is
	// not recognised.
	EXPECT_EQ( DeviceButtonToString( DEVICE_KEYBOARD, 65 ), "unknown" );
	EXPECT_EQ( DeviceButtonToString( DEVICE_KEYBOARD, 512 ), "unknown" );
	EXPECT_EQ( DeviceButtonToString( DEVICE_KEYBOARD, KB_OTHER_0 ), "unk 0" );
	EXPECT_EQ( DeviceButtonToString( DEVICE_KEYBOARD, KB_PRTSC ), "prtsc" );
	EXPECT_EQ( DeviceButtonToString( DEVICE_KEYBOARD, KB_F16 ), "F16" );
	EXPECT_EQ( DeviceButtonToString( DEVICE_KEYBOARD, KB_MENU ), "menu" );
	EXPECT_EQ( DeviceButtonToString( DEVICE_JOY1, JOY_INVALID ), "" );
	EXPECT_EQ( DeviceButtonToString( DEVICE_NONE, 3 ), "" );
	EXPECT_EQ( StringToDeviceButton( DEVICE_NONE, "a" ), KB_INVALID );
	// Every named code reads back as itself.
	for( int i = 1; i < NUM_KEYS; ++i )
	{
		// Codes without a name are skipped, since they share the text "unknown" and that reads
		// back as 0. For the same reason the loop starts at 1.
		const CStdString s = DeviceButtonToString( DEVICE_KEYBOARD, i );
		if( s != "unknown" )
			EXPECT_EQ( StringToDeviceButton( DEVICE_KEYBOARD, s ), i ) << s;
	}
	EXPECT_EQ( DeviceInput().ToString(), "" );
	EXPECT_EQ( InputDeviceToString( DEVICE_NONE ), "" );
	EXPECT_EQ( StringToInputDevice( "joy1" ), DEVICE_JOY1 );
	EXPECT_EQ( GetNumDeviceButtons( DEVICE_KEYBOARD ), 513 );
	EXPECT_EQ( GetNumDeviceButtons( DEVICE_HARDWARE_BOARD ), 56 );
}

TEST( DeviceInput, EqualityAndCharacters )
{
	// Level is left out of the comparison, so a press and its release compare as the same button.
	EXPECT_EQ( DeviceInput( DEVICE_JOY1, 3, 0.9f ), DeviceInput( DEVICE_JOY1, 3, 0 ) );
	EXPECT_NE( DeviceInput( DEVICE_JOY1, 3 ), DeviceInput( DEVICE_JOY2, 3 ) );
	// Down means a level above one half; exactly 0.5 is still up.
	EXPECT_TRUE( DeviceInput( DEVICE_JOY1, 0, 0.6f ).bDown );
	EXPECT_FALSE( DeviceInput( DEVICE_JOY1, 0, 0.5f ).bDown );
	EXPECT_FALSE( DeviceInput().IsValid() );
	EXPECT_EQ( DeviceInput( DEVICE_KEYBOARD, 'q' ).ToChar(), 'q' );
	EXPECT_EQ( DeviceInput( DEVICE_KEYBOARD, KB_KP_C7 ).ToChar(), '7' );
	EXPECT_EQ( DeviceInput( DEVICE_KEYBOARD, KB_KP_EQUAL ).ToChar(), '=' );
	EXPECT_EQ( DeviceInput( DEVICE_KEYBOARD, KB_F1 ).ToChar(), 0 );
	// The same number as the 'q' key, but only the keyboard yields characters.
	EXPECT_EQ( DeviceInput( DEVICE_JOY1, 'q' ).ToChar(), 0 );
}

TEST( DeviceInputDeathTest, OutOfRangeNumbersAreProgrammingErrors )
{
	// EXPECT_DEATH runs the call in a child process and matches the text against what it prints on
	// stderr, so the failed assertion does not end the test run.
	EXPECT_DEATH( InputDeviceToString( NUM_INPUT_DEVICES ), "Assertion 'x < NUM_INPUT_DEVICES' failed" );
	EXPECT_DEATH( DeviceButtonToString( DEVICE_JOY1, 60 ), "Assertion 'x < NUM_JOYSTICK_BUTTONS' failed" );
	EXPECT_DEATH( DeviceButtonToString( DEVICE_PUMP1, 11 ), "Assertion 'x < NUM_PUMP_PAD_BUTTONS' failed" );
	EXPECT_DEATH( DeviceButtonToString( DEVICE_PARA1, 9 ), "Assertion 'x < NUM_PARA_PAD_BUTTONS' failed" );
	EXPECT_DEATH( GetNumDeviceButtons( DEVICE_NONE ), "Assertion" );
}
