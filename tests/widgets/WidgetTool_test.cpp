#include "core/global.h"
#include "ImageCompare.h"
#include "TestSupport.h"
#include "../sound/SoundTestUtil.h"
#include "core/RageUtil.h"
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

// A song without a banner file shows the fallback; the roulette banner
// scrolls, its fade ring advancing once in the frame after the change and
// twice after.
TEST( WidgetTool, BannerFallbackAndRouletteScroll )
{
	TestDir dir;
	dir.WriteFile( "Song/m.wav", SoundTest::MakeWav16( 8000, 1, std::vector<int16_t>( 800, 0 ) ) );
	dir.WriteFile( "Song/s.jx", "#TITLE:S;\n#MUSIC:m.wav;\n#BPMS:0=120;\n#NOTES:dance-single::Easy:1::\n1000\n0000\n0000\n0000\n;\n" );
	int iExit = -1;
	std::string s = Widget( "banner --song " + dir.HostPath( "Song" ) + " --cache 3", &iExit );
	EXPECT_EQ( iExit, 0 ) << s;
	EXPECT_NE( s.find( "Common fallback banner" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "  cached copy: no\n  ring index: 1\n  scrolling: no\n" ), std::string::npos ) << s;

	s = Widget( "banner --roulette --dt 0.25 --steps 2", &iExit );
	EXPECT_EQ( iExit, 0 ) << s;
	EXPECT_NE( s.find( "  scrolling: yes\n" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "step 1 (t 0.25)\n  coords: (0.125," ), std::string::npos ) << s;
	EXPECT_NE( s.find( "step 2 (t 0.5)\n  coords: (0.375," ), std::string::npos ) << s;
}

// Seven songs: the window of five around song 0 holds 0, 1, 2, 5, 6; a step
// right brings in song 3; the group jump goes from A to B.
TEST( WidgetTool, BannerWheelSlotsAndJump )
{
	TestDir dir;
	ImageCompare::Image img( 32, 10, 0x808080FF );
	for( int i = 0; i < 7; ++i )
	{
		const std::string sDir = ssprintf( "Songs/%s/S%d/", i < 5 ? "A" : "B", i );
		dir.WriteFile( sDir + "b.png", "" );
		ASSERT_EQ( ImageCompare::SavePNG( dir.HostPath( sDir + "b.png" ), img ), "" );
		dir.WriteFile( sDir + "m.wav", SoundTest::MakeWav16( 8000, 1, std::vector<int16_t>( 800, 0 ) ) );
		dir.WriteFile( sDir + "s.jx", ssprintf( "#TITLE:S%d;\n#MUSIC:m.wav;\n#BANNER:b.png;\n#BPMS:0=120;\n"
			"#NOTES:dance-single::Easy:1::\n1000\n0000\n0000\n0000\n;\n", i ) );
	}
	dir.WriteFile( "Courses/.keep", "" );
	int iExit = -1;
	const std::string s = Widget( "bannerwheel --songs " + dir.HostPath() + " --script 'right; group'", &iExit );
	EXPECT_EQ( iExit, 0 ) << s;
	EXPECT_NE( s.find( "load\n  songs: 7\n  slots: S0 S1 S2 S5 S6\n  selection 0 (S0)" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "right\n  slots: S0 S1 S2 S3 S6\n  selection 1 (S1)" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "group\n  slots:" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "selection 5 (S5)" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "S5/m.wav" ), std::string::npos ) << "the preview music follows";
}

TEST( WidgetTool, UsageErrors )
{
	for( const char *sz: { "", "nosuch", "scrollbar", "scrollbar --height 216", "wheel --items 3", "banner", "banner --roulette --random",
		"banner --roulette --cache 4", "bannerwheel", "bannerwheel --songs" } )
	{
		int iExit = -1;
		Widget( sz, &iExit );
		EXPECT_EQ( iExit, 2 ) << sz;
	}
}
