#include "core/global.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <sstream>

TEST( InputTool, DevInputReadsAndWritesBack )
{
	int iExit = -1;
	const std::string s = RunTool( "inputtool", "devinput Key_A key_a JOY3_r-left 'Midi_Midi 60' Para1_MENU_LEFT Foo_Left Joy1 Key_unknown", &iExit );
	EXPECT_EQ( iExit, 0 );
	EXPECT_EQ( s,
		"Key_A: device 0, button 514, true, written \"Key_unknown\"\n"
		"key_a: device 0, button 97, true, written \"Key_a\"\n"
		"JOY3_r-left: device 3, button 12, true, written \"Joy3_R-Left\"\n"
		"Midi_Midi 60: device 19, button 60, true, written \"Midi_Midi 60\"\n"
		"Para1_MENU_LEFT: device 20, button 7, true, written \"Para1_MENU_LEFT\"\n"
		"Foo_Left: device 23, button 514, true, written \"\"\n"
		"Joy1: device 23, button -1, false, written \"\"\n"
		"Key_unknown: device 0, button 0, true, written \"Key_unknown\"\n" );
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
	EXPECT_EQ( s.find( "X11 keyboard" ), std::string::npos ) << s;
}

namespace
{
// The events the tool printed: "TYPE Device_button" per line, stamps left off.
std::vector<std::string> EventLines( const std::string &sOut )
{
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
}

// The X keyboard from real key presses (XTest) on a server of the test's own.
TEST( InputTool, EventsFromTheKeyboardOfTheGameWindow )
{
	if( RunCommand( "command -v xdotool" ).empty() )
		GTEST_SKIP() << "xdotool is not installed";
	PrivateXServer x;
	ASSERT_TRUE( x.IsRunning() );
	const std::string sEnv = "DISPLAY=" + x.Name() + " ";

	FILE *p = popen( ( sEnv + TOOLS_DIR "/inputtool events --drivers DirectInput --window --seconds 4" ).c_str(), "r" );
	ASSERT_NE( p, nullptr );
	std::string sOut, aWindows[2];
	char szLine[512];
	int iWindows = 0;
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
	RunCommand( sXdo + "keydown c windowfocus --sync " + aWindows[1] + " sleep 0.1 keyup c" );
	RunCommand( sXdo + "windowfocus --sync " + aWindows[0] + " key Up KP_Enter Home Pause Print Menu backslash" );
	while( fgets( szLine, sizeof( szLine ), p ) )
		sOut += szLine;
	EXPECT_EQ( pclose( p ), 0 );

	EXPECT_NE( sOut.find( "device Key: X11 keyboard\n" ), std::string::npos ) << sOut;
	std::vector<std::string> v = EventLines( sOut );
	std::vector<std::string> expected = { "IET_FIRST_PRESS Key_a", "IET_RELEASE Key_a", "IET_FIRST_PRESS Key_b" };
	ASSERT_GE( v.size(), 6u ) << sOut;
	// b held 0.8 s: the engine's repeats from 0.375 s on, then one release.
	size_t i = 3;
	int iRepeats = 0;
	while( i < v.size() && v[i] == "IET_SLOW_REPEAT Key_b" )
		++i, ++iRepeats;
	EXPECT_GE( iRepeats, 2 ) << sOut;
	EXPECT_LE( iRepeats, 5 ) << sOut;
	v.erase( v.begin() + 3, v.begin() + i );
	// c is let go when the focus moves, with no key-up seen.
	for( const char *szKey: { "b", "c" } )
	{
		if( std::string( szKey ) == "c" )
			expected.push_back( "IET_FIRST_PRESS Key_c" );
		expected.push_back( std::string( "IET_RELEASE Key_" ) + szKey );
	}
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
	const double fDelay = StampOf( sOut.substr( iRepeat, sOut.find( '\n', iRepeat ) - iRepeat ) ) -
		StampOf( sOut.substr( iPress, sOut.find( '\n', iPress ) - iPress ) );
	EXPECT_NEAR( fDelay, 0.375, 0.1 );
}
