#include "core/global.h"
#include "engine/EngineMain.h"
#include "core/RandomGenerator.h"
#include "config/Preference.h"
#include "actors/FontManager.h"
#include "actors/ModelManager.h"
#include "arch/LoadingWindow/LoadingWindow.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Load.h"
#include "core/CommandLine.h"
#include "crypto/CryptManager.h"
#include "engine/InitialMounts.h"
#include "config/PrefsManager.h"
#include "core/ProductInfo.h"
#include "core/RageException.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "gamestate/UnlockManager.h"
#include "core/RageLog.h"
#include "core/RageThreads.h"
#include "core/RageUtil.h"
#include "songs/BannerCache.h"
#include "songs/CatalogXml.h"
#include "songs/SongCacheIndex.h"
#include "songs/SongManager.h"
#include "sound/GameSoundManager.h"
#include "sound/RageSoundManager.h"
#include "themes/AnnouncerManager.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include "themes/NoteSkinManager.h"
#include "themes/ThemeManager.h"
#include "arch/ArchHooks/ArchHooks.h"
#include "arch/Dialog/Dialog.h"
#include "archutils/CrashHandler.h"
#include "archutils/PlatformHelpers.h"
#include "archutils/X11Setup.h"

#include "arcade/Bookkeeper.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "core/CommandLine.h"
#include "display/RageDisplay.h"
#include "display/RageTextureManager.h"
#include "engine/ScreenManager.h"
#include "gameplay/ScreenGameplay.h"
#include "input/CodeDetector.h"
#include "input/InputFilter.h"
#include "input/InputMapper.h"
#include "input/InputQueue.h"
#include "input/LightsManager.h"
#include "input/MemoryCardDriver.h"
#include "input/MemoryCardManager.h"
#include "input/RageInput.h"
#include "arch/InputHandler/InputHandler_HBT.h"
#include "online/NetworkSyncManager.h"
#include "online/UserPackManager.h"

#include <csignal>
#include <exception>
#include <sys/stat.h>
#include <sys/sysinfo.h>

// The lights driver list lives with the lights manager.
extern Preference<CStdString> g_sLightsDriver;

// Restarts after a fatal error are counted in the environment the new copy
// inherits: "count:first-restart-time".
static const char *RESTART_COUNT_ENV = "TREVALION_RESTARTS";
static const int MAX_QUICK_RESTARTS = 3;
static const int QUICK_RESTART_SECONDS = 60;
// Not 0: the shared random generator starts from this seed, so that a run
// (a scripted walk and its pictures) repeats exactly.
static Preference<int> g_iRandomSeed( "RandomSeed", 0 );

static bool IsHostDirectory( const CStdString &sPath )
{
	struct stat st;
	return stat( sPath.c_str(), &st ) == 0 && S_ISDIR( st.st_mode );
}

static bool HoldsContent( const CStdString &sDir )
{
	return IsHostDirectory( sDir + "/Themes" ) || IsHostDirectory( sDir + "/Data" ) || IsHostDirectory( sDir + "/Songs" );
}

CStdString GetBundledDataDir()
{
	if( const char *szDir = getenv( "TREVALION_DATA" ) )
		if( *szDir )
			return szDir;
	const CStdString sExeDir = Dirname( GetExecutablePath() );
	if( !sExeDir.empty() && HoldsContent( sExeDir ) )
		return sExeDir;
#ifdef TREVALION_SOURCE_DIR
	return TREVALION_SOURCE_DIR;
#else
	return sExeDir;
#endif
}

static void ApplyLogPreferences()
{
	LOG->SetShowLogOutput( PREFSMAN->m_bShowLogOutput );
	LOG->SetLogToDisk( PREFSMAN->m_bLogToDisk );
	LOG->SetFlush( PREFSMAN->m_bForceLogFlush );
	LOG->SetLogCheckpoints( PREFSMAN->m_bLogCheckpoints );
}

static void WriteLogHeader()
{
	LOG->Info( "%s", PRODUCT_NAME_VER );
	LOG->Info( "Compiled %s (build %s)", GetVersionDate().c_str(), TREVALION_VERSION );
	time_t now = time( nullptr );
	tm local;
	my_localtime_r( &now, &local );
	LOG->Info( "Log starting %.4d-%.2d-%.2d %.2d:%.2d:%.2d", 1900 + local.tm_year, local.tm_mon + 1, local.tm_mday,
		local.tm_hour, local.tm_min, local.tm_sec );
	LOG->Trace( " " );
	const std::vector<CStdString> &asArgs = GetCommandlineArguments();
	if( asArgs.size() > 1 )
	{
		CStdString sArgs;
		for( size_t i = 1; i < asArgs.size(); ++i )
			sArgs += ( i > 1 ? " " : "" ) + ssprintf( "[[%s]]", asArgs[i].c_str() );
		LOG->Info( "Command line args (count=%d): %s", (int) asArgs.size() - 1, sArgs.c_str() );
	}
}

