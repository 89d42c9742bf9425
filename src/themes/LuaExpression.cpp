/*
 * Keeps a Lua expression as source and evaluates it again at each Register, so the value is worked
 * out afresh in a new Lua state.
 */
#include "core/global.h"
#include "themes/LuaExpression.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include <lua.hpp>

LuaExpression::LuaExpression( const CStdString &sExpression )
{
	if( !sExpression.empty() )
		SetFromExpression( sExpression );
}

void LuaExpression::SetFromExpression( const CStdString &sExpression )
{
	// "1+2" becomes "return 1+2", a chunk that hands back its value.
	m_sSource = "return " + sExpression;
	Register();
}

void LuaExpression::Register()
{
	if( m_sSource.empty() )
		return;
	lua_State *L = LUA->Get();
	const int iTop = lua_gettop( L );
	// A failed run sets nil, so no value from an earlier run remains.
	if( LuaHelpers::RunScript( L, m_sSource, "expression", 1 ) )
		SetFromStack( L );
	else
		SetFromNil();
	lua_settop( L, iTop );
	LUA->Release( L );
}
