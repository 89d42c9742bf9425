/*
 * Runs the themetool program as a child process and checks what it prints and the exit code it
 * returns. Each test builds its themes in a ThemeRoot, and Run hands that folder to the tool, so
 * tests share no theme files of their own. Standard error is left out of the result unless a test
 * asks for it, which is how the plain comparisons stay free of warnings. A failed command is
 * expected to end with exit code 1.
 */
#include "core/global.h"
#include "TestSupport.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// Theme folders under a root of the test's own, run through themetool.
struct ThemeRoot
{
	TestDir dir;
	void Theme( const std::string &sName, const std::string &sMetrics ) { dir.WriteFile( "Themes/" + sName + "/metrics.ini", sMetrics ); }
	// Puts --root straight after the subcommand: "chain --theme B" runs as "chain --root 'folder'
	// --theme B". The arguments must therefore contain a space; without one the second substr
	// would start past the end and throw.
	std::string Run( const std::string &sArgs, int *piExit = nullptr, bool bStderr = false )
	{
		int iExit = 0;
		std::string s = RunTool( "themetool", sArgs.substr( 0, sArgs.find( ' ' ) ) + " --root " + ShellQuote( dir.HostPath() ) +
			sArgs.substr( sArgs.find( ' ' ) ), &iExit, bStderr );
		if( piExit )
			*piExit = iExit;
		// Removes a single newline, so empty lines that belong to the output are kept.
		if( !s.empty() && s.back() == '\n' )
			s.pop_back();
		return s;
	}
};
}

TEST( ThemeTool, FallbackChains )
{
	ThemeRoot r;
	r.Theme( "A", "[Common]\nX=1\n" );
	r.Theme( "B", "[Global]\nFallbackTheme=A\n" );
	// B names A, and default ends the chain although neither theme mentions it.
	EXPECT_EQ( r.Run( "chain --theme B" ), "B A default" );
	EXPECT_EQ( r.Run( "chain --theme A" ), "A default" );
	// An unknown theme is left out of the chain instead of ending the tool with an error.
	EXPECT_EQ( r.Run( "chain --theme nosuch" ), "default" );

	ThemeRoot loop;
	loop.Theme( "A", "[Global]\nFallbackTheme=B\n" );
	loop.Theme( "B", "[Global]\nFallbackTheme=A\n" );
	int iExit = 0;
	EXPECT_NE( loop.Run( "chain --theme A", &iExit, true ).find( "Circular theme fallback references" ), std::string::npos );
	EXPECT_EQ( iExit, 1 );

	// T1 to T17 each name the next theme and T18 names none, so the chain is 18 themes deep
	// without repeating. Such depth must not be taken for a loop.
	ThemeRoot deep;
	for( int i = 1; i < 18; ++i )
		deep.Theme( "T" + std::to_string( i ), "[Global]\nFallbackTheme=T" + std::to_string( i + 1 ) + "\n" );
	deep.Theme( "T18", "[Common]\n" );
	EXPECT_EQ( deep.Run( "chain --theme T1", &iExit ).substr( 0, 6 ), "T1 T2 " );
	EXPECT_EQ( iExit, 0 );

	// The default theme may name a fallback of its own; it then comes first and is not added again
	// at the end.
	ThemeRoot def;
	def.Theme( "default", "[Global]\nFallbackTheme=X\n" );
	def.Theme( "X", "[Common]\n" );
	EXPECT_EQ( def.Run( "chain --theme default" ), "default X" );
}

