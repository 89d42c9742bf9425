/*
 * Writes and removes entries of an engine-held Lua table, taking the arguments off the caller's
 * stack.
 */
#include "core/global.h"
#include "themes/LuaTable.h"
#include "themes/LuaManager.h"
#include <lua.hpp>

LuaTable::LuaTable()
{
	lua_State *L = LUA->Get();
	lua_newtable( L );
	SetFromStack( L );
	LUA->Release( L );
}

// The stores are raw: an engine call never runs a metamethod unprotected.
void LuaTable::Set( lua_State *L, const CStdString &sKey )
{
	PushSelf( L );
	lua_pushlstring( L, sKey.data(), sKey.size() );
	// The stack is now value, table, key, value: rawset takes two, the last pop the other two.
	lua_pushvalue( L, -3 );
	if( lua_istable( L, -3 ) )
		lua_rawset( L, -3 );
	else
		lua_pop( L, 2 );
	lua_pop( L, 2 );
}

void LuaTable::Set( lua_State *L )
{
	PushSelf( L );
	lua_insert( L, -3 );
	// A nil key is dropped, since lua_rawset raises an error for one.
	if( lua_istable( L, -3 ) && !lua_isnil( L, -2 ) )
		lua_rawset( L, -3 );
	else
		lua_pop( L, 2 );
	lua_pop( L, 1 );
}

void LuaTable::Unset( lua_State *L, const CStdString &sKey )
{
	lua_pushnil( L );
	Set( L, sKey );
}
