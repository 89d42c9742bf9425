#ifndef FUZZ_THEME_H
#define FUZZ_THEME_H

// The default theme over a counting display and a silent sound manager, for
// fuzz targets that run whole screens: the source tree's themes and note
// skins, songs and cache in memory, and the profile manager. Call once, after
// the command line is set.

#include "core/global.h"
#include "actors/FontManager.h"
#include "arch/Dialog/Dialog.h"
#include "charts/GameManager.h"
#include "config/PrefsManager.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageTextureManager.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "sound/RageSoundManager.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include <memory>

// A fresh game of P1 alone in the default game's single style: new stage
// statistics and game state (pGS owns it).
inline void FuzzNewSinglePlayerGame( std::unique_ptr<GameState> &pGS )
{
	pGS.reset();
	delete STATSMAN;
	STATSMAN = new StatsManager;
	pGS.reset( new GameState );
	GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
	GAMESTATE->m_pCurGame = GameManager::GetDefaultGame();
	GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->m_pCurGame, "single" ) );
	GAMESTATE->m_bSideIsJoined[PLAYER_1] = true;
	GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
	for( int p = 0; p < NUM_PLAYERS; ++p )
		GAMESTATE->m_pPlayerState[p]->m_PlayerNumber = (PlayerNumber) p;
}

inline void FuzzStartTheme( RageDisplay_Recording &display )
{
	PREFSMAN = new PrefsManager;
	FILEMAN = new RageFileManager( "fuzz" );
	FILEMAN->Mount( "dir", TREVALION_SOURCE_DIR "/Themes", "/Themes" );
	FILEMAN->Mount( "dir", TREVALION_SOURCE_DIR "/NoteSkins", "/NoteSkins" );
	FILEMAN->Mount( "mem", "", "/Songs" );
	FILEMAN->Mount( "mem", "", "/Cache" );
	Dialog::Init();
	Dialog::SetWindowed( false );
	display.SetCountOnly( true );
	DISPLAY = &display;
	TEXTUREMAN = new RageTextureManager;
	FONT = new FontManager;
	SOUNDMAN = new RageSoundManager; // no driver: nothing is heard
	new LuaManager;
	new MessageManager;
	new ThemeManager;
	THEME->SwitchThemeAndLanguage( "default", "english" );
	LUA->ResetState();
	PROFILEMAN = new ProfileManager;
}

#endif
