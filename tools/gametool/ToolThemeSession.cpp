/*
 * Brings up the engine's globals step by step so that a command can use a theme and the game
 * state, and takes them down again when the command is done. The constructor strips its own
 * options from the argument list; Start does the real work and can stop early, leaving part of the
 * set built. The destructor must therefore handle a session that never started, failed halfway or
 * ran in full, and m_bStarted tells it whether the theme globals exist.
 */
#include "ToolThemeSession.h"
#include "core/global.h"
#include "actors/FontManager.h"
#include "arch/Dialog/Dialog.h"
#include "arch/Sound/RageSoundDriver_Null.h"
#include "archutils/PlatformHelpers.h"
#include "charts/GameManager.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageTextureManager.h"
#include "engine/EngineMain.h"
#include "engine/InitialMounts.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "sound/RageSoundManager.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include <cstdio>

ToolThemeSession::ToolThemeSession( std::vector<std::string> &args )
{
	m_Options.Parse( args );
	// Takes the first pair. A trailing "--theme" without a value stays in args, and m_sTheme keeps
	// its default.
	for( size_t i = 0; i + 1 < args.size(); ++i )
		if( args[i] == "--theme" )
		{
			m_sTheme = args[i + 1];
			args.erase( args.begin() + i, args.begin() + i + 2 );
			break;
		}
}

bool ToolThemeSession::Start( const std::vector<std::string> &asMetrics )
{
	CStdString sError;
	if( !m_Options.CheckRoot( sError ) )
	{
		fprintf( stderr, "gametool: %s\n", sError.c_str() );
		return false;
	}
	// The overrides must join the engine arguments before SetCommandLine hands those over.
	for( const std::string &sMetric: asMetrics )
		m_Options.m_asEngineArgs.push_back( "--metric=" + sMetric );
	m_Options.SetCommandLine();
	FILEMAN = new RageFileManager( "gametool" );
	// The bundled data behind the root, as the engine mounts it: themes and
	// what the stage reads besides (background effects and transitions, the
	// computer players' skills in "Data/AI.ini").
	MountInitialFilesystems( m_Options.m_sRoot, GetBundledDataDir() );
	PREFSMAN = &m_Prefs;
	m_Prefs.ApplyCommandLineOverrides();
	Dialog::Init();
	Dialog::SetWindowed( false );
	m_pDisplay.reset( new RageDisplay_Recording );
	DISPLAY = m_pDisplay.get();
	TEXTUREMAN = new RageTextureManager;
	FONT = new FontManager;
	SOUNDMAN = new RageSoundManager;
	SOUNDMAN->SetDriver( new RageSoundDriver_Null );
	new LuaManager;
	new MessageManager;
	new ThemeManager;
	// Set before the theme is checked, so that an unknown theme name still has the managers above
	// deleted by the destructor.
	m_bStarted = true;
	if( !THEME->DoesThemeExist( m_sTheme ) )
	{
		fprintf( stderr, "gametool: no theme \"%s\"\n", m_sTheme.c_str() );
		return false;
	}
	THEME->SwitchThemeAndLanguage( m_sTheme, "english" );
	m_pStats = new StatsManager;
	STATSMAN = m_pStats;
	m_pProfiles = new ProfileManager;
	PROFILEMAN = m_pProfiles;
	m_pGameState.reset( new GameState );
	GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
	GAMESTATE->m_pCurGame = GameManager::GetDefaultGame();
	GAMESTATE->m_bSideIsJoined[PLAYER_1] = true;
	for( int p = 0; p < NUM_PLAYERS; ++p )
		GAMESTATE->m_pPlayerState[p]->m_PlayerNumber = (PlayerNumber) p;
	return true;
}

ToolThemeSession::~ToolThemeSession()
{
	fflush( stdout );
	// Undoes Start backwards: the game state was made last and goes first, the file manager and
	// preferences go last.
	m_pGameState.reset();
	SAFE_DELETE( m_pProfiles );
	PROFILEMAN = nullptr;
	SAFE_DELETE( m_pStats );
	STATSMAN = nullptr;
	if( m_bStarted )
		ShutDownThemeGlobals();
	SAFE_DELETE( FILEMAN );
	PREFSMAN = nullptr;
}

void ToolThemeSession::ShutDownThemeGlobals()
{
	SAFE_DELETE( THEME );
	SAFE_DELETE( MESSAGEMAN );
	SAFE_DELETE( LUA );
	SAFE_DELETE( SOUNDMAN );
	SAFE_DELETE( FONT );
	SAFE_DELETE( TEXTUREMAN );
	DISPLAY = nullptr;
	Dialog::Shutdown();
}
