// Runs alone: key presses typed into a window in real time
#include "core/global.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <sstream>

TEST( InputTool, DevInputReadsAndWritesBack )
{
	int iExit = -1;
	// Runs the real program. The quotes are for the shell, as the MIDI button's name contains a
	// space.
	const std::string s = RunTool( "inputtool", "devinput Key_A key_a JOY3_r-left 'Midi_Midi 60' Para1_MENU_LEFT Foo_Left Joy1 Key_unknown", &iExit );
	EXPECT_EQ( iExit, 0 );
	// An unknown button name is still read as true, with button 514 on the keyboard. A text
	// without a button part is false, with button -1 and nothing to write back.
	EXPECT_EQ( s,
		"Key_A: device 0, button 514, true, written \"Key_unknown\"\n"
		"key_a: device 0, button 97, true, written \"Key_a\"\n"
		"JOY3_r-left: device 3, button 12, true, written \"Joy3_R-Left\"\n"
		"Midi_Midi 60: device 19, button 60, true, written \"Midi_Midi 60\"\n"
		"Para1_MENU_LEFT: device 20, button 7, true, written \"Para1_MENU_LEFT\"\n"
		"Foo_Left: device 23, button 514, true, written \"\"\n"
		"Joy1: device 23, button -1, false, written \"\"\n"
		"Key_unknown: device 0, button 0, true, written \"Key_unknown\"\n" );
	// Without any text to read the tool ends with its usage error, 2.
	RunTool( "inputtool", "devinput", &iExit );
	EXPECT_EQ( iExit, 2 );
}

TEST( InputTool, EventsWithoutAWindowListOnlyTheTestKeyboard )
{
	int iExit = -1;
	const std::string s = RunTool( "inputtool", "events --drivers DirectInput,,Foo --seconds 0.1", &iExit, true );
	EXPECT_EQ( iExit, 0 );
	EXPECT_NE( s.find( "Unknown input handler name: Foo" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "device Key: MonkeyKeyboard\nready\n" ), std::string::npos ) << s;
	// The X11 keyboard belongs to a window, so without --window it must not be listed.
	EXPECT_EQ( s.find( "X11 keyboard" ), std::string::npos ) << s;
}

// The MIDI and HID decoders the drivers use, on bytes from the command line.
TEST( InputTool, MidiParseAndHidDecode )
{
	// In "90 3C 64 3C 00" the second note has no status byte and uses the one before it (MIDI
	// running status); value 0 means release. A clock byte F8 inside a message is reported first
	// and does not disturb it, and a system exclusive block is skipped. Notes on another channel
	// (91) or from 100 up press nothing. HID reports are read as a little-endian number with the
	// report ID lowest, and a cleared bit means a pressed button: FF FD FF gives 0xFFFDFF00 and
	// START.
	const struct { const char *szArgs, *szOut; } cases[] = {
		{ "midi-parse 90 3C 64 3C 00",
			"90 3C 64: midi_type 144, midi_controlnum 60, midi_value 100, press Midi_Midi 60\n"
			"90 3C 00: midi_type 144, midi_controlnum 60, midi_value 0, release Midi_Midi 60\n2 messages\n" },
		{ "midi-parse 903CF864",
			"F8: midi_type 248, midi_controlnum 0, midi_value 0\n"
			"90 3C 64: midi_type 144, midi_controlnum 60, midi_value 100, press Midi_Midi 60\n2 messages\n" },
		{ "midi-parse F0 01 02 F7 B0 07 7F", "B0 07 7F: midi_type 176, midi_controlnum 7, midi_value 127\n1 message\n" },
		{ "midi-parse 91 3C 64 90 6E 64",
			"91 3C 64: midi_type 145, midi_controlnum 60, midi_value 100\n"
			"90 6E 64: midi_type 144, midi_controlnum 110, midi_value 100, Invalid button 110,100\n2 messages\n" },
		{ "hid-decode para FF FF FF", "report 00 FF FF FF, value 0xFFFFFF00\nPara1 down: none\n" },
		{ "hid-decode para FFFDFF", "report 00 FF FD FF, value 0xFFFDFF00\nPara1 down: START\n" },
		{ "hid-decode pump FD FB FF", "report 00 FD FB FF, value 0xFFFBFD00\nPump1 down: UL, P2 DR\n" },
		// Numbered: the report ID is the first byte; a short read counts as released.
		{ "hid-decode para --numbered 01 FF FD", "report 01 FF FD FF, value 0xFFFDFF01\nPara1 down: START\n" },
	};
	for( const auto &c: cases )
	{
		int iExit = -1;
		EXPECT_EQ( RunTool( "inputtool", c.szArgs, &iExit ), c.szOut ) << c.szArgs;
		EXPECT_EQ( iExit, 0 ) << c.szArgs;
	}
	// No bytes, half a byte, digits that are not hexadecimal, an unknown board, and a board
	// without a report are all usage errors.
	for( const char *szBad: { "midi-parse", "midi-parse 9", "midi-parse XY", "hid-decode keyboard FF", "hid-decode pump", "hid-decode pump --numbered" } )
	{
		int iExit = -1;
		RunTool( "inputtool", szBad, &iExit );
		EXPECT_EQ( iExit, 2 ) << szBad;
	}
}

