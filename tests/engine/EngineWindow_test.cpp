// Slow: 80: the engine opens real windows on a private X server and is waited for; three stages are played.
#include "core/global.h"
#include "TestSupport.h"
#include "ImageCompare.h"
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace
{
typedef std::chrono::steady_clock Clock;

// The engine on OpenGL (llvmpipe) in a window of a private X server, with a
// user folder of its own.
struct WindowRun
{
	PrivateXServer x;
	TestDir home;

	std::string Environment() const
	{
		return "DISPLAY=" + x.Name() + " TREVALION_HOME=" + ShellQuote( home.HostPath() ) + " LIBGL_ALWAYS_SOFTWARE=1 ";
	}
	std::string Command( const std::string &sArgs ) const
	{
		return ShellQuote( std::string( TOOLS_DIR ) + "/trevalion" ) +
			" --VideoRenderers=opengl --AllowUnacceleratedRenderer=1 --SoundDrivers=null --ForceLogFlush=1 " + sArgs;
	}
	std::string Log() const { return home.ReadFile( "Logs/log.txt" ); }
};

// The engine started in the background; waited for, or killed, at the end.
struct BackgroundEngine
{
	pid_t pid = -1;
	int iExitCode = -1;
	explicit BackgroundEngine( const WindowRun &run, const std::string &sArgs = "" ):
		BackgroundEngine( "exec env " + run.Environment() + run.Command( sArgs + " >/dev/null 2>&1" ), false )
	{
	}
	// A shell command; in a process group of its own (as a terminal's
	// foreground job is) when asked.
	BackgroundEngine( const std::string &sCmd, bool bOwnGroup )
	{
		const char *argv[] = { "/bin/sh", "-c", sCmd.c_str(), nullptr };
		posix_spawnattr_t attr;
		posix_spawnattr_init( &attr );
		if( bOwnGroup )
		{
			posix_spawnattr_setpgroup( &attr, 0 );
			posix_spawnattr_setflags( &attr, POSIX_SPAWN_SETPGROUP );
		}
		if( posix_spawn( &pid, "/bin/sh", nullptr, &attr, (char **) argv, environ ) != 0 )
			pid = -1;
		posix_spawnattr_destroy( &attr );
		m_bOwnGroup = bOwnGroup;
	}
	// The exit code, or -1 when it did not end within the time.
	int WaitFor( double fSeconds )
	{
		const Clock::time_point end = Clock::now() + std::chrono::milliseconds( (long) ( fSeconds * 1000 ) );
		while( pid > 0 && Clock::now() < end )
		{
			int iStatus = 0;
			if( waitpid( pid, &iStatus, WNOHANG ) == pid )
			{
				pid = -1;
				iExitCode = WIFEXITED( iStatus ) ? WEXITSTATUS( iStatus ) : 128 + WTERMSIG( iStatus );
				return iExitCode;
			}
			std::this_thread::sleep_for( std::chrono::milliseconds( 20 ) );
		}
		return -1;
	}
	~BackgroundEngine()
	{
		if( pid > 0 )
		{
			kill( m_bOwnGroup ? -pid : pid, SIGKILL );
			waitpid( pid, nullptr, 0 );
		}
	}

private:
	bool m_bOwnGroup = false;
};

// The top-level window of that title, once the log holds szAfter (by
// default, once the game loop has started: the loading window is gone by
// then); 0 when none came within the time.
Window FindGameWindow( Display *d, const WindowRun &run, const char *szTitle, const char *szAfter = "SetNewScreen( ScreenInit )", int iSeconds = 60 )
{
	const Clock::time_point end = Clock::now() + std::chrono::seconds( iSeconds );
	while( Clock::now() < end )
	{
		if( run.Log().find( szAfter ) != std::string::npos )
		{
			Window root, parent, *pChildren = nullptr;
			unsigned n = 0;
			Window found = 0;
			if( XQueryTree( d, DefaultRootWindow( d ), &root, &parent, &pChildren, &n ) )
			{
				for( unsigned i = 0; i < n && !found; ++i )
				{
					char *szName = nullptr;
					if( XFetchName( d, pChildren[i], &szName ) && szName )
					{
						if( std::string( szName ) == szTitle )
							found = pChildren[i];
						XFree( szName );
					}
				}
				XFree( pChildren );
			}
			if( found )
				return found;
		}
		std::this_thread::sleep_for( std::chrono::milliseconds( 50 ) );
	}
	return 0;
}

// Until the log holds the text, or the time is over.
bool WaitForLog( const WindowRun &run, const std::string &sText, double fSeconds )
{
	const Clock::time_point end = Clock::now() + std::chrono::milliseconds( (long) ( fSeconds * 1000 ) );
	while( Clock::now() < end )
	{
		if( run.Log().find( sText ) != std::string::npos )
			return true;
		std::this_thread::sleep_for( std::chrono::milliseconds( 50 ) );
	}
	return false;
}

bool HasIcon( Display *d, Window w )
{
	Atom type;
	int iFormat;
	unsigned long iItems = 0, iAfter;
	unsigned char *pData = nullptr;
	const Atom aIcon = XInternAtom( d, "_NET_WM_ICON", False );
	if( XGetWindowProperty( d, w, aIcon, 0, 2, False, XA_CARDINAL, &type, &iFormat, &iItems, &iAfter, &pData ) != Success )
		return false;
	const bool bHas = iItems == 2 && ( (long *) pData )[0] == 32 && ( (long *) pData )[1] == 32;
	XFree( pData );
	return bHas;
}
}