static void CheckMemorySettings()
{
	struct sysinfo si;
	if( sysinfo( &si ) != 0 )
		return;
	const int iMegs = (int) ( ( (unsigned long long) si.totalram * si.mem_unit ) >> 20 );
	if( iMegs == PREFSMAN->m_iLastSeenMemory )
		return;
	LOG->Trace( "Memory changed from %i to %i; settings changed", PREFSMAN->m_iLastSeenMemory.Get(), iMegs );
	PREFSMAN->m_iLastSeenMemory.Set( iMegs );
	PREFSMAN->m_bDelayedTextureDelete.Set( iMegs >= 190 );
	PREFSMAN->m_BannerCache.Set( iMegs >= 100 ? PrefsManager::BNCACHE_LOW_RES_PRELOAD : PrefsManager::BNCACHE_OFF );


	PREFSMAN->SavePrefsToDisk();
}

void ResetToStartState()
{
	GAMESTATE->Reset();
	if( !THEME->DoesThemeExist( THEME->GetCurThemeName() ) )
	{
		CStdString sGame = GAMESTATE->GetCurrentGame() ? GAMESTATE->GetCurrentGame()->m_szName : "";
		THEME->SwitchThemeAndLanguage( THEME->DoesThemeExist( sGame ) ? sGame : CStdString( "default" ), THEME->GetCurLanguage() );
		if( TEXTUREMAN )
			TEXTUREMAN->GarbageCollect( DELETE_UNREFERENCED );
	}
	SaveGamePrefsToDisk();

	if( INPUTMAN == nullptr )
		return;
	std::vector<InputDevice> aDevices;
	std::vector<CStdString> asDescriptions;
	INPUTMAN->GetDevicesAndDescriptions( aDevices, asDescriptions );
	const CStdString sDevices = JoinStrings( ",", asDescriptions );
	if( sDevices != PREFSMAN->m_sLastSeenInputDevices.Get() )
	{
		LOG->Info( "Input devices changed from '%s' to '%s'.", PREFSMAN->m_sLastSeenInputDevices.Get().c_str(), sDevices.c_str() );
		if( PREFSMAN->m_bAutoMapOnJoyChange && INPUTMAPPER )
		{
			LOG->Info( "Remapping joysticks." );
			INPUTMAPPER->AutoMapJoysticksForCurrentGame();
			INPUTMAPPER->SaveMappingsToDisk();
		}
		PREFSMAN->m_sLastSeenInputDevices.Set( sDevices );
	}
}

static bool g_bShutdownStarted = false;
// Lives from start-up step 11 to step 24; a fatal error in between leaves it
// to the shutdown.
static LoadingWindow *g_pLoadingWindow = nullptr;

void ShutdownGame()
{
	SAFE_DELETE( g_pLoadingWindow );
	// The catalog's writer uses the file manager and the log to its end.
	CatalogXml::WaitForSave();
	// Mixing stops first: no sound thread may outlive what it reads. The
	// music thread starts sounds on the driver, so it ends before it.
	if( SOUND )
		SOUND->StopMusicThread();
	if( SOUNDMAN )
		SOUNDMAN->Shutdown();
	SAFE_DELETE( SCREENMAN );
	SAFE_DELETE( STATSMAN );
	SAFE_DELETE( MESSAGEMAN );
	SAFE_DELETE( NSMAN );
	// The input drivers' threads feed the filter: they go before it.
	SAFE_DELETE( INPUTMAN );
	SAFE_DELETE( INPUTQUEUE );
	SAFE_DELETE( INPUTMAPPER );
	SAFE_DELETE( INPUTFILTER );
	SAFE_DELETE( MODELMAN );
	UnlockManager::DisconnectSongLibrary();
	SAFE_DELETE( UNLOCKMAN );
	MemoryCardDriver::SetFindCardProfileNameFn( nullptr );
	SAFE_DELETE( PROFILEMAN );
	SAFE_DELETE( CRYPTMAN );
	SAFE_DELETE( MEMCARDMAN );
	SAFE_DELETE( SONGMAN );
	SAFE_DELETE( BANNERCACHE );
	SAFE_DELETE( SONGINDEX );
	SAFE_DELETE( SOUND );
	SAFE_DELETE( PREFSMAN );
	SAFE_DELETE( GAMESTATE );
	SAFE_DELETE( GAMEMAN );
	SAFE_DELETE( LUA );
	SAFE_DELETE( NOTESKIN );
	SAFE_DELETE( THEME );
	SAFE_DELETE( ANNOUNCER );
	SAFE_DELETE( BOOKKEEPER );
	SAFE_DELETE( LIGHTSMAN );
	SAFE_DELETE( SOUNDMAN );
	// Fonts hold textures: they go before the texture manager.
	SAFE_DELETE( FONT );
	SAFE_DELETE( TEXTUREMAN );
	SAFE_DELETE( DISPLAY );
	DisconnectEngineSeams();
	Dialog::Shutdown();
	SAFE_DELETE( LOG );
	SAFE_DELETE( FILEMAN );
	SAFE_DELETE( USERPACKMAN );
	SAFE_DELETE( HOOKS );
}