// Every board, MIDI, HID and serial driver by name; none finds hardware here,
// but MIDI bytes from a file reach the filter and the themes' "MidiIn".
TEST( InputTool, EventsWithTheDeviceDriversAndMidiBytesFromAFile )
{
	TestDir dir;
	// The length is passed because the bytes contain a zero, at which a plain C string would end.
	// The third data pair, 3C 00, again relies on the status byte 90 before it.
	dir.WriteFile( "midi", std::string( "\x90\x3C\x64\x3C\x00\xB0\x07\x7F", 8 ) );
	int iExit = -1;
	const std::string s = RunTool( "inputtool", "events --drivers=MIDI,Para,Pump,Iow,PIUIO,MK3,HBT --midi-input " + dir.HostPath( "midi" ) + " --seconds 0.3", &iExit, true );
	EXPECT_EQ( iExit, 0 );
	EXPECT_EQ( s.find( "Unknown input handler name" ), std::string::npos ) << s;
	// The sound library's own error messages must not leak into the output when there is no MIDI
	// hardware.
	EXPECT_EQ( s.find( "ALSA lib" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "InputHandler_PIUIO: Could not establish a connection with the I/O device." ), std::string::npos ) << s;
	EXPECT_NE( s.find( "InputHandler_Iow: could not establish a connection with the I/O device." ), std::string::npos ) << s;
	EXPECT_NE( s.find( "device Midi: Win32_MIDI\nready\n" ), std::string::npos ) << s;
	// The theme side gets all three messages, including the controller change (176), which has no
	// button and so makes no input event.
	EXPECT_NE( s.find( "MidiIn 144,60,100\nMidiIn 144,60,0\nMidiIn 176,7,127\n" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "IET_FIRST_PRESS Midi_Midi 60 " ), std::string::npos ) << s;
	EXPECT_NE( s.find( "IET_RELEASE Midi_Midi 60 " ), std::string::npos ) << s;
}

namespace
{
// The events the tool printed: "TYPE Device_button" per line, stamps left off.
std::vector<std::string> EventLines( const std::string &sOut )
{
	// Cuts each line at its last space, not its first: key names such as "KP enter" contain spaces
	// themselves, and the stamp is the final field.
	std::vector<std::string> v;
	std::istringstream in( sOut );
	std::string sLine;
	while( std::getline( in, sLine ) )
		if( sLine.compare( 0, 4, "IET_" ) == 0 )
			v.push_back( sLine.substr( 0, sLine.rfind( ' ' ) ) );
	return v;
}

double StampOf( const std::string &sLine )
{
	return atof( sLine.substr( sLine.rfind( ' ' ) + 1 ).c_str() );
}

// The lights command's changes: each line's time and its eight cabinet lamps.
std::vector<std::pair<double, std::string>> CabinetChanges( const std::string &sOut )
{
	// atof() reads the time at the start of the line and stops at the first character after it.
	// The label "cabinet " is eight characters long, and the eight lamps follow it as digits 0 and
	// 1.
	std::vector<std::pair<double, std::string>> v;
	std::istringstream in( sOut );
	std::string sLine;
	while( std::getline( in, sLine ) )
		if( sLine.find( " cabinet " ) != std::string::npos )
			v.emplace_back( atof( sLine.c_str() ), sLine.substr( sLine.find( "cabinet " ) + 8, 8 ) );
	return v;
}
}

