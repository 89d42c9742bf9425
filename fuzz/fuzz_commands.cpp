// Command text compiled to Lua and run on a recording self in an empty
// environment. Text made only of string-argument commands must record
// exactly the commands it parses to: no argument may leave its string.
#include "FuzzLua.h"
#include "themes/ActorCommands.h"
#include "themes/Command.h"
#include "themes/LuaHelpers.h"
#include "core/RageUtil.h"
#include <lua.hpp>
#include <cstdlib>

// The input is compiled to a Lua function and called with a self whose every key yields a function
// that logs the key and its arguments, joined by \1, with calls joined by \2. The empty
// environment leaves the function no globals, and pcall keeps the calls logged before an error.
// The log is then compared with one built from ParseCommands.
static const char RECORDER[] =
	"local f = ... local log = {} "
	"local self = setmetatable({}, {__index = function(t, k) return function(s, ...) "
	"local a = {k} for i = 1, select('#', ...) do a[#a + 1] = tostring((select(i, ...))) end "
	"log[#log + 1] = table.concat(a, '\\1') end end}) "
	"setfenv(f, {}) pcall(f, self) return table.concat(log, '\\2')";

static bool OnlyStringCommands( const Commands &cmds )
{
	static const char *const szNames[] = { "luaeffect", "horizalign", "vertalign", "effectclock", "blend", "ztestmode",
		"cullmode", "playcommand", "queuecommand", "queuemessage", "settext" };
	for( const Command &c: cmds.v )
	{
		// A name and at most one argument, the only shapes the expected log below can build.
		if( c.m_vsArgs.size() > 2 )
			return false;
		bool bFound = false;
		for( const char *sz: szNames )
			bFound |= c.GetName() == sz; // untrimmed: a trimmed name may differ
		if( !bFound )
			return false;
	}
	return true;
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	StartFuzzLua();
	const CStdString sText( (const char *) pData, iSize );
	ActorCommands cmds( sText );

	lua_State *L = LUA->Get();
	const int iTop = lua_gettop( L );
	CStdString sError, sLog;
	if( LuaHelpers::LoadScript( L, RECORDER, "recorder", sError ) )
	{
		// The compiled function is the recorder's single argument, its f; the log is the single
		// result.
		cmds.PushSelf( L );
		if( LuaHelpers::RunScriptOnStack( L, sError, 1, 1 ) )
			LuaHelpers::FromStack( sLog, -1, L );
	}
	lua_settop( L, iTop );
	LUA->Release( L );

	// Such text has still been compiled and run above; only the comparison is skipped.
	if( sText.empty() || sText[0] == '%' )
		return 0;
	const Commands parsed = ParseCommands( sText );
	if( !OnlyStringCommands( parsed ) )
		return 0;
	std::vector<CStdString> asExpected;
	for( const Command &c: parsed.v )
	{
		CStdString s = c.GetName();
		if( c.m_vsArgs.size() == 2 )
		{
			CStdString sArg = c.m_vsArgs[1];
			// One leading '+' is not expected in the log: "+5" must be recorded as "5".
			if( !sArg.empty() && sArg[0] == '+' )
				sArg.erase( 0, 1 );
			s += "\1" + sArg;
		}
		asExpected.push_back( s );
	}
	// If the script failed, sLog is still empty and differs from any expected command.
	if( sLog != JoinStrings( "\2", asExpected ) )
	{
		fprintf( stderr, "recorded \"%s\", expected \"%s\"\n", sLog.c_str(), JoinStrings( "\2", asExpected ).c_str() );
		abort();
	}
	return 0;
}
