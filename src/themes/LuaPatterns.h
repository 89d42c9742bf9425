#ifndef LUA_PATTERNS_H
#define LUA_PATTERNS_H

// string.find, match, gmatch (and its old name gfind) and gsub with the
// stock library's pattern semantics, but a matcher that counts its steps:
// the stock one backtracks inside one C call, out of reach of the
// instruction hook, so a pattern such as
// ("a"):rep(40):find(("a*"):rep(40) .. "c") would run for ever.
// Steps are charged to the running call's instruction budget (LuaManager)
// and end the match with an error when it is spent or the engine is
// quitting. Nesting is bounded so that a deep pattern cannot overflow the
// C stack ("pattern too complex").

struct lua_State;

namespace LuaPatterns
{
	// Replaces the pattern functions of the string table at the top of the
	// stack; a plain find still runs the stock function.
	void Install( lua_State *L );
}

#endif
