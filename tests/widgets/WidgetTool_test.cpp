#include "core/global.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

namespace
{
std::string Widget( const std::string &sArgs, int *piExit = nullptr )
{
	return RunTool( "widgettool", sArgs, piExit );
}
}

// A range past the bar's end wraps into a second thumb piece.
TEST( WidgetTool, ScrollBarThumbPieces )
{
	int iExit = -1;
	EXPECT_EQ( Widget( "scrollbar --height 216 --range 0.75,0.25", &iExit ),
		"bar 216, content 200, range 0.75..0.25\n  thumb 1: -100 to -50\n  thumb 2: 50 to 100\n" );
	EXPECT_EQ( iExit, 0 );
}

// Three rooms fill the nine rows of the ring in turn; a step moves the ring
// by one and plays the change sound.
TEST( WidgetTool, WheelRingAndStep )
{
	int iExit = -1;
	const std::string s = Widget( "wheel --group RoomWheel --items 3 --script 'move 1'", &iExit );
	EXPECT_EQ( iExit, 0 ) << s;
	const size_t iMove = s.find( "move 1\n" );
	ASSERT_NE( iMove, std::string::npos ) << s;
	EXPECT_NE( s.substr( 0, iMove ).find( "  rows: 2 0 1 2 0 1 2 0 1\n" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "  sound: start RoomWheel change.wav\n", iMove ), std::string::npos ) << s;
	EXPECT_NE( s.find( "  state SELECTING, selection 1, offset 1,", iMove ), std::string::npos ) << s;
	EXPECT_NE( s.find( "  rows: 0 1 2 0 1 2 0 1 2\n", iMove ), std::string::npos ) << s;
}

// The default theme's list: Start released on Turn opens it; Mirror
// chosen goes to the game state and underlines Turn back on the top menu.
TEST( WidgetTool, OptionsListChoosesAndPops )
{
	int iExit = -1;
	const std::string s = Widget( "optionslist --input 'right; start down; start up; right; start; start up; select up'", &iExit );
	EXPECT_EQ( iExit, 0 ) << s;
	const size_t iPush = s.find( "start up\n  menus: Main > Turn\n" );
	ASSERT_NE( iPush, std::string::npos ) << s;
	EXPECT_NE( s.find( "  broadcast: OptionsListPushP1\n", iPush ), std::string::npos ) << s;
	const size_t iChosen = s.find( "  broadcast: OptionsListStartP1\n", iPush );
	ASSERT_NE( iChosen, std::string::npos ) << s;
	EXPECT_NE( s.find( "  options: Mirror\n", iChosen ), std::string::npos ) << s;
	const size_t iPop = s.find( "select up\n  menus: Main\n  cursor: 1\n", iChosen );
	ASSERT_NE( iPop, std::string::npos ) << s;
	EXPECT_NE( s.find( "  > 1 Turn [underlined]\n", iPop ), std::string::npos ) << s;
}

// The default theme's timer from 2 s in quarter seconds, held for one
// frame: a warning at 1, none at 0, then the expiry message.
TEST( WidgetTool, TimerCountsDown )
{
	int iExit = -1;
	const std::string s = Widget( "timer --seconds 2 --dt 0.25 --stall 0.5", &iExit );
	EXPECT_EQ( iExit, 0 ) << s;
	EXPECT_NE( s.find( "set 2: 02 00\n" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "stall at 0.5\n0.75: 01 50 (stalled)\n1: 01 25\n" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "warning 1 sound start MenuTimer tick.wav\n" ), std::string::npos ) << s;
	EXPECT_NE( s.find( ": 00 00 message 5\n" ), std::string::npos ) << s;
	EXPECT_EQ( s.find( "warning 0" ), std::string::npos ) << s;
}

TEST( WidgetTool, UsageErrors )
{
	for( const char *sz: { "", "nosuch", "scrollbar", "scrollbar --height 216", "wheel --items 3", "timer --seconds 3",
		"optionslist --player 3", "optionslist --input 'jump'" } )
	{
		int iExit = -1;
		Widget( sz, &iExit );
		EXPECT_EQ( iExit, 2 ) << sz;
	}
}
