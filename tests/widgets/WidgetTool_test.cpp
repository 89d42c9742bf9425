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

TEST( WidgetTool, UsageErrors )
{
	for( const char *sz: { "", "nosuch", "scrollbar", "scrollbar --height 216", "wheel --items 3" } )
	{
		int iExit = -1;
		Widget( sz, &iExit );
		EXPECT_EQ( iExit, 2 ) << sz;
	}
}
