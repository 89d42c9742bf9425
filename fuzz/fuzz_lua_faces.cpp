// Every method of GAMESTATE, PROFILEMAN, a profile, STATSMAN and UNLOCKMAN
// called from Lua with arguments decoded from the input: nil, booleans,
// NaN, +-1e300, integers, strings, tables and objects of another class.
// Screen-changing calls are left out. Every failure must be a Lua error.
#include "FuzzGameState.h"
#include "gamestate/UnlockManager.h"
#include "themes/LuaBinding.h"
#include "themes/LuaHelpers.h"
#include <cstring>
#include <lua.hpp>

namespace
{
// Runs with the input as its argument; each group of bytes is one call.
const char *const DRIVER = R"(
local data = ...
local skip = { ApplyGameCommand = true, DelayedGameCommand = true, FinishSong = true }
local targets = {
	{ GAMESTATE, GameState }, { PROFILEMAN, ProfileManager }, { PROFILEMAN:GetMachineProfile(), Profile },
	{ PROFILEMAN:GetProfile(0), Profile }, { STATSMAN, StatsManager }, { UNLOCKMAN, UnlockManager },
}
for _, t in ipairs( targets ) do
	local names = {}
	for k, v in pairs( t[2] ) do
		if type( v ) == 'function' and not skip[k] then names[#names + 1] = k end
	end
	table.sort( names )
	t.names = names
end
local values = { nil, true, false, 0/0, 1e300, -1e300, 0, 1, 2, -1, 7, 63, 64, 1000, 'x', '', 'dance-single',
	'Songs/', {}, GAMESTATE, PROFILEMAN, STATSMAN, UNLOCKMAN, 0.5, 2^31, -(2^31) - 1 }
local i = 1
while i + 3 <= #data do
	local b1, b2, b3 = data:byte( i, i + 2 )
	i = i + 3
	local t = targets[b1 % #targets + 1]
	local name = t.names[b2 % #t.names + 1]
	local n = b3 % 5
	local args = {}
	for a = 1, n do
		local b = data:byte( i ) or 0
		i = i + 1
		args[a] = values[b % 27 + 1]
	end
	local self = t[1]
	if b3 >= 128 then self = values[( b1 + b2 ) % 27 + 1] end
	pcall( t[2][name], self, unpack( args, 1, n ) )
end
)";
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	if( StartFuzzGameState() )
	{
		UNLOCKMAN = new UnlockManager;
		// Published into the state as it stands: a reset would serialise the
		// profiles' tables, which needs a theme's "Serialize".
		lua_State *L = LUA->Get();
		LuaBinding<GameState>::PublishSingleton( L );
		LuaBinding<ProfileManager>::PublishSingleton( L );
		LuaBinding<StatsManager>::PublishSingleton( L );
		LuaBinding<UnlockManager>::PublishSingleton( L );
		LUA->Release( L );
	}
	lua_State *L = LUA->Get();
	const int iTop = lua_gettop( L );
	if( luaL_loadbuffer( L, DRIVER, strlen( DRIVER ), "fuzz_lua_faces" ) == 0 )
	{
		lua_pushlstring( L, (const char *) pData, iSize );
		lua_pcall( L, 1, 0, 0 );
	}
	lua_settop( L, iTop );
	LUA->Release( L );
	return 0;
}