// The first screen, shot at frame 60, matches the committed picture within
// what llvmpipe may vary; the text moved by 4 pixels no longer does.
TEST( EngineWindow, FirstScreenMatchesTheReference )
{
	WindowRun run;
	ASSERT_TRUE( run.x.IsRunning() );
	run.home.WriteFile( "script.txt", "60 left shift down\n60 prtsc down\n61 prtsc up\n62 left shift up\n70 escape down\n" );
	int iExit = -1;
	const std::string sOut = RunCommand( run.Environment() + run.Command( "--ConstantUpdateDeltaSeconds=0.016667 --InputScript=" +
		ShellQuote( run.home.HostPath( "script.txt" ) ) + " 2>&1" ), &iExit );
	ASSERT_EQ( iExit, 0 ) << sOut;

	ImageCompare::Image shot;
	ASSERT_EQ( ImageCompare::LoadPNG( run.home.HostPath( "Screenshots/screen00000.png" ), shot ), "" );
	const std::string sReference = std::string( TREVALION_TEST_DATA ) + "/engine/first-screen.png";
	// On failure the shot and a difference picture are kept (the message names them).
	EXPECT_TRUE( ImageCompare::MatchesPNG( shot, sReference, "first-screen", 16 ) );

	// The lower half holds the version, song count and help texts.
	ImageCompare::Image reference, moved = shot;
	ASSERT_EQ( ImageCompare::LoadPNG( sReference, reference ), "" );
	for( int y = 260; y < moved.iHeight; ++y )
		for( int x = moved.iWidth - 1; x >= 4; --x )
			memcpy( moved.At( x, y ), shot.At( x - 4, y ), 4 );
	EXPECT_GT( ImageCompare::Compare( moved, reference, 16 ).iDiffering, 0 );
}