// Whether another automatic restart is allowed: an error that happens at
// every start would otherwise restart for ever.
static bool MayRestartAgain()
{
	const time_t now = time( nullptr );
	int iCount = 0;
	long long iFirst = now;
	if( const char *sz = getenv( RESTART_COUNT_ENV ) )
		if( sscanf( sz, "%d:%lld", &iCount, &iFirst ) != 2 )
			iCount = 0, iFirst = now;
	if( now - iFirst >= QUICK_RESTART_SECONDS )
		iCount = 0, iFirst = now;
	if( iCount >= MAX_QUICK_RESTARTS )
		return false;
	setenv( RESTART_COUNT_ENV, ssprintf( "%d:%lld", iCount + 1, iFirst ).c_str(), 1 );
	if( LOG )
		LOG->Warn( "Restarting after a fatal error (%d of %d within %d seconds)", iCount + 1, MAX_QUICK_RESTARTS, QUICK_RESTART_SECONDS );
	return true;
}

void HandleException( const CStdString &sError )
{
	if( g_bAutoRestart && HOOKS && MayRestartAgain() )
		HOOKS->RestartProgram();
	if( g_bShutdownStarted )
		_exit( 1 );
	g_bShutdownStarted = true;
	ShutdownGame();
	Dialog::Error( sError );
	fprintf( stderr, "%s\n", sError.c_str() );
	exit( 1 );
}

// Set once the game loop runs: a signal before that cannot be answered at a
// next frame, so a second one ends the process at once.
static volatile sig_atomic_t g_bGameLoopStarted = 0;
static volatile sig_atomic_t g_iStartupSignals = 0;

static void QuitOnSignal( int iSignal )
{
	if( !g_bGameLoopStarted && ++g_iStartupSignals >= 2 )
	{
		signal( iSignal, SIG_DFL );
		raise( iSignal );
		return;
	}
	RequestQuit();
	// A theme script running on would hold up the request: it ends with an
	// error instead.
	LuaManager::Interrupt();
}

void StartUpGame( std::vector<std::string> asArgs )
{
	std::vector<char *> argv;
	for( std::string &s: asArgs )
		argv.push_back( &s[0] );
	argv.push_back( nullptr );
	StartUpGame( (int) asArgs.size(), argv.data() );
}

