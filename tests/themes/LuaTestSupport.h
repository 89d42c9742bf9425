#ifndef LUA_TEST_SUPPORT_H
#define LUA_TEST_SUPPORT_H

// A Lua manager of the test's own with a log to read back, and running a
// chunk in it.

#include "core/global.h"
#include "TestSupport.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include <lua.hpp>
#include <memory>

// Runs the chunk in LUA's state and returns its one result as a string
// ("nil", "true"/"false", numbers and strings as Lua prints them), or
// "error: " and the message.
inline std::string LuaEval( const std::string &sChunk )
{
	lua_State *L = LUA->Get();
	const int iTop = lua_gettop( L );
	CStdString sError, sOut = "nil";
	if( !LuaHelpers::RunScript( L, sChunk, "test", sError, 1 ) )
		sOut = "error: " + sError;
	else if( lua_isboolean( L, -1 ) )
		sOut = lua_toboolean( L, -1 ) ? "true" : "false";
	else if( !lua_isnil( L, -1 ) )
		LuaHelpers::FromStack( sOut, -1, L );
	lua_settop( L, iTop );
	LUA->Release( L );
	return sOut;
}

struct LuaFixture
{
	LogCapture m_Log;
	ScopedFileManager m_FileMan;
	std::unique_ptr<LuaManager> m_pLua{ new LuaManager };

	std::string Eval( const std::string &sChunk ) { return LuaEval( sChunk ); }
	int StackDepth()
	{
		lua_State *L = LUA->Get();
		const int iTop = lua_gettop( L );
		LUA->Release( L );
		return iTop;
	}
};

#endif
