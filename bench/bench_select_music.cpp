// The music selection over a library of 10 000 songs (100 groups of 100,
// each with its own banner file), started on the null renderer: the wheel
// moved one row a frame for 600 frames (then on to the next song row), then
// left to settle. Reports the time of one frame while moving (the input that
// moves the wheel, the screen's selection change and its pending-load step,
// and the rest of the frame's update), the textures read from files while
// moving and after settling, and whether the settled song's full banner
// shows. Goals: under 1 ms a frame; no texture load until the wheel settles,
// then the full banner.
// BENCH_SELECT_MUSIC_GROUPS sets the group count (100 songs each).
//
// BM_FirstFrame: the screen's first frame over the generated realistic
// library (bench/RealisticLibrary.h: groups, five charts a song, banner,
// background, 50 courses of every kind), headless. Each round enters the
// music selection and draws its first frame, then its peer: the title menu,
// a screen that reads nothing of the library, entered and drawn the same way
// in the same process. Reported: the first entry (what a player waits for;
// course trails and per-song facts not yet built), the median of the later
// rounds, each case's own peak resident memory, the resident memory on
// the music selection per song, and how many of the wheel's 19 sort lists
// the first entry built (a sort's list is built when it is first shown).
// Goals: the first entry at most 1.5 s, and at most 400 MB resident on the
// music selection, at 50 000 songs.
// BM_LaunchToFirstFrame (the headline): a fresh process (forked) starts the
// engine over the realistic library, warm, joins a player and draws the
// music selection's first frame: what a player waits for from launch.
// Headless (null renderer), and with a window (OpenGL; needs DISPLAY,
// Xvfb in the figures). Floors, in turn with it in the same run: "find"
// over the library's tree, and for the window a minimal GLX program that
// opens a window and draws one textured quad. Each reported as median
// (min-max) of BENCH_SELECT_MUSIC_ROUNDS (default 5) rounds, with the
// launched engine's resident memory on that frame (median).
// BM_Catalog: the catalog start-up asks for, saved again over the same
// library beside a plain safe save of its bytes (see below).
// BENCH_SELECT_MUSIC_PREFS adds preferences to the command line ("--Name=value"
// words, separated by spaces);
// BENCH_SELECT_MUSIC_SONGS sets the song count (2 500 by default);
// BENCH_SELECT_MUSIC_DIR names a folder that keeps the library (and its song
// cache) between runs: made there when missing, reused when present.
#include "core/global.h"
#include "charts/GameInput.h"
#include "charts/GameManager.h"
#include "core/RageUtil.h"
#include "display/RageTexture.h"
#include "display/RageTextureManager.h"
#include "engine/EngineMain.h"
#include "engine/QuitFlag.h"
#include "engine/ScreenManager.h"
#include "files/RageFileHelpers.h"
#include "gamestate/GameState.h"
#include "menus/ScreenSelectMusic.h"
#include "songs/CatalogXml.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "ForkedRun.h"
#include "RealisticLibrary.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <time.h>
#include <vector>
// Last, under names of their own: the engine has a Font and a Screen too.
#define Font XFont
#define Screen XScreen
#include <GL/glx.h>
#include <X11/Xlib.h>
#undef Font
#undef Screen

