// The Lua class "GameSoundManager" and its global "SOUND": dimming the music
// and playing one-shot sounds from themes.
#include "core/global.h"
#include "sound/GameSoundManager.h"
#include "themes/LuaArgs.h"
#include "themes/LuaBinding.h"

namespace
{
using namespace LuaArgs;

const LuaMethod<GameSoundManager> g_GameSoundManagerMethods[] = {
	{ "DimMusic", []( GameSoundManager *p, lua_State *L ) -> int {
		const float fVolume = (float) Finite( L, 1 ), fSeconds = (float) Finite( L, 2 );
		p->DimMusic( fVolume, fSeconds );
		return 0;
	} },
	{ "PlayOnce", []( GameSoundManager *p, lua_State *L ) -> int { p->PlayOnce( String( L, 1 ) ); return 0; } },
	{ nullptr, nullptr }
};

// Lua keeps the global of a music manager since deleted.
bool IsCurrent( const GameSoundManager *p ) { return p != nullptr && p == SOUND; }
const bool g_bLiveCheck = ( LuaBinding<GameSoundManager>::SetLiveCheck( &IsCurrent ), true );
}

REGISTER_LUA_SINGLETON_CLASS( GameSoundManager, g_GameSoundManagerMethods, "SOUND", SOUND )
