#ifndef WIDGET_TOOL_SERVICES_H
#define WIDGET_TOOL_SERVICES_H
// What the widgettool commands stand on while they run: the host file system
// at "/", the bundled themes (and the one given) at "/Themes", dialogs off, the
// recording display, a sound driver that writes down which sounds start, the
// theme, options, game state, profiles, screen manager and, when a song
// library is given (a folder with "Songs" and "Courses"), the song manager
// over it. The program clock
// is the tool's own, advanced by "update" steps.
#include "core/global.h"
#include "actors/Actor.h"
#include "actors/FontManager.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "arch/Dialog/Dialog.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageTextureManager.h"
#include "engine/EngineMain.h"
#include "engine/ScreenManager.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "songs/BannerCache.h"
#include "songs/SongCacheIndex.h"
#include "songs/SongManager.h"
#include "sound/RageSoundBase.h"
#include "sound/RageSoundDriver.h"
#include "sound/RageSoundManager.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include "ToolHost.h"
#include <memory>
#include <string>
#include <vector>

// Mixes nothing; "start FILE" and "stop FILE" per request, for the printout.
class WidgetToolSoundDriver: public RageSoundDriver
{
public:
	CStdString Init() override { return CStdString(); }
	void StartMixing( RageSoundBase *p ) override { m_asEvents.push_back( "start " + Basename( p->GetLoadedFilePath() ) ); }
	void StopMixing( RageSoundBase *p ) override { m_asEvents.push_back( "stop " + Basename( p->GetLoadedFilePath() ) ); }
	bool PauseMixing( RageSoundBase *, bool ) override { return true; }
	int64_t GetPosition( const RageSoundBase * ) const override { return 0; }
	std::vector<std::string> m_asEvents;
};

struct WidgetToolServices
{
	static float &Clock()
	{
		static float f = 0;
		return f;
	}
	static float ReadClock() { return Clock(); }

	PrefsManager m_Prefs;
	StatsManager m_Stats;
	ProfileManager m_Profiles;
	RageDisplay_Recording m_Display;
	WidgetToolSoundDriver *m_pSound = new WidgetToolSoundDriver;
	std::unique_ptr<GameState> m_pGameState;
	std::unique_ptr<ScreenManager> m_pScreens;