void StartUpGame( int argc, char *argv[] )
{
	// 1: the arguments, for GetCommandArgument.
	SetCommandlineArguments( argc, argv );

	// 2: platform hooks, then the file system with its initial mounts.
	HOOKS = ArchHooks::Create();
	HOOKS->Init();
	HOOKS->SetCommandLine( std::vector<CStdString>( argv, argv + argc ) );
	const CStdString sUserDir = GetUserDataDir();
	FILEMAN = new RageFileManager( argv[0] );
	MountInitialFilesystems( sUserDir, GetBundledDataDir() );

	// 3: the log and the preferences at their defaults.
	LOG = new RageLog( sUserDir + "Logs" );
	SetFatalErrorHandler( HandleException );
	PREFSMAN = new PrefsManager;
	ApplyLogPreferences();
	WriteLogHeader();

	// 4-8: extra folders, packages and patches, the mount table, then the
	// preference files (the command line over them).
	MountStartupFilesystems();
	PREFSMAN->ReadPrefsFromDisk();
	ApplyLogPreferences();
	if( g_iRandomSeed != 0 )
		g_RandomNumberGenerator.Seed( g_iRandomSeed );

	// 9: user packs, then dialogs.
	USERPACKMAN = new UserPackManager;
	USERPACKMAN->MountAll();
	Dialog::Init();

	// 10: Lua, then the game state; the seams the lower layers declared for
	// these managers are filled as soon as the managers exist.
	new LuaManager;
	new GameState;
	ConnectEngineSeams();

	// 11: the loading window shows progress until the display starts.
	g_pLoadingWindow = LoadingWindow::Create();
	if( g_pLoadingWindow == nullptr )
		RageFatalError( "Couldn't open any loading windows." );

	// 12: the C library's generator; system information into the log.
	srand( (unsigned) time( nullptr ) );
	HOOKS->DumpDebugInfo();

	// 13: memory-hungry preferences follow the machine's memory.
	CheckMemorySettings();

	// 14: games, theme, announcer and note skins. A game is playable when
	// its note skins are there.
	GAMEMAN = new GameManager;
	new ThemeManager;
	new AnnouncerManager;
	new NoteSkinManager;
	GAMEMAN->SetGameEnabledFn( []( const Game *pGame ) {
		std::vector<CStdString> asSkins;
		NOTESKIN->GetNoteSkinNames( pGame, asSkins, false );
		return !asSkins.empty();
	} );

	// 15: the game played last with its announcer and theme.
	ReadGamePrefsFromDisk( true );

	// 16: the theme's preference section, then the static file, then the
	// command line once more: each wins over what came before.
	{
		CStdString sType = "Preferences";
		GetCommandArgument( "Type", &sType );
		THEME->ReadPrefsSection( sType );
		PREFSMAN->ReadPrefsFromFile( "Data/Static.ini" );
		PREFSMAN->ApplyCommandLineOverrides();
		ApplyLogPreferences();
	}

	// 17-18: sound, the driver chosen from "SoundDrivers", then the music manager.
	if( PREFSMAN->m_iSoundWriteAhead.Get() != 0 )
		LOG->Info( "Sound writeahead has been overridden to %i", PREFSMAN->m_iSoundWriteAhead.Get() );
	SOUNDMAN = new RageSoundManager;
	SOUNDMAN->Init( RageSoundManager::GetDriversPreference() );
	SOUNDMAN->SetMixVolume( PREFSMAN->GetSoundVolume() );
	SOUND = new GameSoundManager;

	// 19: the coin books, lights, input filter, mapper and queue, song cache index and banners.
	BOOKKEEPER = new Bookkeeper;
	LIGHTSMAN = new LightsManager( g_sLightsDriver );
	INPUTFILTER = new InputFilter;
	INPUTMAPPER = new InputMapper;
	INPUTQUEUE = new InputQueue;
	SONGINDEX = new SongCacheIndex;
	BANNERCACHE = new BannerCache;

	// 20: the song library with its courses.
	SONGMAN = new SongManager;
	SONGMAN->InitAll( g_pLoadingWindow );

	// 21: signatures, memory cards, profiles.
	CRYPTMAN = new CryptManager;
	MEMCARDMAN = new MemoryCardManager;
	PROFILEMAN = new ProfileManager;
	PROFILEMAN->Init();
	MemoryCardDriver::SetFindCardProfileNameFn( ProfileManager::FindCardProfileName );

	// 22: unlocks, judged from the machine profile.
	UNLOCKMAN = new UnlockManager;
	UnlockManager::ConnectSongLibrary();

	// 22: the theme's window icon on the loading window.
	{
		CStdString sError;
		if( RageSurface *pIcon = LoadSurface( THEME->GetPath( EC_GRAPHICS, "Common", "window icon", true ), sError ) )
		{
			g_pLoadingWindow->SetIcon( pIcon );
			delete pIcon;
		}
	}

	// 23: the catalog, once songs and courses are known: gathered here, and
	// checked and written on a worker, off the way to the first screen.
	CatalogXml::StartSave( g_pLoadingWindow );

	// 24: online play, the message bus (which broadcasts preference changes
	// from now on), then the statistics.
	const int iPort = PREFSMAN->m_iServerPort;
	if( iPort >= 1 && iPort <= 65535 )
		NetworkSyncManager::s_iDefaultPort = iPort;
	else
		LOG->Warn( "ServerPort %d is no port; using %d.", iPort, NetworkSyncManager::s_iDefaultPort );
	NSMAN = new NetworkSyncManager( g_pLoadingWindow );
	new MessageManager;
	STATSMAN = new StatsManager;
	// An X server with no other client resets itself when its last one
	// leaves, and the next to connect waits for that (40-70 ms on Xvfb): a
	// connection is held from before the loading window closes until the
	// display has its own.
	Display *pHeldConnection = X11Setup::OpenDisplay( nullptr );
	SAFE_DELETE( g_pLoadingWindow );

	// 25: the display and the texture cache.
	StartDisplay();
	X11Setup::CloseDisplay( pHeldConnection );
	StoreActualGraphicOptions( true );

	// 26: song banners into the texture cache, when the banner cache asks.
	SONGMAN->PreloadSongImages();

	// 27: input devices.
	INPUTMAN = new RageInput( PREFSMAN->m_sInputDrivers );
	// The pressure pads' own driver, for the scripts that open their ports.
	if( PREFSMAN->m_bHBTConnected.Get() )
	{
		HBT = new InputHandler_HBT;
		INPUTMAN->AddHandler( HBT );
		ScreenGameplay::PadLamps &lamps = ScreenGameplay::PADLAMPS();
		lamps.SetLamp = []( int iPlayer, int iLamp, int iValue ) { if( HBT ) HBT->SetLamp( iPlayer, iLamp, iValue ); };
		lamps.GetMode = []() { return HBT ? HBT->m_iLightsMode : 0; };
		lamps.SetMode = []( int iMode ) { if( HBT ) HBT->m_iLightsMode = iMode; };
	}

	// 28: the font manager, then the screens (shared sounds, overlay
	// screens).
	FONT = new FontManager;
	SCREENMAN = new ScreenManager;

	// 29: the theme's scripts in a fresh Lua state, which also gives themes
	// the globals of every manager made since Lua started.
	THEME->RunLuaScripts();

	// 30: process priority.
	if( ShouldBoostAppPriority() )
		HOOKS->BoostPriority();

	// 31-32: the start state (players and mode of the command line joined
	// and applied), then the theme's first screen.
	ResetToStartState();
	GAMESTATE->ApplyCmdline();
	// Players joined here skip the screens that would finalize them: their
	// profiles load now, so a command-line game keeps its records too.
	if( GAMESTATE->GetNumSidesJoined() > 0 )
		GAMESTATE->PlayersFinalized();
	SCREENMAN->SetNewScreen( THEME->GetMetric( "Common", "InitialScreen" ) );

	// 33: the codes from the metrics, and the courses the ranking shows
	// (the ranking sort order reads them).
	CodeDetector::LoadFromMetrics( "" );
	SONGMAN->UpdateRankingCourses();

	// 34: the result of the connection asked for.
	if( GetCommandArgument( "netip" ) )
		NSMAN->ShowConnectionResult();

	// 35: the preferences are saved before the game starts.
	PREFSMAN->SavePrefsToDisk();
	SaveGamePrefsToDisk();

	CStdString sScript;
	if( GetCommandArgument( "InputScript", &sScript ) && !LoadInputScript( sScript ) )
		LOG->Warn( "Couldn't read the input script \"%s\".", sScript.c_str() );

}

