#ifndef LUA_ARGS_H
#define LUA_ARGS_H

// Checked reading of a bound method's arguments. The method thunk has
// removed the object, so slot i is the script's argument #i (the first after
// the object); Lua's own luaL_check* would count the object away a second
// time for a method call and name the wrong argument. Each check raises
// "bad argument #i to 'Method' (...)" by longjmp: call them all before making
// any object with a destructor or taking a lock.

#include "core/global.h"
#include <lua.hpp>

namespace LuaArgs
{
	// Present and not nil.
	bool IsGiven( lua_State *L, int i );
	const char *String( lua_State *L, int i );
	// A number (or a string Lua turns into one).
	double Number( lua_State *L, int i );
	// A number that is neither infinite nor NaN.
	double Finite( lua_State *L, int i );
	// A finite number truncated toward zero, within iMin to iMax.
	int Int( lua_State *L, int i, int iMin, int iMax );
	// A true boolean: other values are refused rather than read for truth.
	bool Boolean( lua_State *L, int i );
	// Raises "bad argument #i to 'Method' (sExpected)". Never returns.
	int Raise( lua_State *L, int i, const char *szExpected );
}

#endif