TEST( ThemeTool, MetricsFollowGroupFallbacksAndTypes )
{
	ThemeRoot r;
	r.Theme( "A", "[ScreenFoo]\nX=2\n[ScreenBar]\nX=1\n" );
	// B's ScreenFoo has no X but falls back to ScreenBar, where B has X=1. The group fallback
	// inside B is tried before theme A, whose ScreenFoo would give 2.
	r.Theme( "B", "[Global]\nFallbackTheme=A\n[ScreenFoo]\nFallback=ScreenBar\n[ScreenBar]\nX=1\n"
		"[M]\nAt=@1+2\nLines=a::b\nZero= 0 \nPoint=0.9\nTen=10\nExpr=2>1\nF=+0.25 // comment\nBad=red\nStar=&blackstar;\n" );
	// As a boolean, 0 with spaces around it and 0.9 are false, while 10 and the expression 2>1 are
	// true. "--as raw" prints the text as written, with its plus sign and comment, where "--as f"
	// gives 0.25. A colour that can't be read becomes opaque white.
	struct { const char *szArgs, *szOut; } aCases[] = {
		{ "metric --theme B ScreenFoo X", "1" },
		{ "metric --theme A ScreenFoo X", "2" },
		{ "metric --theme B M At", "3" },
		{ "metric --theme B M Lines", "a\nb" },
		{ "metric --theme B --as b M Zero", "false" },
		{ "metric --theme B --as b M Point", "false" },
		{ "metric --theme B --as b M Ten", "true" },
		{ "metric --theme B --as b M Expr", "true" },
		{ "metric --theme B --as f M F", "0.25" },
		{ "metric --theme B --as raw M F", "+0.25 // comment" },
		{ "metric --theme B --as c M Bad", "1,1,1,1" },
		{ "metric --theme B M Star", "\xE2\x98\x85" },
		{ "metric --theme B --as f Common ScreenWidth", "640" },
		{ "metric --theme B M Missing", "" },
	};
	for( auto &t: aCases )
		EXPECT_EQ( r.Run( t.szArgs ), t.szOut ) << t.szArgs;
	// The same call as in the table, now with standard error, shows the warning that went with the
	// white.
	EXPECT_EQ( r.Run( "metric --theme B --as c M Bad", nullptr, true ).find( "The color value 'red' for metric 'M : Bad' is invalid." ) != std::string::npos, true );

	// Neither theme defines Foo in [Common], so the value can only come from the override, written
	// as group::name=value. Text that does not fit this form ends the tool.
	EXPECT_EQ( r.Run( "metric --args '--metric=Common::Foo=Bar' --theme B Common Foo" ), "Bar" );
	int iExit = 0;
	EXPECT_NE( r.Run( "metric --args --metric=nonsense --theme B Common Foo", &iExit, true ).find( "Invalid argument \"--metric=nonsense\"" ), std::string::npos );
	EXPECT_EQ( iExit, 1 );
}

TEST( ThemeTool, LuaRunsSandboxedWithTheThemeScripts )
{
	ThemeRoot r;
	// The height matters further down: with an aspect ratio of 1.7777778 the logical width becomes
	// 480 * 1.7777778 = 853.3, read back as 853.
	r.dir.WriteFile( "Themes/default/metrics.ini", "[Common]\nScreenWidth=640\nScreenHeight=480\n" );
	// A stub for the theme's Serialize, the function that turns the Lua tables kept by profiles
	// into text.
	r.dir.WriteFile( "Themes/default/Scripts/Serialize.lua", "function Serialize(v) return 'return nil' end\n" );
	r.dir.WriteFile( "Themes/default/Scripts/Globals.lua", "WHO = 'default'\n" );
	r.dir.WriteFile( "Themes/Child/Scripts/Globals.lua", "WHO = 'child'\n" );
	r.Theme( "Child", "[Common]\n" );
	// Both themes have a Globals.lua, and the child's value must be the one left standing.
	EXPECT_EQ( r.Run( "lua --theme Child -e 'return WHO'" ), "child" );
	EXPECT_EQ( r.Run( "lua -e 'return WHO, THEME:GetCurThemeName(), type(MESSAGEMAN)'" ), "default default userdata" );
	// Eight names and eight nils: theme scripts must not reach host files, processes, the
	// environment or the module loader through these.
	EXPECT_EQ( r.Run( "lua -e 'return io, package, debug, require, string.dump, os.execute, os.getenv, os.setlocale'" ),
		"nil nil nil nil nil nil nil nil" );
	int iExit = 0;
	r.Run( "lua -e \"return dofile('/etc/hostname')\"", &iExit );
	EXPECT_EQ( iExit, 1 );
	// dofile does work for a path below the root. The script returns nothing, so "or WHO" hands
	// back the global it has set.
	EXPECT_EQ( r.Run( "lua -e \"return dofile('Themes/default/Scripts/Globals.lua') or WHO\"" ), "default" );
	// Byte 27 followed by "Lua" is how a compiled Lua chunk starts. loadstring answers with nil
	// and a message, so the script itself goes on.
	EXPECT_EQ( r.Run( "lua -e \"return loadstring(string.char(27)..'Lua')\"" ), "nil precompiled chunks are not accepted" );
	// With no display the desktop is the logical screen.
	EXPECT_EQ( r.Run( "lua --args '--DisplayAspectRatio=1.7777778' -e 'return SCREEN_WIDTH'" ), "853" );
	// Neither returning a function nor asking for an unknown metric is a failure, so only the exit
	// code is compared.
	r.Run( "lua -e 'return math.sin' ", &iExit );
	EXPECT_EQ( iExit, 0 );
	r.Run( "lua -e 'return THEME:GetMetric(\"M\", \"@@\")' ", &iExit );
	EXPECT_EQ( iExit, 0 );
}

