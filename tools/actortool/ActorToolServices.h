#ifndef ACTOR_TOOL_SERVICES_H
#define ACTOR_TOOL_SERVICES_H
// What the actortool commands that load files stand on, for as long as it
// lives: the host file system at "/", dialogs off (a broken file gives its
// message in the log), the recording display and the texture, model and
// font managers.
#include "core/global.h"
#include "actors/FontManager.h"
#include "actors/ModelManager.h"
#include "arch/Dialog/Dialog.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageTextureManager.h"
#include "files/RageFileManager.h"

struct ActorToolServices
{
	RageDisplay_Recording display;
	ActorToolServices()
	{
		FILEMAN = new RageFileManager( "actortool" );
		FILEMAN->Mount( "dir", "/", "/" );
		Dialog::Init();
		Dialog::SetWindowed( false );
		DISPLAY = &display;
		TEXTUREMAN = new RageTextureManager;
		MODELMAN = new ModelManager;
		FONT = new FontManager;
	}
	~ActorToolServices()
	{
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
