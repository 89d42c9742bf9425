/*
 * Turns command text into Lua source, compiles it and keeps the resulting function as a Lua
 * reference. The constructor builds the source once through MakeSource; Register compiles it, then
 * and on each later call. Method names come out in lower case, so "X,100" calls self:x(100).
 */
#include "core/global.h"
#include "themes/ActorCommands.h"
#include "themes/Command.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include "core/RageTypes.h"
#include "core/RageUtil.h"
#include <lua.hpp>

namespace
{
// Commands whose first argument is text, passed as a Lua string.
bool TakesStringArgument( const CStdString &sName )
{
	static const char *const szNames[] = {
		"luaeffect", "horizalign", "vertalign", "effectclock", "blend", "ztestmode", "cullmode",
		"playcommand", "queuecommand", "queuemessage", "settext",
	};
	for( const char *sz: szNames )
		if( sName == sz )
			return true;
	return false;
}
}

CStdString ActorCommands::MakeSource( const CStdString &sCommands )
{
	if( !sCommands.empty() && sCommands[0] == '%' )
		return "return " + sCommands.substr( 1 );

	const Commands cmds = ParseCommands( sCommands );
	CStdString s = "return function(self,parent)\n";
	for( const Command &cmd: cmds.v )
	{
		CStdString sName = cmd.GetName();
		TrimLeft( sName );
		TrimRight( sName );
		s += "\tself:" + sName + "(";
		for( unsigned i = 1; i < cmd.m_vsArgs.size(); ++i )
		{
			CStdString sArg = cmd.m_vsArgs[i];
			// Lua has no unary plus, so "+10" must become 10 to compile.
			if( !sArg.empty() && sArg[0] == '+' )
				sArg.erase( 0, 1 );
			// Only the first argument can be quoted; later ones are left to the cases below. This
			// test precedes the colour test, so the "#1" of "settext,#1" stays text.
			if( i == 1 && TakesStringArgument( sName ) )
				s += LuaHelpers::QuoteString( sArg );
			else if( !sArg.empty() && sArg[0] == '#' )
			{
				RageColor c;
				c.FromString( sArg );
				s += ssprintf( "%g,%g,%g,%g", c.r, c.g, c.b, c.a );
			}
			else
				s += sArg;
			if( i + 1 < cmd.m_vsArgs.size() )
				s += ",";
		}
		s += ")\n";
	}
	s += "end\n";
	return s;
}

ActorCommands::ActorCommands( const CStdString &sCommands ):
	m_sLuaFunction( MakeSource( sCommands ) )
{
	Register();
}

void ActorCommands::Register()
{
	lua_State *L = LUA->Get();
	const int iTop = lua_gettop( L );
	CStdString sError;
	// Running without error is not enough: raw "%" text may evaluate to something other than a
	// function, such as a number.
	if( LuaHelpers::RunScript( L, m_sLuaFunction, "in", sError, 1 ) && lua_isfunction( L, -1 ) )
	{
		SetFromStack( L );
		lua_settop( L, iTop );
		LUA->Release( L );
		return;
	}
	if( sError.empty() )
		sError = "the command text does not give a function";
	// Command text comes from themes and actor files: a broken command is
	// reported and does nothing rather than end the game.
	lua_settop( L, iTop );
	// An empty function takes its place, so there is still something to call. m_sLuaFunction keeps
	// the broken text, and the next Register tries it again.
	LuaHelpers::RunScript( L, "return function(self,parent) end", "in", sError, 1 );
	SetFromStack( L );
	LUA->Release( L );
	LuaHelpers::ReportScriptError( ssprintf( "Error when compiling a lua function!\n\nReason:\n%s\n\nFunction:\n%s",
		sError.c_str(), m_sLuaFunction.c_str() ) );
}