static int Run( int argc, char *argv[] )
{
	// Before start-up: an interrupt during it (a program started in the
	// background ignores SIGINT until it sets its own handler) ends the game
	// loop at its first frame and shuts down in order; a second one, while
	// start-up is still stuck, ends the process.
	signal( SIGINT, QuitOnSignal );
	signal( SIGTERM, QuitOnSignal );

	StartUpGame( argc, argv );
	g_bGameLoopStarted = 1;

	// 36: the game, then saving and shutting down in order.
	GameLoop();
	signal( SIGINT, SIG_DFL );
	signal( SIGTERM, SIG_DFL );
	// The shutdown's own scripts run in full.
	LuaManager::ClearInterrupt();

	PREFSMAN->SavePrefsToDisk();
	SaveGamePrefsToDisk();
	g_bShutdownStarted = true;
	ShutdownGame();
	return 0;
}

int EngineMain( int argc, char *argv[] )
{
	try
	{
		return Run( argc, argv );
	}
	catch( const std::exception &e )
	{
		// Recorded, then the crash report, as for a failed assertion.
		CHECKPOINT_M( e.what() );
		CrashWithMessage( e.what() );
	}
}

void my_localtime_r( const time_t *pTime, tm *pOut )
{
	static RageMutex s_Lock( "my_localtime_r" );
	LockMut( s_Lock );
	localtime_r( pTime, pOut );
}

void my_gmtime_r( const time_t *pTime, tm *pOut )
{
	static RageMutex s_Lock( "my_gmtime_r" );
	LockMut( s_Lock );
	gmtime_r( pTime, pOut );
}
