#include "core/global.h"
#include "TestSupport.h"
#include "HeadlessRun.h"
#include "engine/EngineMain.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "display/RageDisplay.h"
#include "engine/ScreenManager.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "input/InputFilter.h"
#include "input/InputQueue.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <dirent.h>
#include <set>

namespace
{
// Each text appears after the one before it.
void ExpectInOrder( const std::string &sText, const std::vector<std::string> &asParts )
{
	size_t iPos = 0;
	for( const std::string &s: asParts )
	{
		const size_t iFound = sText.find( s, iPos );
		ASSERT_NE( iFound, std::string::npos ) << "missing, or out of order: " << s;
		iPos = iFound + s.size();
	}
}

std::set<std::string> Listing( const std::string &sDir )
{
	std::set<std::string> out;
	if( DIR *d = opendir( sDir.c_str() ) )
	{
		while( dirent *e = readdir( d ) )
			if( e->d_name[0] != '.' )
				out.insert( e->d_name );
		closedir( d );
	}
	return out;
}
}

// The whole start-up in order, the first screen, Escape to the exit screen
// and the ordered shutdown.
TEST( EngineMain, StartsShowsTheFirstScreenAndQuitsOnEscape )
{
	HeadlessRun run;
	run.home.WriteFile( "Data/GamePrefs.ini", "[pump]\nTheme=default\n" );
	ASSERT_EQ( run.Run( "30 escape down\n31 escape up\n" ), 0 ) << run.sOutput;
	const std::string sLog = run.Log();
	ExpectInOrder( sLog, { "Trevalion", "Command line args (count=4): [[--VideoRenderers=null]]", "VFS: No patch data found",
		"======= MOUNTPOINTS =========", "Memory changed from 0 to ", "Video renderers: 'null'",
		"ScreenManager::SetNewScreen( ScreenInit )", "ScreenManager::SetNewScreen( ScreenExit )",
		"GameState::EndGame", "ScreenManager::~ScreenManager()" } );

	std::string sGamePrefs = run.home.ReadFile( "Data/GamePrefs.ini" );
	sGamePrefs.erase( std::remove( sGamePrefs.begin(), sGamePrefs.end(), '\r' ), sGamePrefs.end() );
	EXPECT_NE( sGamePrefs.find( "[Options]\nGame=dance" ), std::string::npos ) << sGamePrefs;
	EXPECT_NE( sGamePrefs.find( "[pump]\nTheme=default" ), std::string::npos ) << sGamePrefs;
	// The command line's renderer held for the run only.
	EXPECT_EQ( run.home.ReadFile( "Data/Trevalion.ini" ).find( "VideoRenderers=null" ), std::string::npos );

	// The same memory as last run: no memory line.
	ASSERT_EQ( run.Run( "5 escape down\n" ), 0 );
	EXPECT_EQ( run.Log().find( "Memory changed" ), std::string::npos );
}

// An unknown name is skipped (a list of none known gives way to the card's
// default list, here the unknown card's); a list whose renderers all fail
// is the fatal end.
TEST( EngineMain, RendererListFailuresTakeTheFatalEnd )
{
	struct Case { const char *szRenderers; int iExit; std::vector<std::string> asExpected; };
	const Case cases[] = {
		{ "bogus,null", 0, { "Unknown video renderer value: bogus", "ScreenManager::SetNewScreen( ScreenInit )" } },
		{ "bogus --AllowUnacceleratedRenderer=1", 0, { "Unknown video renderer value: bogus",
			"No known video renderer in \"bogus\"; trying \"opengl,d3d\".", "ScreenManager::SetNewScreen( ScreenInit )" } },
		{ "d3d", 1, { "There was an error while initializing your video card.", "Initializing Direct3D...",
			"Direct3D is not available on this platform." } },
		{ "d3d,null", 0, { "ScreenManager::SetNewScreen( ScreenInit )" } },
	};
	for( const Case &c: cases )
	{
		HeadlessRun run;
		EXPECT_EQ( run.Run( "3 escape down\n", std::string( "--VideoRenderers=" ) + c.szRenderers ), c.iExit ) << c.szRenderers;
		ExpectInOrder( run.sOutput + run.Log(), c.asExpected );
	}
}

