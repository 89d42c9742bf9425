#ifndef ACTOR_TOOL_SERVICES_H
#define ACTOR_TOOL_SERVICES_H
// What the actortool commands that load files stand on, for as long as it
// lives: the host file system at "/", dialogs off (a broken file gives its
// message in the log), a display (the recording one unless another is
// given, which must outlive this), the texture, model and font managers,
// and what any actor class may reach in the engine: silent sound (a
// command may give it another driver) and a game state with nobody joined.
#include "core/global.h"
#include "actors/FontManager.h"
#include "actors/ModelManager.h"
#include "arch/Dialog/Dialog.h"
#include "arch/Sound/RageSoundDriver_Null.h"
#include "charts/GameManager.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageTextureManager.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "sound/RageSoundManager.h"
#include <memory>

struct ActorToolServices
{
	RageDisplay_Recording display;
	std::unique_ptr<GameState> m_pGameState;
	explicit ActorToolServices( RageDisplay *pDisplay = nullptr )
	{
		FILEMAN = new RageFileManager( "actortool" );
		FILEMAN->Mount( "dir", "/", "/" );
		Dialog::Init();
		Dialog::SetWindowed( false );
		DISPLAY = pDisplay ? pDisplay : &display;
		TEXTUREMAN = new RageTextureManager;
		MODELMAN = new ModelManager;
		FONT = new FontManager;
		SOUNDMAN = new RageSoundManager;
		SOUNDMAN->SetDriver( new RageSoundDriver_Null );
		m_pGameState.reset( new GameState );
		GAMESTATE->m_pCurGame = GameManager::GetDefaultGame();
	}
	~ActorToolServices()
	{
		m_pGameState.reset();
		SAFE_DELETE( SOUNDMAN );
		SAFE_DELETE( FONT );
		SAFE_DELETE( MODELMAN );
		SAFE_DELETE( TEXTUREMAN );
		DISPLAY = nullptr;
		Dialog::Shutdown();
		SAFE_DELETE( FILEMAN );
	}
	ActorToolServices( const ActorToolServices & ) = delete;
	ActorToolServices &operator=( const ActorToolServices & ) = delete;
};

#endif