// Escape typed through the X server (xdotool) and the window manager's close
// request each end the engine with exit code 0 within 5 seconds.
TEST( EngineWindow, EscapeAndWindowCloseExit )
{
	for( const bool bClose: { false, true } )
	{
		WindowRun run;
		ASSERT_TRUE( run.x.IsRunning() );
		Display *d = XOpenDisplay( run.x.Name().c_str() );
		ASSERT_NE( d, nullptr );
		BackgroundEngine engine( run );
		ASSERT_GT( engine.pid, 0 );
		const Window w = FindGameWindow( d, run, "Trevalion" );
		ASSERT_NE( w, 0u ) << run.Log();
		EXPECT_TRUE( HasIcon( d, w ) );

		if( bClose )
		{
			XEvent ev;
			memset( &ev, 0, sizeof( ev ) );
			ev.xclient.type = ClientMessage;
			ev.xclient.window = w;
			ev.xclient.message_type = XInternAtom( d, "WM_PROTOCOLS", False );
			ev.xclient.format = 32;
			ev.xclient.data.l[0] = (long) XInternAtom( d, "WM_DELETE_WINDOW", False );
			ev.xclient.data.l[1] = CurrentTime;
			XSendEvent( d, w, False, NoEventMask, &ev );
			XFlush( d );
		}
		else
		{
			// The first screen takes keys once its opening transition is over:
			// a key typed before that is repeated each second.
			int iExit = 0;
			for( int i = 0; i < 5 && iExit == 0 && engine.pid > 0; ++i )
			{
				const std::string sOut = RunCommand( "DISPLAY=" + run.x.Name() + " xdotool windowfocus --sync " +
					std::to_string( w ) + " key Escape 2>&1", &iExit );
				// On a loaded machine the engine may still be shutting down
				// after the second's wait, its window already gone: the key
				// before did its work.
				if( sOut.find( "BadWindow" ) != std::string::npos )
					break;
				EXPECT_EQ( iExit, 0 ) << sOut;
				engine.WaitFor( 1 );
			}
		}
		engine.WaitFor( 30 );
		EXPECT_EQ( engine.iExitCode, 0 ) << ( bClose ? "WM_DELETE_WINDOW" : "xdotool key Escape" );
		XCloseDisplay( d );
		EXPECT_NE( run.Log().find( "ScreenManager::~ScreenManager()" ), std::string::npos );
	}
}

// A stage played by P1 from the command line without a press (fail off, so
// even that is a machine record), then the results.
const char *const STAGE_ARGS = "--player=1 --mode='style,single;playmode,regular;song,Trevalion Demos/Sunrise Walk;steps,Beginner;mod,failoff'"
	" --metric=Common::InitialScreen=ScreenGameplay --SongsPerPlay=1 --MinPercentageForMachineSongHighScore=0"
	" --ConstantUpdateDeltaSeconds=0.05";

// Losing the X server during the results (it was killed, or the terminal's
// Ctrl+C reached it too) ends the game in order, as a signal does: the
// machine profile keeps the stage's record.
TEST( EngineWindow, LosingTheXServerKeepsTheStagePlayed )
{
	WindowRun run;
	ASSERT_TRUE( run.x.IsRunning() );
	BackgroundEngine engine( run, STAGE_ARGS );
	ASSERT_GT( engine.pid, 0 );
	ASSERT_TRUE( WaitForLog( run, "saving stats and high scores", 240 ) ) << run.Log();
	std::this_thread::sleep_for( std::chrono::seconds( 1 ) );
	run.x.Stop();
	EXPECT_EQ( engine.WaitFor( 60 ), 0 );
	const std::string sLog = run.Log();
	EXPECT_NE( sLog.find( "Lost the connection to the X server." ), std::string::npos );
	EXPECT_NE( sLog.find( "GameState::EndGame" ), std::string::npos ) << sLog;
	EXPECT_NE( sLog.find( "ScreenManager::~ScreenManager()" ), std::string::npos );
	EXPECT_NE( run.home.ReadFile( "Data/MachineProfile/Stats.xml" ).find( "<HighScore>" ), std::string::npos );
}

// Another program destroying the window (xdotool windowclose, xkill) ends
// the game as losing the X server does, at once and saving, where each draw
// on the lost window used to fail and log an X error, without end.
TEST( EngineWindow, DestroyedWindowKeepsTheStagePlayed )
{
	WindowRun run;
	ASSERT_TRUE( run.x.IsRunning() );
	Display *d = XOpenDisplay( run.x.Name().c_str() );
	ASSERT_NE( d, nullptr );
	BackgroundEngine engine( run, STAGE_ARGS );
	ASSERT_GT( engine.pid, 0 );
	const Window w = FindGameWindow( d, run, "Trevalion", "saving stats and high scores", 240 );
	ASSERT_NE( w, 0u ) << run.Log();
	XDestroyWindow( d, w );
	XSync( d, False );
	EXPECT_EQ( engine.WaitFor( 60 ), 0 );
	XCloseDisplay( d );
	const std::string sLog = run.Log();
	EXPECT_NE( sLog.find( "The game window was destroyed by another program." ), std::string::npos ) << sLog;
	EXPECT_NE( sLog.find( "GameState::EndGame" ), std::string::npos ) << sLog;
	EXPECT_NE( sLog.find( "ScreenManager::~ScreenManager()" ), std::string::npos );
	size_t iErrors = 0;
	for( size_t i = sLog.find( "X error" ); i != std::string::npos; i = sLog.find( "X error", i + 1 ) )
		++iErrors;
	EXPECT_LT( iErrors, 10u ) << sLog;
	EXPECT_NE( run.home.ReadFile( "Data/MachineProfile/Stats.xml" ).find( "<HighScore>" ), std::string::npos );
}