namespace
{
namespace fs = std::filesystem;

struct BigLibrary
{
	std::string m_sRoot;
	BigLibrary()
	{
		char szTemplate[] = "/tmp/bench-select-music-XXXXXX";
		m_sRoot = mkdtemp( szTemplate );
		const std::string sDemo = TREVALION_SOURCE_DIR "/Songs/Trevalion Demos/Neon Stride/";
		fs::copy_file( sDemo + "neon-stride.ogg", m_sRoot + "/m.ogg" );
		fs::copy_file( sDemo + "neon-stride-bn.png", m_sRoot + "/bn.png" );
		const char *sz = getenv( "BENCH_SELECT_MUSIC_GROUPS" );
		const int iGroups = sz && atoi( sz ) > 0 ? atoi( sz ) : 100;
		for( int g = 0; g < iGroups; ++g )
			for( int i = 0; i < 100; ++i )
			{
				const std::string sDir = ssprintf( "%s/Songs/Big%03d/Song%03d", m_sRoot.c_str(), g, i );
				fs::create_directories( sDir );
				fs::create_hard_link( m_sRoot + "/m.ogg", sDir + "/m.ogg" );
				fs::create_hard_link( m_sRoot + "/bn.png", sDir + "/bn.png" );
				std::ofstream( sDir + "/s.jx" ) << ssprintf( "#TITLE:Big %d %d;\n#ARTIST:Band %d;\n#MUSIC:m.ogg;\n#BANNER:bn.png;\n"
					"#BPMS:0=140;\n#NOTES:dance-single::Medium:5::\n1000\n0100\n0010\n0001\n;\n", g, i, i % 41 );
			}
		fs::create_directories( m_sRoot + "/home" );
		setenv( "TREVALION_HOME", ( m_sRoot + "/home" ).c_str(), 1 );
	}
	~BigLibrary() { fs::remove_all( m_sRoot ); }
};

void Press( MenuButton mb, InputEventType type = IET_FIRST_PRESS )
{
	MenuInput mi;
	mi.player = PLAYER_1;
	mi.button = mb;
	GameInput gi;
	gi.controller = GAME_CONTROLLER_1;
	SCREENMAN->Input( DeviceInput(), type, gi, mi, StyleInput() );
}

double ThreadCpuMicroseconds()
{
	timespec ts;
	clock_gettime( CLOCK_THREAD_CPUTIME_ID, &ts );
	return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// Whether the banner shows the full image of the selected song (not its
// low-resolution copy from the banner cache, nor an older banner).
bool ShowsFullBanner( const ScreenSelectMusic &screen )
{
	const Song *pSong = GAMESTATE->m_pCurSong.Get();
	if( pSong == nullptr || pSong->GetBannerPath().empty() )
		return false;
	const RageTexture *pTexture = screen.GetBanner().GetLatestBanner().GetTexture();
	return pTexture != nullptr && pTexture->GetID().filename == pSong->GetBannerPath();
}

// Player 1 joined in regular single play, as the title menu's choice would
// leave the game before the music selection.
void JoinForMusicSelection()
{
	GAMESTATE->JoinPlayer( PLAYER_1 );
	GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
	GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
	GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
}

void BM_WheelOneRowAFrame( benchmark::State &state )
{
	BigLibrary lib;
	std::vector<std::string> asArgs = { "trevalion", "--VideoRenderers=null", "--SoundDrivers=null", "--LogToDisk=0",
		"--ConstantUpdateDeltaSeconds=0.016667", "--AdditionalFolders=" + lib.m_sRoot };
	ClearQuitRequest();
	StartUpGame( asArgs );
	JoinForMusicSelection();
	SCREENMAN->SetNewScreen( "ScreenSelectMusic" );
	for( int f = 0; f < 120; ++f )
		SCREENMAN->Update( 1 / 60.0f );
	ScreenSelectMusic *pScreen = dynamic_cast<ScreenSelectMusic *>( SCREENMAN->GetTopScreen() );
	if( pScreen == nullptr )
	{
		state.SkipWithError( "no music selection screen" );
		ShutdownGame();
		return;
	}
	// Open a big group so that the rows passed are songs with banners.
	while( pScreen->GetWheel().GetSelectedType() != TYPE_SECTION )
	{
		Press( MENU_BUTTON_RIGHT );
		for( int f = 0; f < 20; ++f )
			SCREENMAN->Update( 1 / 60.0f );
	}
	Press( MENU_BUTTON_START );
	for( int f = 0; f < 60; ++f )
		SCREENMAN->Update( 1 / 60.0f );

	const std::vector<Song *> vSongs = SONGMAN->GetAllSongs();
	const int iFrames = 600;
	std::vector<double> vUs, vCpuUs;
	std::set<const Song *> setPassed;
	// Textures read from files (every load counts, even of one released
	// again in the same phase), and whether the settled song's full banner
	// went up.
	int iTexturesMoving = 0, iTexturesSettled = 0;
	bool bFullBannerMoving = false, bFullBannerSettled = false;
	for( auto _: state )
	{
		vUs.clear();
		vCpuUs.clear();
		const int iTexturesBefore = TEXTUREMAN->GetNumTexturesLoaded();
		for( int f = 0; f < iFrames; ++f )
		{
			const auto start = std::chrono::steady_clock::now();
			const double fCpuStart = ThreadCpuMicroseconds();
			Press( MENU_BUTTON_RIGHT );
			Press( MENU_BUTTON_RIGHT, IET_RELEASE );
			SCREENMAN->Update( 1 / 60.0f );
			vUs.push_back( std::chrono::duration<double, std::micro>( std::chrono::steady_clock::now() - start ).count() );
			vCpuUs.push_back( ThreadCpuMicroseconds() - fCpuStart );
			setPassed.insert( GAMESTATE->m_pCurSong.Get() );
		}
		// On to the next song row at the same pace (untimed), so that the
		// wheel always settles on a song with a banner of its own.
		for( int f = 0; f < 1000 && pScreen->GetWheel().GetSelectedType() != TYPE_SONG; ++f )
		{
			Press( MENU_BUTTON_RIGHT );
			Press( MENU_BUTTON_RIGHT, IET_RELEASE );
			SCREENMAN->Update( 1 / 60.0f );
		}
		iTexturesMoving = TEXTUREMAN->GetNumTexturesLoaded() - iTexturesBefore;
		bFullBannerMoving = ShowsFullBanner( *pScreen );
		state.PauseTiming();
		for( int f = 0; f < 300; ++f )
			SCREENMAN->Update( 1 / 60.0f );
		iTexturesSettled = TEXTUREMAN->GetNumTexturesLoaded() - iTexturesBefore - iTexturesMoving;
		bFullBannerSettled = ShowsFullBanner( *pScreen );
		state.ResumeTiming();
	}
	const auto Mean = []( const std::vector<double> &v ) {
		double fSum = 0;
		for( double f: v )
			fSum += f;
		return fSum / v.size();
	};
	std::sort( vUs.begin(), vUs.end() );
	std::sort( vCpuUs.begin(), vCpuUs.end() );
	state.counters["songs"] = (double) vSongs.size();
	state.counters["rows_passed"] = (double) setPassed.size();
	state.counters["frame_us_mean"] = Mean( vUs );
	state.counters["frame_us_p99"] = vUs[vUs.size() * 99 / 100];
	state.counters["frame_us_max"] = vUs.back();
	// The same frames in this thread's CPU time, steadier on a busy machine.
	state.counters["frame_cpu_us_mean"] = Mean( vCpuUs );
	state.counters["frame_cpu_us_p99"] = vCpuUs[vCpuUs.size() * 99 / 100];
	state.counters["textures_loaded_moving"] = iTexturesMoving;
	state.counters["full_banner_moving"] = bFullBannerMoving;
	state.counters["textures_loaded_settled"] = iTexturesSettled;
	state.counters["full_banner_settled"] = bFullBannerSettled;
	// After settling: nothing left pending, the wheel at rest.
	state.counters["pending_banner_after"] = ScreenSelectMusic::Pending().bBanner;
	state.counters["wheel_settled_after"] = pScreen->GetWheel().IsSettled();
	ShutdownGame();
}
BENCHMARK( BM_WheelOneRowAFrame )->Unit( benchmark::kMillisecond )->Iterations( 1 );

// Resident memory now and its peak since the last ResetPeakResident, in MB.
double ResidentMB( const char *szField )
{
	std::ifstream f( "/proc/self/status" );
	std::string sLine;
	while( std::getline( f, sLine ) )
		if( sLine.compare( 0, strlen( szField ), szField ) == 0 )
			return atof( sLine.c_str() + strlen( szField ) ) / 1024.0;
	return 0;
}
// Lets each case report its own peak (Linux 4.0 and later).
void ResetPeakResident()
{
	std::ofstream( "/proc/self/clear_refs" ) << "5";
}

// Enters the screen and draws its first frame; seconds taken.
double EnterAndDraw( const char *szScreen )
{
	const auto start = std::chrono::steady_clock::now();
	SCREENMAN->SetNewScreen( szScreen );
	SCREENMAN->Update( 0 );
	SCREENMAN->Draw();
	return std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
}

// The generated library (made, or reused from BENCH_SELECT_MUSIC_DIR), with
// the engine's home in it.
struct LibraryOnly
{
	std::string m_sRoot;
	bool m_bKeep = false;
	int m_iSongs = 2500;
	LibraryOnly()
	{
		const char *szSongs = getenv( "BENCH_SELECT_MUSIC_SONGS" );
		m_iSongs = szSongs && atoi( szSongs ) > 0 ? atoi( szSongs ) : 2500;
		const char *szDir = getenv( "BENCH_SELECT_MUSIC_DIR" );
		m_bKeep = szDir != nullptr;
		if( szDir )
			m_sRoot = szDir;
		else
		{
			char szTemplate[] = "/tmp/bench-select-music-XXXXXX";
			m_sRoot = mkdtemp( szTemplate );
		}
		const bench::RealisticLibrary lib( m_sRoot, m_iSongs );
		fs::create_directories( m_sRoot + "/home" );
		setenv( "TREVALION_HOME", ( m_sRoot + "/home" ).c_str(), 1 );
	}
	~LibraryOnly()
	{
		if( !m_bKeep )
			fs::remove_all( m_sRoot );
	}
};

// The words of BENCH_SELECT_MUSIC_PREFS, after the command line's.
void AddPrefs( std::vector<std::string> &asArgs )
{
	if( const char *szPrefs = getenv( "BENCH_SELECT_MUSIC_PREFS" ) )
	{
		std::istringstream words( szPrefs );
		for( std::string sWord; words >> sWord; )
			asArgs.push_back( sWord );
	}
}

// The engine started headless over the generated library.
struct StartedEngine: LibraryOnly
{
	double m_fStartUp = 0;
	// The whole process's peak resident memory at the end of start-up, in MB.
	double m_fStartUpPeak = 0;

	StartedEngine()
	{
		std::vector<std::string> asArgs = { "trevalion", "--VideoRenderers=null", "--SoundDrivers=null", "--LogToDisk=0",
			"--ConstantUpdateDeltaSeconds=0.016667", "--AdditionalFolders=" + m_sRoot };
		AddPrefs( asArgs );
		ClearQuitRequest();
		ResetPeakResident();
		const auto start = std::chrono::steady_clock::now();
		StartUpGame( asArgs );
		m_fStartUp = std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
		m_fStartUpPeak = ResidentMB( "VmHWM:" );
	}
	~StartedEngine() { ShutdownGame(); }
};

// What fn gave in a forked child, which ends without any shutdown: its
// seconds, and what else it reports.
struct ChildResult
{
	double fSeconds = -1, fResidentMB = 0;
};
ChildResult InChild( const std::function<ChildResult()> &fn )
{
	ChildResult r;
	if( !RunForked( fn, r ) )
		r.fSeconds = -1;
	return r;
}
double InChildSeconds( const std::function<double()> &fn )
{
	return InChild( [&] {
		ChildResult r;
		r.fSeconds = fn();
		return r;
	} ).fSeconds;
}

double SecondsSince( std::chrono::steady_clock::time_point start )
{
	return std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
}

// "find ROOT" run to its end, its output dropped.
double FindSeconds( const std::string &sRoot )
{
	const auto start = std::chrono::steady_clock::now();
	const pid_t pid = fork();
	if( pid == 0 )
	{
		const int fd = open( "/dev/null", O_WRONLY );
		dup2( fd, 1 );
		execlp( "find", "find", sRoot.c_str(), (char *) nullptr );
		_exit( 127 );
	}
	int iStatus = 0;
	waitpid( pid, &iStatus, 0 );
	return WIFEXITED( iStatus ) && WEXITSTATUS( iStatus ) == 0 ? SecondsSince( start ) : -1;
}

// A minimal GLX program: a window, one textured quad drawn and finished.
double MinimalWindowSeconds()
{
	const auto start = std::chrono::steady_clock::now();
	Display *d = XOpenDisplay( nullptr );
	if( d == nullptr )
		return -1;
	int aAttribs[] = { GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None };
	XVisualInfo *pVisual = glXChooseVisual( d, DefaultScreen( d ), aAttribs );
	if( pVisual == nullptr )
		return -1;
	XSetWindowAttributes swa = {};
	swa.colormap = XCreateColormap( d, RootWindow( d, pVisual->screen ), pVisual->visual, AllocNone );
	swa.event_mask = StructureNotifyMask;
	const Window w = XCreateWindow( d, RootWindow( d, pVisual->screen ), 0, 0, 640, 480, 0, pVisual->depth, InputOutput,
		pVisual->visual, CWColormap | CWEventMask, &swa );
	XMapWindow( d, w );
	for( XEvent ev;; )
	{
		XNextEvent( d, &ev );
		if( ev.type == MapNotify )
			break;
	}
	GLXContext ctx = glXCreateContext( d, pVisual, nullptr, True );
	glXMakeCurrent( d, w, ctx );
	const unsigned char aPixels[16] = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255 };
	GLuint iTex = 0;
	glGenTextures( 1, &iTex );
	glBindTexture( GL_TEXTURE_2D, iTex );
	glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR );
	glTexImage2D( GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, aPixels );
	glEnable( GL_TEXTURE_2D );
	glClear( GL_COLOR_BUFFER_BIT );
	glBegin( GL_QUADS );
	glTexCoord2f( 0, 0 ); glVertex2f( -0.5f, -0.5f );
	glTexCoord2f( 1, 0 ); glVertex2f( 0.5f, -0.5f );
	glTexCoord2f( 1, 1 ); glVertex2f( 0.5f, 0.5f );
	glTexCoord2f( 0, 1 ); glVertex2f( -0.5f, 0.5f );
	glEnd();
	glXSwapBuffers( d, w );
	glFinish();
	return SecondsSince( start );
}