// A runaway loop and a runaway allocation end the call with an error naming
// the script, instead of hanging or taking the machine's memory.
TEST( ThemeTool, RunawayLuaEndsWithAnErrorNamingTheScript )
{
	ThemeRoot r;
	r.dir.WriteFile( "Themes/default/metrics.ini", "[Common]\nScreenWidth=640\nScreenHeight=480\n" );
	int iExit = 0;
	// The empty loop allocates nothing, so it can only be ended by the instruction limit.
	const std::string sLoop = r.Run( "lua -e 'while true do end'", &iExit, true );
	EXPECT_EQ( iExit, 1 );
	EXPECT_NE( sLoop.find( "[string \"-e\"]:1: instruction limit of 100000000 in one call reached" ), std::string::npos ) << sLoop;
	// Each round keeps a string of 2^20 bytes, so a budget of 32 MB is spent after about 32 rounds
	// at most. Appending #t makes every string different, so no two can share storage. The second
	// script checks that less than 8192 KB, or 8 MB, is in use afterwards.
	const std::string sGrow = r.Run( "lua --args '--LuaMemoryLimitMB=32' -e 'local t = {} while true do t[#t + 1] = (\"x\"):rep(2^20) .. #t end' "
		"-e 'return collectgarbage(\"count\") < 8192'", &iExit, true );
	// The second script succeeds, yet the failure of the first still decides the exit code.
	EXPECT_EQ( iExit, 1 );
	EXPECT_NE( sGrow.find( "[string \"-e\"]: not enough memory (the Lua memory budget is spent)" ), std::string::npos ) << sGrow;
	// The state gave the refused script's memory back and runs on.
	EXPECT_NE( sGrow.find( "true" ), std::string::npos ) << sGrow;
}

TEST( ThemeTool, CommandsAndAliases )
{
	ThemeRoot r;
	// Each part between semicolons becomes one method call on self: its first word is the method
	// and the rest are the arguments.
	EXPECT_EQ( r.Run( "cmd 'diffuse,1,0,0,1;linear,0.5;x,100'" ),
		"return function(self,parent)\n\tself:diffuse(1,0,0,1)\n\tself:linear(0.5)\n\tself:x(100)\nend" );
	int iExit = 0;
	r.Run( "cmd ' '", &iExit );
	EXPECT_EQ( iExit, 1 );
	// Known aliases become UTF-8 characters and an unknown one stays as written. The number 70000
	// is above 65535 and comes out as the replacement character U+FFFD, while hexadecimal 2605 is
	// the black star.
	EXPECT_EQ( r.Run( "aliases '&hka;&KKA;&nosuch;&#70000;&x2605;'" ), "\xE3\x81\x8B\xE3\x82\xAB&nosuch;\xEF\xBF\xBD\xE2\x98\x85" );
	r.Run( "charmap CP1252", &iExit );
	EXPECT_EQ( iExit, 0 );
	r.Run( "charmap latin1", &iExit );
	EXPECT_EQ( iExit, 1 );
}

TEST( ThemeTool, DesktopSizeComesFromTheDisplay )
{
	int iExit = 0;
	// The test needs a virtual display, so a machine without xvfb-run skips it instead of failing.
	RunCommand( "command -v xvfb-run >/dev/null", &iExit );
	if( iExit != 0 )
		GTEST_SKIP() << "no xvfb-run";
	// Calls the tool directly instead of through ThemeRoot, so no --root is passed and the final
	// newline stays in the output.
	const std::string sOut = RunCommand( "env -u DISPLAY xvfb-run -a -s '-screen 0 1024x768x24' " + std::string( TOOLS_DIR ) +
		"/themetool lua --theme default -e 'return SCREEN_CENTER_X, DISPLAY_WIDTH, VESK_EXE'", &iExit );
	// The centre is half of the logical width, 640 / 2 = 320, whatever the screen; the display
	// width is the 1024 of the virtual screen.
	EXPECT_EQ( sOut, "320 1024 true\n" );
}

