#ifndef LUA_TABLE_H
#define LUA_TABLE_H

// A Lua table held by the engine that survives resets (through LuaData).

#include "themes/LuaData.h"

class LuaTable: public LuaData
{
public:
	LuaTable();
	// The caller holds the lock. table[sKey] = the top value, popped.
	void Set( lua_State *L, const CStdString &sKey );
	// table[key] = value, key below value on the stack; both popped.
	void Set( lua_State *L );
	void Unset( lua_State *L, const CStdString &sKey );
};

#endif