// Launch to the music selection's first frame, in a child, and the
// child's resident memory then.
ChildResult Launch( const std::string &sRoot, bool bWindow )
{
	return InChild( [&] {
		std::vector<std::string> asArgs = { "trevalion", "--SoundDrivers=null", "--LogToDisk=0", "--ConstantUpdateDeltaSeconds=0.016667",
			"--AdditionalFolders=" + sRoot };
		asArgs.push_back( bWindow ? "--VideoRenderers=opengl" : "--VideoRenderers=null" );
		if( bWindow )
			asArgs.push_back( "--AllowUnacceleratedRenderer=1" );
		AddPrefs( asArgs );
		ClearQuitRequest();
		const auto start = std::chrono::steady_clock::now();
		StartUpGame( asArgs );
		JoinForMusicSelection();
		SCREENMAN->SetNewScreen( "ScreenSelectMusic" );
		SCREENMAN->Update( 0 );
		SCREENMAN->Draw();
		ChildResult r;
		if( dynamic_cast<ScreenSelectMusic *>( SCREENMAN->GetTopScreen() ) )
			r.fSeconds = SecondsSince( start );
		r.fResidentMB = ResidentMB( "VmRSS:" );
		return r;
	} );
}

void BM_LaunchToFirstFrame( benchmark::State &state, bool bWindow )
{
	if( bWindow && getenv( "DISPLAY" ) == nullptr )
	{
		state.SkipWithError( "a window needs DISPLAY" );
		return;
	}
	const LibraryOnly lib;
	const char *szRounds = getenv( "BENCH_SELECT_MUSIC_ROUNDS" );
	const int iRounds = szRounds && atoi( szRounds ) > 0 ? atoi( szRounds ) : 5;
	// The first start writes the caches; the figures are warm.
	Launch( lib.m_sRoot, false );
	std::vector<double> vEngine, vFind, vWindow, vResident;
	for( auto _: state )
		for( int r = 0; r < iRounds; ++r )
		{
			vFind.push_back( FindSeconds( lib.m_sRoot ) );
			if( bWindow )
				vWindow.push_back( InChildSeconds( MinimalWindowSeconds ) );
			const ChildResult launch = Launch( lib.m_sRoot, bWindow );
			vEngine.push_back( launch.fSeconds );
			vResident.push_back( launch.fResidentMB );
		}
	for( const std::vector<double> *pv: { &vEngine, &vFind, &vWindow } )
		if( std::find_if( pv->begin(), pv->end(), []( double f ) { return f < 0; } ) != pv->end() )
		{
			state.SkipWithError( "a round failed" );
			return;
		}
	const auto Report = [&]( const char *szName, std::vector<double> v ) {
		if( v.empty() )
			return;
		std::sort( v.begin(), v.end() );
		state.counters[std::string( szName ) + "_s"] = v[v.size() / 2];
		state.counters[std::string( szName ) + "_min_s"] = v.front();
		state.counters[std::string( szName ) + "_max_s"] = v.back();
	};
	Report( "launch", vEngine );
	Report( "find", vFind );
	Report( "minimal_window", vWindow );
	// Resident memory on the music selection's first frame, in MB.
	std::sort( vResident.begin(), vResident.end() );
	state.counters["resident_MB"] = vResident[vResident.size() / 2];
	state.counters["songs"] = lib.m_iSongs;
}
BENCHMARK_CAPTURE( BM_LaunchToFirstFrame, headless, false )->Unit( benchmark::kMillisecond )->Iterations( 1 );
BENCHMARK_CAPTURE( BM_LaunchToFirstFrame, window, true )->Unit( benchmark::kMillisecond )->Iterations( 1 );