// The X keyboard from real key presses (XTest) on a server of the test's own.
TEST( InputTool, EventsFromTheKeyboardOfTheGameWindow )
{
	if( RunCommand( "command -v xdotool" ).empty() )
		GTEST_SKIP() << "xdotool is not installed";
	// A server of its own keeps the typed keys away from any other window and makes the focus
	// predictable.
	PrivateXServer x;
	ASSERT_TRUE( x.IsRunning() );
	const std::string sEnv = "DISPLAY=" + x.Name() + " ";

	FILE *p = popen( ( sEnv + TOOLS_DIR "/inputtool events --drivers DirectInput --window --seconds 4" ).c_str(), "r" );
	ASSERT_NE( p, nullptr );
	std::string sOut, aWindows[2];
	char szLine[512];
	int iWindows = 0;
	// Waits for "ready", so that no key is sent before the windows exist, and picks up their two
	// ids on the way. If the tool ends early the loop ends too, and the check on the count fails.
	while( fgets( szLine, sizeof( szLine ), p ) )
	{
		sOut += szLine;
		unsigned long iId;
		if( iWindows < 2 && sscanf( szLine, "window %lu", &iId ) == 1 )
			aWindows[iWindows++] = std::to_string( iId );
		if( std::string( szLine ) == "ready\n" )
			break;
	}
	ASSERT_EQ( iWindows, 2 ) << sOut;
	const std::string sXdo = sEnv + "xdotool ";
	RunCommand( sXdo + "windowfocus --sync " + aWindows[0] + " key a" );
	RunCommand( sXdo + "keydown b sleep 0.8 keyup b" );
	// c goes down in the first window and up in the second, so the first one sees the focus leave
	// but not the key-up.
	RunCommand( sXdo + "keydown c windowfocus --sync " + aWindows[1] + " sleep 0.1 keyup c" );
	RunCommand( sXdo + "windowfocus --sync " + aWindows[0] + " key Up KP_Enter Home Pause Print Menu backslash" );
	// Reads to the end of the output before closing the pipe; the tool stops by itself after its 4
	// seconds.
	while( fgets( szLine, sizeof( szLine ), p ) )
		sOut += szLine;
	EXPECT_EQ( pclose( p ), 0 );

	EXPECT_NE( sOut.find( "device Key: X11 keyboard\n" ), std::string::npos ) << sOut;
	std::vector<std::string> v = EventLines( sOut );
	std::vector<std::string> expected = { "IET_FIRST_PRESS Key_a", "IET_RELEASE Key_a", "IET_FIRST_PRESS Key_b" };
	// Guards the iterators below, which start at the fourth event.
	ASSERT_GE( v.size(), 6u ) << sOut;
	// b held 0.8 s: the engine's repeats from 0.375 s on, then one release.
	size_t i = 3;
	int iRepeats = 0;
	while( i < v.size() && v[i] == "IET_SLOW_REPEAT Key_b" )
		++i, ++iRepeats;
	// At 0.375, 0.5, 0.625 and 0.75 s four repeats are due within 0.8 s. The range allows for how
	// exactly xdotool keeps its pause.
	EXPECT_GE( iRepeats, 2 ) << sOut;
	EXPECT_LE( iRepeats, 5 ) << sOut;
	// Takes the repeats out, so that the rest can be compared as one fixed list whatever their
	// number.
	v.erase( v.begin() + 3, v.begin() + i );
	// c is let go when the focus moves, with no key-up seen.
	for( const char *szKey: { "b", "c" } )
	{
		if( std::string( szKey ) == "c" )
			expected.push_back( "IET_FIRST_PRESS Key_c" );
		expected.push_back( std::string( "IET_RELEASE Key_" ) + szKey );
	}
	// The engine's own names for the keys typed above: Print is "prtsc" and backslash is the
	// character itself.
	for( const char *szKey: { "up", "KP enter", "home", "pause", "prtsc", "menu", "\\" } )
	{
		expected.push_back( std::string( "IET_FIRST_PRESS Key_" ) + szKey );
		expected.push_back( std::string( "IET_RELEASE Key_" ) + szKey );
	}
	EXPECT_EQ( v, expected ) << sOut;

	// The first repeat of b comes 0.375 s after its press (give or take a frame).
	const size_t iPress = sOut.find( "IET_FIRST_PRESS Key_b" );
	const size_t iRepeat = sOut.find( "IET_SLOW_REPEAT Key_b" );
	ASSERT_NE( iRepeat, std::string::npos );
	// Each substring runs from the event to the end of its line, so that StampOf() finds the stamp
	// behind the last space.
	const double fDelay = StampOf( sOut.substr( iRepeat, sOut.find( '\n', iRepeat ) - iRepeat ) ) -
		StampOf( sOut.substr( iPress, sOut.find( '\n', iPress ) - iPress ) );
	EXPECT_NEAR( fDelay, 0.375, 0.1 );
}

