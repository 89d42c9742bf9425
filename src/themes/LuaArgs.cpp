/*
 * Reads a script's arguments from Lua stack slots and raises a Lua error naming the called method
 * when one doesn't fit. Raising jumps out and never returns, so the code after a failed check runs
 * only for an accepted value.
 */
#include "core/global.h"
#include "themes/LuaArgs.h"
#include <cmath>

namespace
{
// The running C function's name as its caller wrote it.
const char *MethodName( lua_State *L )
{
	lua_Debug ar;
	if( lua_getstack( L, 0, &ar ) && lua_getinfo( L, "n", &ar ) && ar.name != nullptr )
		return ar.name;
	return "?";
}

int TypeError( lua_State *L, int i, const char *szExpected )
{
	return luaL_error( L, "bad argument #%d to '%s' (%s expected, got %s)", i, MethodName( L ), szExpected, luaL_typename( L, i ) );
}
}

int LuaArgs::Raise( lua_State *L, int i, const char *szExpected )
{
	return luaL_error( L, "bad argument #%d to '%s' (%s)", i, MethodName( L ), szExpected );
}

bool LuaArgs::IsGiven( lua_State *L, int i )
{
	return !lua_isnoneornil( L, i );
}

const char *LuaArgs::String( lua_State *L, int i )
{
	// A number in the slot is turned into a string there, so the slot's type changes; other
	// non-strings give null.
	const char *s = lua_tostring( L, i );
	if( s == nullptr )
		TypeError( L, i, "string" );
	return s;
}

double LuaArgs::Number( lua_State *L, int i )
{
	if( !lua_isnumber( L, i ) )
		TypeError( L, i, "number" );
	return lua_tonumber( L, i );
}

double LuaArgs::Finite( lua_State *L, int i )
{
	const double f = Number( L, i );
	if( !std::isfinite( f ) )
		Raise( L, i, "finite number expected" );
	return f;
}

int LuaArgs::Int( lua_State *L, int i, int iMin, int iMax )
{
	// The range is checked as a double before the cast, since converting an out-of-range double to
	// int is undefined.
	const double f = Number( L, i );
	// NaN fails both comparisons, so it is refused too.
	if( !(f > iMin - 1.0 && f < iMax + 1.0) )
	{
		// Built on Lua's stack, since the jump out of Raise would skip a CStdString's destructor.
		lua_pushfstring( L, "number from %d to %d expected, got %s", iMin, iMax, lua_tostring( L, i ) );
		Raise( L, i, lua_tostring( L, -1 ) );
	}
	return (int) f;
}

bool LuaArgs::Boolean( lua_State *L, int i )
{
	if( !lua_isboolean( L, i ) )
		TypeError( L, i, "boolean" );
	return lua_toboolean( L, i ) != 0;
}