// `make run` without a display: the interrupt of the terminal goes to the
// process group of the run, which holds the engine but not its X server.
// The engine saves and ends; the server is stopped after it.
TEST( EngineWindow, InterruptingTheHeadlessRunKeepsTheStagePlayed )
{
	WindowRun run; // its X server stays unused: the run starts its own
	const std::string sCmd = "exec env -u DISPLAY TREVALION_HOME=" + ShellQuote( run.home.HostPath() ) + " LIBGL_ALWAYS_SOFTWARE=1 " +
		ShellQuote( std::string( TREVALION_SOURCE_DIR ) + "/scripts/run-headless" ) + " " + run.Command( STAGE_ARGS ) + " >/dev/null 2>&1";
	BackgroundEngine engine( sCmd, true );
	ASSERT_GT( engine.pid, 0 );
	const bool bPlayed = WaitForLog( run, "saving stats and high scores", 240 );
	std::this_thread::sleep_for( std::chrono::seconds( 1 ) );
	kill( -engine.pid, SIGINT );
	EXPECT_EQ( engine.WaitFor( 60 ), 0 );
	ASSERT_TRUE( bPlayed ) << run.Log();
	const std::string sLog = run.Log();
	EXPECT_EQ( sLog.find( "Lost the connection to the X server." ), std::string::npos ) << "the interrupt reached the X server";
	EXPECT_NE( sLog.find( "ScreenManager::~ScreenManager()" ), std::string::npos ) << sLog;
	EXPECT_NE( run.home.ReadFile( "Data/MachineProfile/Stats.xml" ).find( "<HighScore>" ), std::string::npos );
}

// Full screen that the display refuses (Xvfb cannot switch modes) is no
// fatal error: at start the game takes a window, and Alt+Enter keeps the
// window it has; the system message tells why.
TEST( EngineWindow, RefusedFullScreenKeepsAWindow )
{
	struct Case { const char *szName, *szIni, *szScript; };
	const Case cases[] = {
		{ "Windowed=0 at start", "[Options]\nWindowed=0\n", "90 escape down\n91 escape up\n" },
		{ "Alt+Enter", "", "30 left alt down\n31 enter down\n32 enter up\n33 left alt up\n90 escape down\n91 escape up\n" },
	};
	for( const Case &c: cases )
	{
		WindowRun run;
		ASSERT_TRUE( run.x.IsRunning() );
		if( *c.szIni )
			run.home.WriteFile( "Data/Trevalion.ini", c.szIni );
		run.home.WriteFile( "script.txt", c.szScript );
		BackgroundEngine engine( run, "--InputScript=" + ShellQuote( run.home.HostPath( "script.txt" ) ) );
		ASSERT_GT( engine.pid, 0 );
		EXPECT_EQ( engine.WaitFor( 120 ), 0 ) << c.szName << "\n" << run.Log();
		const std::string sLog = run.Log();
		EXPECT_NE( sLog.find( "The display refused that video mode (" ), std::string::npos ) << c.szName << "\n" << sLog;
		EXPECT_NE( sLog.find( "; playing in a window." ), std::string::npos ) << c.szName;
		EXPECT_EQ( sLog.find( "Couldn't set screen modeInitializing" ), std::string::npos ) << c.szName;
		EXPECT_NE( run.home.ReadFile( "Data/Trevalion.ini" ).find( "Windowed=1" ), std::string::npos ) << c.szName;
	}
}