void BM_FirstFrame( benchmark::State &state )
{
	const StartedEngine engine;
	const double fStartUp = engine.m_fStartUp;
	const double fResidentLoaded = ResidentMB( "VmRSS:" );
	// As the title menu's choice would (entering the title menu resets it).
	const auto Join = JoinForMusicSelection;

	const int iRounds = 4;
	std::vector<double> vScreen, vPeer;
	double fPeakScreen = 0, fPeakPeer = 0, fResidentScreen = 0;
	int iListsBuilt = 0;
	for( auto _: state )
		for( int r = 0; r < iRounds; ++r )
		{
			Join();
			ResetPeakResident();
			vScreen.push_back( EnterAndDraw( "ScreenSelectMusic" ) );
			fPeakScreen = std::max( fPeakScreen, ResidentMB( "VmHWM:" ) );
			if( r == 0 )
				fResidentScreen = ResidentMB( "VmRSS:" );
			ScreenSelectMusic *pScreen = dynamic_cast<ScreenSelectMusic *>( SCREENMAN->GetTopScreen() );
			if( pScreen == nullptr )
			{
				state.SkipWithError( "no music selection screen" );
				break;
			}
			if( r == 0 )
			{
				// "sort:seconds " per list built.
				std::istringstream words( pScreen->GetWheel().GetBuildTimes() );
				for( std::string sWord; words >> sWord; )
					++iListsBuilt;
			}
			ResetPeakResident();
			vPeer.push_back( EnterAndDraw( "ScreenTitleMenu" ) );
			fPeakPeer = std::max( fPeakPeer, ResidentMB( "VmHWM:" ) );
		}
	const auto MedianOfLater = []( std::vector<double> v ) {
		v.erase( v.begin() );
		std::sort( v.begin(), v.end() );
		return v.empty() ? 0.0 : v[v.size() / 2];
	};
	const int iLoaded = (int) SONGMAN->GetAllSongs().size();
	state.counters["songs"] = iLoaded;
	size_t iCharts = 0;
	for( const Song *pSong: SONGMAN->GetAllSongs() )
		iCharts += pSong->GetAllSteps().size();
	// Charts held, generated ones included.
	state.counters["charts_per_song"] = iLoaded ? (double) iCharts / iLoaded : 0;
	std::vector<Course *> vCourses;
	SONGMAN->GetAllCourses( vCourses, false );
	state.counters["courses"] = (double) vCourses.size();
	state.counters["startup_s"] = fStartUp;
	if( vScreen.size() >= 2 && vPeer.size() >= 2 )
	{
		state.counters["first_s"] = vScreen[0];
		state.counters["again_s"] = MedianOfLater( vScreen );
		state.counters["peer_first_s"] = vPeer[0];
		state.counters["peer_again_s"] = MedianOfLater( vPeer );
	}
	state.counters["peak_MB"] = fPeakScreen;
	state.counters["peer_peak_MB"] = fPeakPeer;
	state.counters["loaded_MB"] = fResidentLoaded;
	state.counters["resident_MB"] = fResidentScreen;
	state.counters["resident_KB_per_song"] = iLoaded ? fResidentScreen * 1024.0 / iLoaded : 0;
	state.counters["wheel_lists_built"] = iListsBuilt;
	state.counters["startup_peak_MB"] = engine.m_fStartUpPeak;
}
BENCHMARK( BM_FirstFrame )->Unit( benchmark::kMillisecond )->Iterations( 1 );

