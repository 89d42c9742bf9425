#include "core/global.h"
#include "engine/EngineMain.h"
#include "actors/FontManager.h"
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

#include <atomic>
#include <exception>
#include <sys/stat.h>

static std::atomic<bool> g_bQuit( false );

void RequestQuit()
{
	g_bQuit = true;
}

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
	const std::vector<CStdString> &asArgs = GetCommandlineArguments();
	for( size_t i = 1; i < asArgs.size(); ++i )
		LOG->Info( "Command line argument %i: %s", (int) i, asArgs[i].c_str() );
}

void ShutdownGame()
{
	// Mixing stops first: no sound thread may outlive what it reads.
	if( SOUNDMAN )
		SOUNDMAN->Shutdown();
	// Fonts hold textures: they go before the texture manager.
	SAFE_DELETE( FONT );
	SAFE_DELETE( STATSMAN );
	SAFE_DELETE( MESSAGEMAN );
	SAFE_DELETE( PROFILEMAN );
	SAFE_DELETE( CRYPTMAN );
	SAFE_DELETE( SONGMAN );
	SAFE_DELETE( BANNERCACHE );
	SAFE_DELETE( SONGINDEX );
	SAFE_DELETE( SOUND );
	SAFE_DELETE( PREFSMAN );
	SAFE_DELETE( GAMESTATE );
	SAFE_DELETE( LUA );
	SAFE_DELETE( NOTESKIN );
	SAFE_DELETE( THEME );
	SAFE_DELETE( ANNOUNCER );
	SAFE_DELETE( SOUNDMAN );
	Dialog::Shutdown();
	SAFE_DELETE( LOG );
	SAFE_DELETE( FILEMAN );
	SAFE_DELETE( HOOKS );
}

void HandleException( const CStdString &sError )
{
	if( g_bAutoRestart && HOOKS )
		HOOKS->RestartProgram();
	ShutdownGame();
	Dialog::Error( sError );
	exit( 1 );
}

static int Run( int argc, char *argv[] )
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
	// preference files.
	MountStartupFilesystems();
	PREFSMAN->ReadPrefsFromDisk();
	ApplyLogPreferences();

	// 9: dialogs.
	Dialog::Init();

	// 10: Lua and the message bus, which the theme's scripts use.
	new LuaManager;
	new MessageManager;

	// 11: the game state; it is reset once the theme is up.
	new GameState;

	// 14: the theme (from the command line until the game preferences
	// name one), then the theme's preference section.
	new ThemeManager;
	{
		CStdString sTheme = "default", sLanguage = PREFSMAN->m_sLanguage.Get(), sType = "Preferences";
		GetCommandArgument( "theme", &sTheme );
		GetCommandArgument( "language", &sLanguage );
		GetCommandArgument( "Type", &sType );
		THEME->SwitchThemeAndLanguage( sTheme, sLanguage );
		THEME->ReadPrefsSection( sType );
	}

	// The announcer and the note skins are found through the theme's
	// folders; the game state loads the skins of its game.
	new AnnouncerManager;
	new NoteSkinManager;

	// 12: the C library's generator; system information into the log.
	srand( (unsigned) time( nullptr ) );
	HOOKS->DumpDebugInfo();

	// 17-18: sound, the driver chosen from "SoundDrivers", then the music manager.
	if( PREFSMAN->m_iSoundWriteAhead.Get() != 0 )
		LOG->Info( "Sound writeahead has been overridden to %i", PREFSMAN->m_iSoundWriteAhead.Get() );
	SOUNDMAN = new RageSoundManager;
	SOUNDMAN->Init( RageSoundManager::GetDriversPreference() );
	SOUNDMAN->SetMixVolume( PREFSMAN->GetSoundVolume() );
	SOUND = new GameSoundManager;

	// 19: the song cache index.
	SONGINDEX = new SongCacheIndex;

	// 19-20: the banner cache, then the song library with its courses (no
	// loading window yet).
	BANNERCACHE = new BannerCache;
	SONGMAN = new SongManager;
	SONGMAN->InitAll( nullptr );

	// 21: the signature manager.
	CRYPTMAN = new CryptManager;

	// 23-30: profiles and statistics, then the game state's first reset.
	PROFILEMAN = new ProfileManager;
	STATSMAN = new StatsManager;
	GAMESTATE->Reset();

	// 28: the font manager, before the screens that show text.
	FONT = new FontManager;

	// The catalog, once songs and courses are known.
	CatalogXml::Save( nullptr );

	// 35: the preferences are saved before the game starts.
	PREFSMAN->SavePrefsToDisk();

	// The screens and the game loop are not part of the engine yet: it starts
	// its core, reports and shuts down in order.
	printf( "%s\n", PRODUCT_NAME_VER );
	LOG->Info( "Start-up complete; no screens to show yet." );

	GAMESTATE->EndGame();
	PREFSMAN->SavePrefsToDisk();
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