TEST( ThemeTool, ElementPathsAndTheirFatalEnds )
{
	ThemeRoot r;
	r.Theme( "A", "[Common]\n" );
	r.dir.WriteFile( "Themes/A/Graphics/Foo bar.png", "" );
	EXPECT_EQ( r.Run( "path --theme A Graphics 'Foo bar'" ), "Themes/A/Graphics/Foo bar.png" );
	// The shipped default theme answers what A lacks.
	EXPECT_EQ( r.Run( "path --theme A graphics 'Foo gone'" ), "Themes/default/Graphics/_missing.png" );
	// With --optional a miss gives an empty answer instead of the placeholder.
	EXPECT_EQ( r.Run( "path --theme A --optional Sounds 'Foo gone'" ), "" );
	int iExit = 0;
	// In this category the search finds no placeholder either, so a required element that is
	// missing ends the tool.
	EXPECT_NE( r.Run( "path --theme A Other 'Foo gone'", &iExit, true ).find(
		"Theme element 'Other/Foo gone' could not be found in 'Themes/A/' or 'Themes/default/'." ), std::string::npos );
	EXPECT_EQ( iExit, 1 );
}

TEST( ThemeTool, CommonMetrics )
{
	ThemeRoot r;
	r.Theme( "A", "[Common]\nDifficultiesToShow=beginner,,hard\nStepsTypesToHide=dance-double\n" );
	const std::string sOut = r.Run( "common --theme A --game dance" );
	// The leading newline ties the match to the start of a line; without it the line for
	// CourseDifficultiesToShow, which ends in the same words, could match too.
	EXPECT_NE( sOut.find( "\nDifficultiesToShow=Beginner,Hard\n" ), std::string::npos ) << sOut;
	EXPECT_NE( sOut.find( "\nStepsTypesToShow=dance-single,dance-couple," ), std::string::npos ) << sOut;
	EXPECT_NE( sOut.find( "WindowTitle=Trevalion\n" ), std::string::npos ) << "from the shipped default";
	const std::string sNoGame = r.Run( "common --theme A" );
	// StepsTypesToShow is the last line, and Run has already removed the final newline, so rfind
	// lands just before this line.
	EXPECT_EQ( sNoGame.substr( sNoGame.rfind( '\n' ) ), "\nStepsTypesToShow=" ) << "no game is current";

	// An unknown name is fatal in these lists, and so is a list with no entries left, as the lone
	// comma gives.
	struct { const char *szMetrics, *szError; } aFatal[] = {
		{ "DifficultiesToShow=beginner,bogus", "\"bogus\"" },
		{ "DifficultiesToShow=,", "DifficultiesToShow" },
		{ "CourseDifficultiesToShow=x", "Unknown CourseDifficulty \"x\" in CourseDifficultiesToShow" },
	};
	for( auto &t: aFatal )
	{
		ThemeRoot bad;
		bad.Theme( "A", std::string( "[Common]\n" ) + t.szMetrics + "\n" );
		int iExit = 0;
		EXPECT_NE( bad.Run( "common --theme A", &iExit, true ).find( t.szError ), std::string::npos ) << t.szMetrics;
		EXPECT_EQ( iExit, 1 ) << t.szMetrics;
	}
}