// Print takes the next number after the highest in the folder; shift keeps
// it lossless; alt leaves it to the system.
TEST( EngineMain, ScreenshotKeys )
{
	HeadlessRun run;
	run.home.WriteFile( "Screenshots/screen00007.jpg", "x" );
	run.home.WriteFile( "Screenshots/screen00012.png", "x" );
	ASSERT_EQ( run.Run( "10 prtsc down\n11 prtsc up\n"
		"12 left shift down\n13 prtsc down\n14 prtsc up\n15 left shift up\n"
		"16 left alt down\n17 prtsc down\n18 prtsc up\n19 left alt up\n"
		"25 escape down\n" ), 0 ) << run.sOutput;
	EXPECT_EQ( Listing( run.home.HostPath( "Screenshots" ) ),
		( std::set<std::string>{ "screen00007.jpg", "screen00012.png", "screen00013.jpg", "screen00014.png" } ) );
}

// Alt+F4 quits; a coin is counted and still reaches the screens.
TEST( EngineMain, GlobalQuitAndCoinKeys )
{
	HeadlessRun run;
	ASSERT_EQ( run.Run( "10 F1 down\n11 F1 up\n20 left alt down\n21 F4 down\n" ), 0 ) << run.sOutput;
	ExpectInOrder( run.Log(), { "1 coins inserted, 1 needed to play", "GameState::EndGame" } );
}

// The debug overlay is listed in the default theme: F3 held and 5 turns on
// input duplication from the very first screen.
TEST( EngineMain, DebugMenuKeysHeadless )
{
	HeadlessRun run;
	ASSERT_EQ( run.Run( "10 F3 down\n15 5 down\n16 5 up\n20 F3 up\n30 escape down\n31 escape up\n" ), 0 ) << run.sOutput;
	EXPECT_NE( run.Log().find( "Input Mode - BothAtOnce" ), std::string::npos ) << run.Log();
}

TEST( EngineMain, VideoCardTable )
{
	const std::pair<const char *, int> cases[] = {
		{ "NVIDIA GeForce GTX 1060", 4 },
		{ "Intel(R) 82815", 11 },
		{ "Intel(R) UHD Graphics 620", 13 },
		{ "llvmpipe (LLVM 15.0.6, 256 bits)", 17 },
		{ "", 17 },
	};
	for( const auto &c: cases )
		EXPECT_EQ( FindVideoCardDefaults( c.first ), c.second ) << c.first;
}

// After a start that stopped half-way, shutdown deletes what exists and
// leaves every pointer null; a second call finds nothing to do.
TEST( EngineMain, ShutdownAfterAPartialStart )
{
	PREFSMAN = new PrefsManager;
	INPUTFILTER = new InputFilter;
	INPUTQUEUE = new InputQueue;
	ShutdownGame();
	ShutdownGame();
	EXPECT_EQ( PREFSMAN, nullptr );
	EXPECT_EQ( INPUTFILTER, nullptr );
	EXPECT_EQ( INPUTQUEUE, nullptr );
	EXPECT_EQ( SCREENMAN, nullptr );
	EXPECT_EQ( GAMESTATE, nullptr );
	EXPECT_EQ( DISPLAY, nullptr );
	EXPECT_EQ( LOG, nullptr );
	EXPECT_EQ( FILEMAN, nullptr );
}

// An error at every start restarts three times, then takes the normal end.
TEST( EngineMain, AutomaticRestartGivesUpAfterThreeQuickRestarts )
{
	HeadlessRun run;
	run.Run( "", "--VideoRenderers=d3d --AutoRestartOnCrash=1" );
	ExpectInOrder( run.sOutput, { "Restarting after a fatal error (1 of 3", "(2 of 3", "(3 of 3",
		"Direct3D is not available on this platform." } );
	EXPECT_EQ( run.sOutput.find( "(4 of 3" ), std::string::npos );
}