// BM_Catalog: "Data/Catalog.xml" asked for again over the started engine's
// library, as start-up asks (nothing changed: its digest only), and its peer: a safe save of the same bytes
// already in memory (the disk's share). Rounds interleaved; the median times,
// the memory each case's first round added to the resident memory before it
// (later rounds reuse what the first freed), and the whole start-up's peak
// (the catalog included).
void BM_Catalog( benchmark::State &state )
{
	const StartedEngine engine;
	const int iRounds = 4;
	std::vector<double> vCatalog, vPeer;
	double fCatalogAdded = 0, fPeerAdded = 0, fResident = 0;
	size_t iBytes = 0;
	const auto Timed = [&]( std::vector<double> &vTimes, double &fAdded, const std::function<bool()> &fnSave ) {
		const double fBefore = ResidentMB( "VmRSS:" );
		ResetPeakResident();
		const auto start = std::chrono::steady_clock::now();
		const bool bSaved = fnSave();
		vTimes.push_back( std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count() );
		if( vTimes.size() == 1 )
			fAdded = ResidentMB( "VmHWM:" ) - fBefore;
		return bSaved;
	};
	for( auto _: state )
		for( int r = 0; r < iRounds; ++r )
		{
			if( r == 0 )
				fResident = ResidentMB( "VmRSS:" );
			if( !Timed( vCatalog, fCatalogAdded, [] { return CatalogXml::Save( nullptr ); } ) )
			{
				state.SkipWithError( "the catalog was not saved" );
				return;
			}
			CStdString sXml, sError;
			GetFileContents( CatalogXml::CATALOG_XML_FILE, sXml );
			iBytes = sXml.size();
			if( !Timed( vPeer, fPeerAdded, [&] { return WriteFileSafely( CatalogXml::CATALOG_XML_FILE, sXml, sError ); } ) )
			{
				state.SkipWithError( sError.c_str() );
				return;
			}
		}
	std::sort( vCatalog.begin(), vCatalog.end() );
	std::sort( vPeer.begin(), vPeer.end() );
	state.counters["songs"] = (double) SONGMAN->GetAllSongs().size();
	state.counters["catalog_MB"] = iBytes / ( 1024.0 * 1024.0 );
	state.counters["catalog_s"] = vCatalog[vCatalog.size() / 2];
	state.counters["peer_write_s"] = vPeer[vPeer.size() / 2];
	state.counters["resident_MB"] = fResident;
	state.counters["catalog_added_MB"] = fCatalogAdded;
	state.counters["peer_added_MB"] = fPeerAdded;
	state.counters["startup_peak_MB"] = engine.m_fStartUpPeak;
}
BENCHMARK( BM_Catalog )->Unit( benchmark::kMillisecond )->Iterations( 1 );
}