namespace
{
bool Contains( const std::string &s, const std::string &sPart ) { return s.find( sPart ) != std::string::npos; }
}

TEST( InputTool, KeymapReadsBySlotAndMapsTwoOfThreeJoysticks )
{
	TestDir dir;
	dir.WriteFile( "Keymaps.ini", "[dance]\nController1_Left=Key_a,Key_a\n"
		"Controller1_Up=Key_b,Key_c,Key_d,Key_e,Key_f,Key_g,Key_h\nController3_Left=Key_x\nController1_Nonsense=Key_y\n" );
	int iExit = -1;
	std::string s = RunTool( "inputtool", "keymap " + ShellQuote( dir.HostPath( "Keymaps.ini" ) ), &iExit );
	EXPECT_EQ( iExit, 0 );
	// The same rules as in the mapper's own tests: a key bound twice keeps its later slot, and the
	// last slot holds the default.
	EXPECT_TRUE( Contains( s, "Controller1_Left=,Key_a,,,Key_left\n" ) ) << s;
	EXPECT_TRUE( Contains( s, "Controller1_Up=Key_b,Key_c,Key_d,Key_e,Key_up\n" ) ) << s;
	EXPECT_FALSE( Contains( s, "Key_x" ) || Contains( s, "Key_y" ) ) << s;
	// Shown only, never saved.
	EXPECT_FALSE( Contains( dir.ReadFile( "Keymaps.ini" ), "Key_left" ) );

	const std::string sJoy = " --joystick 'GIC USB Joystick'";
	// The option is given three times for three equal joysticks, but there are just two
	// controllers to map. After --clear the default keys are gone as well, so slot 0 alone is
	// filled.
	s = RunTool( "inputtool", "keymap " + ShellQuote( dir.HostPath( "Keymaps.ini" ) ) + " --clear" + sJoy + sJoy + sJoy, &iExit, true );
	EXPECT_TRUE( Contains( s, "Controller1_Left=Joy1_16,,,,\n" ) ) << s;
	EXPECT_TRUE( Contains( s, "Controller2_Left=Joy2_16,,,,\n" ) ) << s;
	EXPECT_FALSE( Contains( s, "Joy3" ) ) << s;

	// --save names another file, so the map that was read stays as it is.
	RunTool( "inputtool", "keymap " + ShellQuote( dir.HostPath( "Keymaps.ini" ) ) + " --clear --save " + ShellQuote( dir.HostPath( "empty.ini" ) ), &iExit );
	EXPECT_EQ( iExit, 0 );
	const std::string sEmpty = dir.ReadFile( "empty.ini" );
	// Buttons with nothing bound are still written, with an empty value, and lines end in CR LF.
	EXPECT_TRUE( Contains( sEmpty, "[dance]" ) && Contains( sEmpty, "Controller2_UpRight=\r\n" ) ) << sEmpty;

	// A file that is not there is an error, not the default map.
	s = RunTool( "inputtool", "keymap " + ShellQuote( dir.HostPath( "nosuch.ini" ) ), &iExit, true );
	EXPECT_EQ( iExit, 1 ) << s;
	EXPECT_TRUE( Contains( s, "no file" ) && Contains( s, "nosuch.ini" ) ) << s;
	EXPECT_FALSE( Contains( s, "Controller1_Left=" ) ) << s;
	// Asking for a missing map must not create one either.
	EXPECT_FALSE( dir.Exists( "nosuch.ini" ) );
}