// The theme's [Preferences] section, then Data/Static.ini, then the command
// line: each wins over what came before.
TEST( EngineMain, PreferenceOverridesInOrder )
{
	struct Case { const char *szArgs; bool bStatic; const char *szExpected; };
	const Case cases[] = {
		{ "--metric=Preferences::CoinsPerCredit=3", false, "1 coins inserted, 3 needed to play" },
		{ "--metric=Preferences::CoinsPerCredit=3", true, "1 coins inserted, 2 needed to play" },
		{ "--metric=Preferences::CoinsPerCredit=3 --CoinsPerCredit=4", true, "1 coins inserted, 4 needed to play" },
	};
	for( const Case &c: cases )
	{
		HeadlessRun run;
		if( c.bStatic )
			run.home.WriteFile( "Data/Static.ini", "[Options]\nCoinsPerCredit=2\n" );
		ASSERT_EQ( run.Run( "3 F1 down\n4 F1 up\n6 escape down\n", std::string( "--VideoRenderers=null " ) + c.szArgs ), 0 ) << run.sOutput;
		EXPECT_NE( run.Log().find( c.szExpected ), std::string::npos ) << c.szArgs;
	}
}

// A theme named on the command line or in GamePrefs.ini that does not exist
// gives way to the default one, and the log says which was asked and which
// is used; a first start that names none says nothing.
TEST( EngineMain, AMissingThemeIsNamedInTheLog )
{
	struct Case { const char *szGamePrefs, *szArgs, *szExpected; };
	const Case cases[] = {
		{ "", " --Theme=NoSuchTheme", "Theme \"NoSuchTheme\" does not exist; using \"default\"." },
		{ "[dance]\nTheme=Gone\n", "", "Theme \"Gone\" does not exist; using \"default\"." },
		{ "[dance]\nTheme=Gone\n", " --Theme=default", nullptr },
		{ "", "", nullptr },
	};
	for( const Case &c: cases )
	{
		HeadlessRun run;
		if( *c.szGamePrefs )
			run.home.WriteFile( "Data/GamePrefs.ini", c.szGamePrefs );
		ASSERT_EQ( run.Run( "", std::string( "--VideoRenderers=null --metric=Common::InitialScreen=ScreenExit" ) + c.szArgs ), 0 ) << run.sOutput;
		if( c.szExpected )
			EXPECT_NE( run.Log().find( c.szExpected ), std::string::npos ) << c.szArgs << "\n" << run.Log();
		else
			EXPECT_EQ( run.Log().find( "does not exist; using" ), std::string::npos ) << c.szGamePrefs << c.szArgs;
	}
}

// SIGINT ends the game loop; the engine shuts down in order and exits 0.
TEST( EngineMain, InterruptQuitsCleanly )
{
	HeadlessRun run;
	setenv( "TREVALION_HOME", run.home.HostPath().c_str(), 1 );
	int iExit = -1;
	const std::string sOut = RunCommand( "( " + ShellQuote( std::string( TOOLS_DIR ) + "/trevalion" ) +
		" --VideoRenderers=null --SoundDrivers=null --ForceLogFlush=1 >/dev/null 2>&1 & p=$!; "
		// Signalled once the game loop runs (the log names the first screen).
		"t=0; until grep -q 'SetNewScreen( ScreenInit )' " + ShellQuote( run.home.HostPath( "Logs/log.txt" ) ) +
		" 2>/dev/null || [ $t -ge 300 ]; do sleep 0.1; t=$((t+1)); done; kill -INT $p; "
		// The shutdown may take a while on a loaded machine; what counts is that it ends by itself.
		"t=0; while kill -0 $p 2>/dev/null && [ $t -lt 300 ]; do sleep 0.1; t=$((t+1)); done; "
		"kill -0 $p 2>/dev/null && { kill -KILL $p; echo still running; }; wait $p; echo rc=$? )", &iExit );
	EXPECT_NE( sOut.find( "rc=0" ), std::string::npos ) << sOut;
	EXPECT_NE( run.Log().find( "ScreenManager::~ScreenManager()" ), std::string::npos );
}

