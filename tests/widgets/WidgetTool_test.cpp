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
	EXPECT_NE( s.find( "set 2: 02\n" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "stall at 0.5\n0.75: 01 (stalled)\n1: 01\n" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "warning 1 sound start MenuTimer tick.wav\n" ), std::string::npos ) << s;
	EXPECT_NE( s.find( ": 00 message 5\n" ), std::string::npos ) << s;
	EXPECT_EQ( s.find( "warning 0" ), std::string::npos ) << s;
}

// The default theme's speed list, imported at 1x for both players; the
// selections export as each player's speed.
TEST( WidgetTool, OptionRowImportSelectExport )
{
	int iExit = -1;
	const std::string s = Widget( "optionrow 'list,Speed' --select 1:3 --select 2:0", &iExit );
	EXPECT_EQ( iExit, 0 ) << s;
	for( const char *sz: { "definition \"Speed\"\n  select SelectOne, layout ShowAllInRow\n", "  P1 flags: 0 1 0 0 0 0 0 0, focus 1\n",
		"select\n  P1 flags: 0 0 0 1 0 0 0 0, focus 3\n", "export: mask 0\n  P1 options: \"\" -> \"2x\"\n  P2 options: \"\" -> \"0.5x\"\n" } )
		EXPECT_NE( s.find( sz ), std::string::npos ) << sz << "\n" << s;
	// A Lua row reloads on its message; one player only.
	const std::string sLua = Widget( "optionrow --players 1 \"lua,{Name='L';LayoutType='ShowOneInRow';SelectType='SelectMultiple';"
		"Choices={'a';'b'};ReloadRowMessages={'R'};LoadSelections=function(...) ({...})[2][2]=true end;SaveSelections=function() end}\" "
		"--reload R", &iExit );
	EXPECT_EQ( iExit, 0 ) << sLua;
	EXPECT_NE( sLua.find( "reload \"R\"\n" ), std::string::npos ) << sLua;
	EXPECT_EQ( sLua.find( "P2 flags" ), std::string::npos ) << sLua;
	EXPECT_EQ( Widget( "optionrow nosuch", &iExit ), "no handler for \"nosuch\"\n" );
	EXPECT_EQ( iExit, 1 );
}