TEST( InputTool, CodesAgainstTimedPresses )
{
	// "Up@10" is a press at 10 s, "+MenuLeft@2" holds a button down from then on, and "?@10.2"
	// asks whether the code has been entered. Asking twice at 20.5 gives yes and then no, since a
	// match uses up its presses. A hold code shows -1 s because it has no time limit, and a code
	// with an unknown button is disabled and answers no.
	const struct { const char *szArgs; const char *szExpected; } cases[] = {
		{ "Up,Down Up@10 Left@10.1 Down@10.2 ?@10.2 Up@20 Down@20.5 ?@20.5 ?@20.5",
			"Up,Down: sequence of 2 buttons within 0.6 s\n10.2: no\n20.5: yes\n20.5: no\n" },
		{ "Left+Right Right@1 Left@1.04 ?@1.04 Left@2 Right@2.1 ?@2.1",
			"Left+Right: tap of 2 buttons within 0.05 s\n1.04: yes\n2.1: no\n" },
		{ "MenuLeft-Start Start@1 ?@1 +MenuLeft@2 Start@3 ?@3",
			"MenuLeft-Start: hold and press of 2 buttons within -1 s\n1: no\n3: yes\n" },
		{ "Left,Foo Left@1 ?@1", "Left,Foo: disabled\n1: no\n" },
		{ "--speed next 8 1.25", "8 -> 0.5\n1.25 -> 0.5\n" },
		{ "--speed previous 0.5 1.25", "0.5 -> 8\n1.25 -> 8\n" },
	};
	for( const auto &c: cases )
	{
		int iExit = -1;
		EXPECT_EQ( RunTool( "inputtool", std::string( "codes " ) + c.szArgs, &iExit ), c.szExpected ) << c.szArgs;
		EXPECT_EQ( iExit, 0 );
	}
}

TEST( InputTool, LightsTestAutoCycleAndCoinPulses )
{
	int iExit = -1;
	std::string s = RunTool( "inputtool", "lights --mode TestAutoCycle --seconds 9", &iExit );
	EXPECT_EQ( iExit, 0 );
	EXPECT_TRUE( Contains( s, "driver SystemMessage\ndriver ActorMessage\ndriver External\n" ) ) << s;
	EXPECT_TRUE( Contains( s, " Start=6 " ) ) << s;
	// One change a second, the eight lamps in turn and round again.
	const std::vector<std::pair<double, std::string>> aChanges = CabinetChanges( s );
	// Changes at 0, 1, ... 9 s make ten.
	ASSERT_EQ( aChanges.size(), 10u ) << s;
	for( size_t i = 0; i < aChanges.size(); ++i )
	{
		EXPECT_NEAR( aChanges[i].first, double( i ), 0.05 ) << s;
		// One lamp is lit at a time. The change at 8 s is back at the first lamp, as 8 % 8 is 0.
		std::string sLamps( 8, '0' );
		sLamps[i % 8] = '1';
		EXPECT_EQ( aChanges[i].second, sLamps ) << s;
	}

	s = RunTool( "inputtool", "lights --mode Gameplay --game pump --coins 2 --blink BassLeft 0 --seconds 0.5", &iExit );
	EXPECT_TRUE( Contains( s, " Start=5 " ) ) << s;
	std::vector<double> aOn;
	std::istringstream in2( s );
	std::string sLine;
	// The coin state of the cabinet line before, carried along so that a pulse spread over several
	// lines is counted once, at its start.
	bool bCoin = false;
	while( std::getline( in2, sLine ) )
	{
		if( sLine.find( " cabinet " ) == std::string::npos )
			continue;
		const bool b = Contains( sLine, "coin 1" );
		if( b && !bCoin )
			aOn.push_back( atof( sLine.c_str() ) );
		bCoin = b;
	}
	// Two coins must show as two separate pulses. If the counter did not go off in between, just
	// one start would be found here.
	ASSERT_EQ( aOn.size(), 2u ) << s;
	EXPECT_GE( aOn[1] - aOn[0], 0.199 ) << s;
}