// A theme script that never ends is stopped by the instruction budget with
// an error naming it, and start-up goes on; with the budget lifted, a
// SIGTERM ends the stuck script, in Lua or in the pattern matcher, and the
// engine shuts down in order.
TEST( EngineMain, RunawayThemeScriptsEndByTheBudgetOrBySigterm )
{
	HeadlessRun run;
	run.home.WriteFile( "Themes/loop/metrics.ini", "[Global]\nFallbackTheme=default\n" );
	run.home.WriteFile( "Themes/loop/Scripts/Loop.lua", "Trace( 'looping' )\nwhile true do end\n" );
	ASSERT_EQ( run.Run( "", "--VideoRenderers=null --theme=loop --metric=Common::InitialScreen=ScreenExit" ), 0 ) << run.sOutput;
	EXPECT_NE( run.Log().find( "Loop.lua:2: instruction limit of 100000000 in one call reached" ), std::string::npos ) << run.Log();
	EXPECT_NE( run.Log().find( "ScreenManager::SetNewScreen( ScreenExit )" ), std::string::npos );

	for( const char *szLoop: { "while true do end", "local s = ('a'):rep(40) .. 'b' return s:find(('a*'):rep(40) .. 'c')" } )
	{
		run.home.WriteFile( "Themes/loop/Scripts/Loop.lua", std::string( "Trace( 'looping' )\n" ) + szLoop + "\n" );
		setenv( "TREVALION_HOME", run.home.HostPath().c_str(), 1 );
		int iExit = -1;
		const std::string sLog = ShellQuote( run.home.HostPath( "Logs/log.txt" ) );
		const std::string sOut = RunCommand( "( rm -f " + sLog + "; " + ShellQuote( std::string( TOOLS_DIR ) + "/trevalion" ) +
			" --VideoRenderers=null --SoundDrivers=null --ForceLogFlush=1 --theme=loop --LuaInstructionLimit=0"
			" >/dev/null 2>&1 & p=$!; "
			"t=0; until grep -q looping " + sLog + " 2>/dev/null || [ $t -ge 600 ]; do sleep 0.1; t=$((t+1)); done; "
			"sleep 0.5; kill -TERM $p; "
			"t=0; while kill -0 $p 2>/dev/null && [ $t -lt 600 ]; do sleep 0.1; t=$((t+1)); done; "
			"kill -0 $p 2>/dev/null && { kill -KILL $p; echo still running; }; wait $p; echo rc=$? )", &iExit );
		EXPECT_NE( sOut.find( "rc=0" ), std::string::npos ) << szLoop << ": " << sOut;
		const std::string sText = run.Log();
		EXPECT_NE( sText.find( "Loop.lua:2: interrupted: the engine is quitting" ), std::string::npos ) << szLoop << ": " << sText;
		EXPECT_NE( sText.find( "ScreenManager::~ScreenManager()" ), std::string::npos ) << szLoop;
	}
}

// Each decision about the video card's defaults is logged: a first run
// applies them, a changed card applies them again, the same card keeps the
// saved list (and the command line's list is the one in force).
TEST( EngineMain, VideoCardDecisionsAreLogged )
{
	HeadlessRun run;
	const std::pair<const char *, const char *> steps[] = {
		{ "NVIDIA GeForce GTX 1060", "Applying defaults for NVIDIA GeForce GTX 1060." },
		{ "Intel(R) 82815", "Video card has changed from NVIDIA GeForce GTX 1060 to Intel(R) 82815.  Applying new defaults." },
		{ "Intel(R) 82815", "Video renderers: 'null'" },
	};
	for( const auto &step: steps )
	{
		setenv( "TREVALION_VIDEO_DRIVER", step.first, 1 );
		ASSERT_EQ( run.Run( "3 escape down\n" ), 0 ) << run.sOutput;
		EXPECT_NE( run.Log().find( step.second ), std::string::npos ) << step.second;
	}
	unsetenv( "TREVALION_VIDEO_DRIVER" );
}