// The theme given is the one used (the bundled ones behind it); a folder
// that is not there is an error, not the default theme.
TEST( WidgetTool, OptionRowUsesTheThemeGiven )
{
	TestDir dir;
	dir.WriteFile( "mine/metrics.ini", "[ScreenOptionsMaster]\nMine=1\nMine,1=name,Only\nMineDefault=\n" );
	int iExit = -1;
	std::string s = Widget( "optionrow --theme " + ShellQuote( dir.HostPath( "mine" ) ) + " --players 1 list,Mine", &iExit );
	EXPECT_EQ( iExit, 0 ) << s;
	EXPECT_NE( s.find( "definition \"Mine\"\n" ), std::string::npos ) << s;
	s = RunTool( "widgettool", "optionrow --theme " + ShellQuote( dir.HostPath( "nosuch" ) ) + " list,Speed", &iExit, true );
	EXPECT_EQ( iExit, 1 ) << s;
	EXPECT_NE( s.find( "widgettool: no theme folder" ), std::string::npos ) << s;
	EXPECT_EQ( s.find( "definition" ), std::string::npos ) << s;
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

// The wheel's groups take the default theme's group colours, one each, as
// in the engine.
TEST( WidgetTool, MusicWheelGroupsTakeTheThemesColours )
{
	TestDir dir;
	for( const char *szGroup: { "A", "B" } )
	{
		const std::string sDir = std::string( "Songs/" ) + szGroup + "/S/";
		dir.WriteFile( sDir + "m.wav", SoundTest::MakeWav16( 8000, 1, std::vector<int16_t>( 800, 0 ) ) );
		dir.WriteFile( sDir + "s.jx", "#TITLE:S;\n#MUSIC:m.wav;\n#BPMS:0=120;\n#NOTES:dance-single::Easy:1::\n1000\n0000\n0000\n0000\n;\n" );
	}
	int iExit = -1;
	const std::string s = Widget( "musicwheel --songs " + dir.HostPath() + " --sort Group", &iExit );
	EXPECT_EQ( iExit, 0 ) << s;
	// "r,g,b,a" of the group's section.
	auto Colour = [&]( const std::string &sSection ) {
		const std::string sAt = "section \"" + sSection + "\" (";
		const size_t i = s.find( sAt );
		return i == std::string::npos ? std::string() : s.substr( i + sAt.size(), s.find( ')', i ) - i - sAt.size() );
	};
	ASSERT_NE( Colour( "A" ), "" ) << s;
	EXPECT_NE( Colour( "A" ), "1,1,1,1" ) << s;
	EXPECT_NE( Colour( "A" ), Colour( "B" ) ) << s;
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
	const std::string s = Widget( "bannerwheel --songs " + dir.HostPath() + " --script 'right; group; play'", &iExit );
	EXPECT_EQ( iExit, 0 ) << s;
	EXPECT_NE( s.find( "load\n  songs: 7\n  slots: S0 S1 S2 S5 S6\n  selection 0 (S0)" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "right\n  slots: S0 S1 S2 S3 S6\n  selection 1 (S1)" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "group\n  slots:" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "selection 5 (S5)" ), std::string::npos ) << s;
	// The theme previews on Start, not on moves: "play" starts the sample.
	EXPECT_NE( s.find( "play\n" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "S5/m.wav" ), std::string::npos ) << "the preview music follows";
}

TEST( WidgetTool, UsageErrors )
{
	for( const char *sz: { "", "nosuch", "scrollbar", "scrollbar --height 216", "wheel --items 3", "optionrow", "optionrow --players 3 list,Speed",
		"optionrow list,Speed --select 3:0", "timer --seconds 3", "optionslist --player 3", "optionslist --input 'jump'",
		"banner", "banner --roulette --random", "banner --roulette --cache 4", "bannerwheel", "bannerwheel --songs" } )
	{
		int iExit = -1;
		Widget( sz, &iExit );
		EXPECT_EQ( iExit, 2 ) << sz;
	}
}

// The statistics widgets from a shell: the same figures the widget tests
// check, printed.
TEST( WidgetTool, StatsWidgets )
{
	int iExit = -1;
	std::string s = Widget( "radar --values 1,0,0,0,0", &iExit );
	EXPECT_EQ( iExit, 0 ) << s;
	EXPECT_NE( s.find( "radius 110\n  point 0: 0.0, -117.7\n" ), std::string::npos ) << s;

	s = Widget( "difflist --shown 6 --rows 10 --p1 1 --p2 8", &iExit );
	EXPECT_EQ( iExit, 0 ) << s;
	EXPECT_NE( s.find( "row 2: slot 2\nrow 3: slot 2.5, hidden\n" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "row 7: slot 3\n" ), std::string::npos ) << s;

	// Three songs of 60 s at rate 1.5: boundaries at a third and two thirds
	// of the 200-wide graph; a Great at 30 % ends the first colour.
	s = Widget( "lifegraph --life '0:0.5,54:0.5:W3,90:0.05,179:0.6' --combos '0+4:4,5+10:12,20+10:12' --songs 60,60,60 --rate 1.5 --colorize", &iExit );
	EXPECT_EQ( iExit, 0 ) << s;
	for( const char *sz: { "  segments 0-89: colour 1\n  segments 90-198: colour 3\n", "  boundary at x -33.3333\n  boundary at x 33.3333\n",
		"  marker at x 50.7538\n", "  bar 0 max:", "  bar 1 max:", "  number \"MAX COMBO 12\"" } )
		EXPECT_NE( s.find( sz ), std::string::npos ) << sz << "\n" << s;
	EXPECT_EQ( s.find( "bar 2" ), std::string::npos ) << s;

	s = Widget( "pane --songs '" TREVALION_SOURCE_DIR "' --song 'Trevalion Demos/Neon Stride' --difficulty Hard", &iExit );
	EXPECT_EQ( iExit, 0 ) << s;
	for( const char *sz: { "  MachineHighName: \"- EMPTY -\", level -1\n", "  ProfileHighScore: \"N/A\", level -1\n" } )
		EXPECT_NE( s.find( sz ), std::string::npos ) << sz << "\n" << s;

	for( const char *sz: { "radar --values 1,2", "difflist --rows 3", "lifegraph --songs 60", "pane --song x" } )
	{
		Widget( sz, &iExit );
		EXPECT_EQ( iExit, 2 ) << sz;
	}
}