// In a menu the marquee chases the lights beat, a lamp a beat at the tool's
// tempo, and the joined side's button lamps blink on the even beats.
TEST( InputTool, LightsMenuChaseFollowsTheTempo )
{
	int iExit = -1;
	// At 60 beats a minute a beat lasts one second, so 1.5 s hold beats 0 and 1 and therefore two
	// changes.
	const std::string s = RunTool( "inputtool", "lights --mode Menu --joined 1 --seconds 1.5 --bpm 60", &iExit );
	EXPECT_EQ( iExit, 0 );
	const std::vector<std::pair<double, std::string>> aChanges = CabinetChanges( s );
	// MarqueeUpLeft with the left buttons at beat 0, then MarqueeLrRight.
	ASSERT_EQ( aChanges.size(), 2u ) << s;
	EXPECT_EQ( aChanges[0].second, "10001000" ) << s;
	EXPECT_NEAR( aChanges[1].first, 1.0, 0.02 ) << s;
	// Beat 1 is odd: the chase has moved on and the button lamp is dark.
	EXPECT_EQ( aChanges[1].second, "00010000" ) << s;
}

TEST( InputTool, LightsDriversG15AndUsb )
{
	int iExit = -1;
	std::string s = RunTool( "inputtool", "lights --drivers G15,,Bogus --seconds 0.1", &iExit, true );
	EXPECT_TRUE( Contains( s, "Could not establish a connection with G15." ) ) << s;
	// An empty name is passed over and an unknown one adds no driver. G15 stays in the list
	// although it has no connection, and the three standard drivers follow the ones asked for.
	EXPECT_TRUE( Contains( s, "driver G15\ndriver SystemMessage\ndriver ActorMessage\ndriver External\n" ) ) << s;

	s = RunTool( "inputtool", "g15 0x0100 --xor 0", &iExit );
	// 43 rows by 5 columns are 215 pixels and 13 rows by 12 columns are 156, together 371.
	EXPECT_TRUE( Contains( s, "region rows 0-42 columns 40-44: 215 pixels\nregion rows 15-27 columns 84-95: 156 pixels\n371 pixels\n" ) ) << s;
	// A byte holds eight rows of one column. Row 42 is bit 2 (0x04) in the sixth band of rows, and
	// 5 * 160 + 159 = 959; the byte set is 32 further on, at 991.
	EXPECT_EQ( RunTool( "inputtool", "g15 --pixel 42 159" ), "byte 0 = 0x03\nbyte 991 = 0x04\n" );

	// This machine's buses, with no board on them.
	s = RunTool( "inputtool", "usb list", &iExit );
	EXPECT_EQ( iExit, 0 );
	// The number of devices is left open, as it depends on the machine.
	EXPECT_TRUE( Contains( s, " devices\n" ) ) << s;
	s = RunTool( "inputtool", "usb open ZYNIO", &iExit, true );
	EXPECT_EQ( iExit, 1 );
	EXPECT_TRUE( Contains( s, "ZYNIO: not opened" ) ) << s;
	// Either message will do: a machine may have buses without the board, or no buses that can be
	// searched at all.
	EXPECT_TRUE( Contains( s, "USBDriver::Open(): no device found." ) || Contains( s, "USBDriver::Open(): usb_find_busses: " ) ) << s;

	// Lamp n is bit 32 - n, so 1 is the highest bit and 32 the lowest. 5 and 7 give 0x8000000 +
	// 0x2000000 = 0xA000000, with the empty field between them ignored; 0 and 33 are out of range
	// and give no bit.
	s = RunTool( "inputtool", "lightsmap 32 1 5,,7 0 33" );
	EXPECT_EQ( s, "32: 0x1 \"32\"\n1: 0x80000000 \"1\"\n5,,7: 0xA000000 \"5,7\"\n0: 0x0 \"\"\n33: 0x0 \"\"\n" );
}
