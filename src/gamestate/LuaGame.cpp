// The Lua class "Game": what "GAMESTATE:GetCurrentGame()" hands a theme.
#include "core/global.h"
#include "charts/Game.h"
#include "themes/LuaBinding.h"

namespace
{
// The returned number tells Lua how many values were pushed, here one.
int GetName( Game *p, lua_State *L ) { lua_pushstring( L, p->m_szName ); return 1; }
int CountNotesSeparately( Game *p, lua_State *L ) { lua_pushboolean( L, p->m_bCountNotesSeparately ); return 1; }

// The null pair marks the end of the table, so new methods go before it.
const LuaMethod<Game> g_GameMethods[] = {
	{ "GetName", GetName }, { "CountNotesSeparately", CountNotesSeparately },
	{ nullptr, nullptr }
};
}
REGISTER_LUA_CLASS( Game, g_GameMethods )