	// sTheme: a theme folder, or empty for the bundled default theme.
	// sSongs: a folder of song groups, or empty for no song manager.
	WidgetToolServices( const std::string &sTheme, const std::string &sSongs )
	{
		PREFSMAN = &m_Prefs;
		STATSMAN = &m_Stats;
		PROFILEMAN = &m_Profiles;
		FILEMAN = new RageFileManager( "widgettool" );
		// The library first: earlier mounts answer first.
		if( !sSongs.empty() )
			for( const char *sz: { "Songs", "Courses" } )
				FILEMAN->Mount( "dir", HostAbsolutePath( sSongs ) + "/" + sz, CStdString( "/" ) + sz );
		FILEMAN->Mount( "dir", "/", "/" );
		FILEMAN->Mount( "mem", "", "/Cache" );
		// The given theme brings the bundled ones for its fallbacks.
		CStdString sThemeName = sTheme.empty() ? CStdString( "default" ) : MountToolTheme( sTheme );
		if( sThemeName.empty() )
			m_sError = ssprintf( "no theme folder \"%s\"", sTheme.c_str() );
		if( sTheme.empty() || !m_sError.empty() )
		{
			sThemeName = "default";
			FILEMAN->Mount( "dir", GetBundledDataDir() + "/Themes", "/Themes" );
		}
		Dialog::Init();
		Dialog::SetWindowed( false );
		DISPLAY = &m_Display;
		TEXTUREMAN = new RageTextureManager;
		FONT = new FontManager;
		new LuaManager;
		new MessageManager;
		new ThemeManager;
		THEME->SwitchThemeAndLanguage( sThemeName, "english" );
		if( m_sError.empty() && !THEME->GetCurThemeName().EqualsNoCase( sThemeName ) )
			m_sError = ssprintf( "cannot use the theme \"%s\"", sTheme.c_str() );
		ScreenDimensions::ReloadMetrics();
		Clock() = 0;
		Actor::SetProgramTimeFn( &ReadClock );
		SOUNDMAN = new RageSoundManager;
		SOUNDMAN->SetDriver( m_pSound );
		m_pGameState.reset( new GameState );
		GAMESTATE->m_pPlayerState[0]->m_PlayerNumber = PLAYER_1;
		GAMESTATE->m_pPlayerState[1]->m_PlayerNumber = PLAYER_2;
		m_pScreens.reset( new ScreenManager );
		SONGINDEX = new SongCacheIndex;
		BANNERCACHE = new BannerCache;
		// The library as the engine makes it: the theme's group colours,
		// and trails with their courses' modifiers applied.
		ConnectSongLibrarySeams( true );
		SONGMAN = new SongManager;
		if( !sSongs.empty() )
		{
			SONGMAN->SetLoadThreads( 1 );
			SONGMAN->InitAll( nullptr );
		}
	}
	~WidgetToolServices()
	{
		SAFE_DELETE( SONGMAN );
		ConnectSongLibrarySeams( false );
		SAFE_DELETE( BANNERCACHE );
		SAFE_DELETE( SONGINDEX );
		m_pScreens.reset();
		m_pGameState.reset();
		SAFE_DELETE( SOUNDMAN );
		Actor::SetProgramTimeFn( nullptr );
		SAFE_DELETE( THEME );
		SAFE_DELETE( MESSAGEMAN );
		SAFE_DELETE( LUA );
		SAFE_DELETE( FONT );
		SAFE_DELETE( TEXTUREMAN );
		DISPLAY = nullptr;
		Dialog::Shutdown();
		SAFE_DELETE( FILEMAN );
		PREFSMAN = nullptr;
		STATSMAN = nullptr;
		PROFILEMAN = nullptr;
	}
	WidgetToolServices( const WidgetToolServices & ) = delete;

	// Why the services do not stand as asked (a theme the tool cannot
	// use); empty when they do.
	CStdString m_sError;
	// Reports m_sError; the exit code of a command that cannot run.
	int Fail() const
	{
		fprintf( stderr, "widgettool: %s\n", m_sError.c_str() );
		return 1;
	}
	WidgetToolServices &operator=( const WidgetToolServices & ) = delete;

	// Sounds started or stopped since the last call.
	std::vector<std::string> TakeSounds()
	{
		std::vector<std::string> v;
		v.swap( m_pSound->m_asEvents );
		return v;
	}
};

// One player on dance-single, the style the commands play in.
inline void UseDanceSingle()
{
	GAMESTATE->m_pCurGame = GameManager::StringToGame( "dance" );
	static Style s_Style;
	s_Style.m_StepsType = STEPS_TYPE_DANCE_SINGLE;
	s_Style.m_StyleType = STYLE_TYPE_ONE_PLAYER_ONE_SIDE;
	s_Style.m_iColsPerPlayer = 4;
	GAMESTATE->m_pCurStyle.Set( &s_Style );
	GAMESTATE->m_bSideIsJoined[PLAYER_1] = true;
	GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
}

// "a; b c; d" as its steps, each split into words.
inline std::vector<std::vector<std::string>> SplitScript( const std::string &sScript )
{
	std::vector<std::vector<std::string>> steps;
	std::vector<CStdString> asSteps;
	split( sScript, ";", asSteps, true );
	for( CStdString s: asSteps )
	{
		std::vector<CStdString> asWords;
		split( s, " ", asWords, true );
		if( !asWords.empty() )
			steps.push_back( std::vector<std::string>( asWords.begin(), asWords.end() ) );
	}
	return steps;
}

#endif