TEST( ThemeTool, NoteSkinsAndAnnouncers )
{
	ThemeRoot r;
	r.dir.WriteFile( "NoteSkins/dance/Metal/Down Tap Note 16x8.png", "" );
	r.dir.WriteFile( "NoteSkins/dance/Metal/metrics.ini", "[Down]\nX=7\n" );
	// The folder is called Metal, but names are listed in lower case.
	EXPECT_EQ( r.Run( "noteskin --game dance names" ), "default\nmetal" );
	// The path repeats the skin name as it was asked for, not as the folder spells it.
	EXPECT_EQ( r.Run( "noteskin --game dance path metal Down 'Tap Note'" ), "NoteSkins/dance/metal/Down Tap Note 16x8.png" );
	EXPECT_EQ( r.Run( "noteskin --game dance metric metal Down X" ), "7" );
	EXPECT_EQ( r.Run( "noteskin --game dance metric metal Down TapNoteAnimationLengthInBeats" ), "1" ) << "from the shipped base";
	int iExit = 0;
	// A key is looked up under the button first and then in [NoteDisplay]; when both lack it, the
	// tool ends.
	EXPECT_NE( r.Run( "noteskin --game dance metric metal Down Nothing", &iExit, true ).find(
		"Could not read metric '[Down] Nothing' or '[NoteDisplay] Nothing' in 'metal'" ), std::string::npos );
	EXPECT_EQ( iExit, 1 );

	r.dir.WriteFile( "Announcers/Alpha/select style intro/a.wav", "" );
	r.dir.WriteFile( "Announcers/Beta/x/b.wav", "" );
	// A folder with this name is not listed as an announcer, although it holds a sound like the
	// others.
	r.dir.WriteFile( "Announcers/empty/x/c.wav", "" );
	EXPECT_EQ( r.Run( "announcer names" ), "Alpha\nBeta" );
	// After the last announcer comes one empty name, and then the cycle starts again at Alpha.
	EXPECT_EQ( r.Run( "announcer next 4" ), "Alpha\nBeta\n\nAlpha" );
	// The request uses the screen's name while the folder is called "select style intro"; the
	// lookup has to match the two.
	EXPECT_EQ( r.Run( "announcer path alpha 'ScreenSelectStyle intro'" ), "Announcers/alpha/select style intro/" );
}

TEST( ThemeTool, LuaSeesTheStatsAndUnlocks )
{
	ThemeRoot r;
	// With an empty UnlockNames there are no unlocks, so FindCode below has nothing to find.
	r.Theme( "default", "[Common]\nScreenWidth=640\nScreenHeight=480\n[Unlocks]\nUnlockNames=\n" );
	r.dir.WriteFile( "Themes/default/Scripts/Serialize.lua", "function Serialize(v) return 'return nil' end\n" );
	EXPECT_EQ( r.Run( "lua -e 'return STATSMAN:GetBestGrade(), STATSMAN:GetWorstGrade()'" ), "21 0" );
	// select('#') counts the returned values: 0 means that the call returned nothing at all, not a
	// nil. Tiers count from zero, so Tier03 is 2.
	EXPECT_EQ( r.Run( "lua -e \"return select('#', STATSMAN:GetPlayedStageStats(5)), Grade('Tier03')\"" ), "0 2" );
	int iExit = 0;
	r.Run( "lua -e 'return STATSMAN:GetFinalGrade(7)'", &iExit );
	EXPECT_EQ( iExit, 1 );
	// Unlike the bad argument above, an unknown code is no error: the script gets nil, the log
	// gets a warning and the exit code stays 0.
	const std::string s = r.Run( "lua -e \"return UNLOCKMAN:FindCode('NoSuch')\"", &iExit, true );
	EXPECT_EQ( iExit, 0 );
	EXPECT_NE( s.find( "nil" ), std::string::npos ) << s;
	EXPECT_NE( s.find( "Couldn't find locked entry \"NoSuch\"" ), std::string::npos ) << s;
}

TEST( ThemeTool, LuaSeesTheGameStateAndProfiles )
{
	ThemeRoot r;
	r.Theme( "default", "[Common]\nScreenWidth=640\nScreenHeight=480\n[Unlocks]\nUnlockNames=\n" );
	r.dir.WriteFile( "Themes/default/Scripts/Serialize.lua", "function Serialize(v) return 'return nil' end\n" );
	// The first script finds x unset; the second sets it and reads it back, on an output line of
	// its own.
	EXPECT_EQ( r.Run( "lua -e \"return GAMESTATE:GetEnv('x'), CurStyleName(), GAMESTATE:GetExternal(0)\" -e \"GAMESTATE:SetEnv('x','1') return GAMESTATE:GetEnv('x')\"" ),
		"nil none 573613\n1" );
	int iExit = 0;
	// All three scripts pass a number out of range. One failure must not keep the next script from
	// running, so the output has to name all three functions.
	const std::string s = r.Run( "lua -e 'return GAMESTATE:GetExternal(64)' -e 'return PROFILEMAN:GetProfile(2)' -e 'return GAMESTATE:IsPlayerEnabled(2)'", &iExit, true );
	EXPECT_EQ( iExit, 1 );
	EXPECT_EQ( std::count( s.begin(), s.end(), '\n' ) >= 3, true ) << s;
	for( const char *sz: { "'GetExternal'", "'GetProfile'", "'IsPlayerEnabled'" } )
		EXPECT_NE( s.find( sz ), std::string::npos ) << sz << "\n" << s;
}
