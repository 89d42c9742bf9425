/*
 * Holds the parts of the class binding that don't depend on the bound type. BuildClass makes a
 * class's method table and metatable, IsObjectOf later recognises an object by that metatable, and
 * the Refuse functions raise the error for a method call whose object fails a check.
 */
#include "core/global.h"
#include "themes/LuaBinding.h"
#include "themes/LuaManager.h"
#include "core/RageLog.h"
#include <cstdarg>

int LuaBindingError( lua_State *L, const char *fmt, ... )
{
	va_list va;
	va_start( va, fmt );
	// Lua keeps its own copy of the formatted text, so it outlives the method's locals; it must
	// stay on top of the stack, where the thunk's lua_error takes it.
	lua_pushvfstring( L, fmt, va );
	va_end( va );
	return LUA_BINDING_RAISE;
}

namespace
{
int Tostring( lua_State *L )
{
	const char *szClass = lua_tostring( L, lua_upvalueindex( 1 ) );
	void **pData = (void **) lua_touserdata( L, 1 );
	lua_pushfstring( L, "%s (%p)", szClass, pData ? *pData : nullptr );
	return 1;
}

int Equal( lua_State *L )
{
	// PushSelf makes a new userdata each time, so two values for one object are matched by the
	// pointers they hold.
	void **a = (void **) lua_touserdata( L, 1 );
	void **b = (void **) lua_touserdata( L, 2 );
	lua_pushboolean( L, a && b && *a == *b );
	return 1;
}
}

bool LuaBindingDetail::IsObjectOf( lua_State *L, int iArg, const char *szClass )
{
	if( lua_type( L, iArg ) != LUA_TUSERDATA || !lua_getmetatable( L, iArg ) )
		return false;
	luaL_getmetatable( L, szClass );
	// An exact match: an object of a derived class carries its own metatable and is refused for
	// the base.
	const bool bSame = lua_rawequal( L, -1, -2 ) != 0;
	lua_pop( L, 2 );
	return bSame;
}

int LuaBindingDetail::RefuseSelf( lua_State *L, const char *szClass )
{
	if( LOG )
		LOG->Warn( "isSelf: luaL_typeError, argument %d should be %s", 1, szClass );
	return luaL_error( L, "bad argument #1 (%s expected; call methods with \":\")", szClass );
}

int LuaBindingDetail::RefuseStale( lua_State *L, const char *szClass, const void *p )
{
	return luaL_error( L, "%s (%p) no longer exists", szClass, p );
}

void LuaBindingDetail::WarnArgType( int iArg, const char *szClass )
{
	if( LOG )
		LOG->Warn( "luaL_typeError, argument %d should be %s", iArg, szClass );
}

void LuaBindingDetail::BuildClass( lua_State *L, const char *szClass, lua_CFunction pfnThunk, const std::vector<Entry> &aEntries )
{
	lua_newtable( L );
	const int iMethods = lua_gettop( L );
	luaL_newmetatable( L, szClass );
	const int iMetatable = lua_gettop( L );

	lua_pushvalue( L, iMethods );
	lua_setglobal( L, szClass );

	lua_pushvalue( L, iMethods );
	lua_setfield( L, iMetatable, "__metatable" );
	lua_pushvalue( L, iMethods );
	lua_setfield( L, iMetatable, "__index" );
	lua_pushstring( L, szClass );
	lua_pushcclosure( L, Tostring, 1 );
	lua_setfield( L, iMetatable, "__tostring" );
	lua_pushcfunction( L, Equal );
	lua_setfield( L, iMetatable, "__eq" );

	for( const Entry &e: aEntries )
	{
		// The closure keeps e.pEntry, which must live as long as the closure can be called. A name
		// that comes twice is overwritten, so the later entry wins.
		lua_pushlightuserdata( L, const_cast<void *>( e.pEntry ) );
		lua_pushcclosure( L, pfnThunk, 1 );
		lua_setfield( L, iMethods, e.szName );
	}
	lua_settop( L, iMethods - 1 );
}

void LuaBindingDetail::SetSingletonGlobal( lua_State *L, const char *szGlobal, const char *szClass, void *p )
{
	// Holds the pointer's value at this moment, so a singleton made anew has to be published
	// again.
	void **pData = (void **) lua_newuserdata( L, sizeof(void *) );
	*pData = p;
	luaL_getmetatable( L, szClass );
	lua_setmetatable( L, -2 );
	lua_setglobal( L, szGlobal );
}

void LuaBindingDetail::Register( void (*pfn)( lua_State *L ) )
{
	LuaManager::Register( pfn );
}
