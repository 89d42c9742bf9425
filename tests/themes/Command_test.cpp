/*
 * Checks how command text is split, how its arguments convert, and how it becomes a Lua function.
 * ParseCommands cuts the text into commands and arguments, ActorCommands::MakeSource writes the
 * Lua source, and an ActorCommands object pushes the function that results. Broken text must still
 * give something callable that does nothing.
 */
#include "core/global.h"
#include "LuaTestSupport.h"
#include "themes/ActorCommands.h"
#include "themes/Command.h"
#include "core/RageTypes.h"
#include <gtest/gtest.h>

struct CommandTest: LuaFixture, testing::Test {};

TEST_F( CommandTest, GrammarKeepsEmptyArgumentsAndDropsEmptyCommands )
{
	// The pieces are "a", "", "b" and ""; the two empty ones are dropped, which leaves 2.
	EXPECT_EQ( ParseCommands( "a;;b;" ).v.size(), 2u );
	EXPECT_EQ( ParseCommands( "" ).v.size(), 0u );
	const Commands space = ParseCommands( " " );
	ASSERT_EQ( space.v.size(), 1u );
	EXPECT_EQ( space.v[0].GetName(), " " );
	const Commands x = ParseCommands( "X,,1," );
	ASSERT_EQ( x.v.size(), 1u );
	// The trailing comma adds a last empty argument. The stored name keeps its case, and only
	// GetName lowers it.
	EXPECT_EQ( x.v[0].m_vsArgs, (std::vector<CStdString>{ "X", "", "1", "" }) );
	EXPECT_EQ( x.v[0].GetName(), "x" );
	EXPECT_EQ( x.v[0].ToString(), "X,,1," );
	// An index past the end gives an empty argument.
	EXPECT_EQ( x.v[0].GetArg( 9 ).s, "" );

	// Numeric conversions evaluate the argument: 7/2 is 3.5 and truncates to 3, and "+0.5 // half"
	// loses its plus and its comment. A string conversion evaluates text after "@", so "@1+1"
	// gives "2".
	const Commands args = ParseCommands( "c,7/2,0.0,+0.5 // half,@1+1" );
	const Command &c = args.v[0];
	EXPECT_EQ( (int) c.GetArg( 1 ), 3 );
	EXPECT_FALSE( (bool) c.GetArg( 2 ) );
	EXPECT_FLOAT_EQ( (float) c.GetArg( 3 ), 0.5f );
	EXPECT_EQ( (CStdString) c.GetArg( 4 ), "2" );
}

TEST_F( CommandTest, ColoursParseBothForms )
{
	// Alpha is 1 when left out. "#12345" splits into 0x12, 0x34 and a lone last digit read as
	// 0x05. Text that fails to parse must give opaque white.
	struct { const char *szText; RageColor c; bool bOK; } aCases[] = {
		{ "1,0.5,0", RageColor( 1, 0.5f, 0, 1 ), true },
		{ "1,0.5,0,0.25", RageColor( 1, 0.5f, 0, 0.25f ), true },
		{ "#12345", RageColor( 0x12 / 255.f, 0x34 / 255.f, 0x05 / 255.f, 1 ), true },
		{ "#FF000080", RageColor( 1, 0, 0, 128 / 255.f ), true },
		{ "red", RageColor( 1, 1, 1, 1 ), false },
	};
	for( auto &t: aCases )
	{
		RageColor c;
		EXPECT_EQ( c.FromString( t.szText ), t.bOK ) << t.szText;
		EXPECT_EQ( c, t.c ) << t.szText;
	}
}

TEST_F( CommandTest, SourcesFollowTheCommandText )
{
	// Numbers go out bare and without a leading plus, other text is quoted, and a hex colour
	// becomes four numbers, 0x80 / 255 printing as 0.501961. "@x" stays plain text here, unlike in
	// a string conversion.
	struct { const char *szText, *szBody; } aCases[] = {
		{ "diffuse,1,0,0,1;linear,0.5;x,100", "\tself:diffuse(1,0,0,1)\n\tself:linear(0.5)\n\tself:x(100)\n" },
		{ "Horizalign,Left", "\tself:horizalign('Left')\n" },
		{ "x,+10", "\tself:x(10)\n" },
		{ "diffuse,#FF0000", "\tself:diffuse(1,0,0,1)\n" },
		{ "diffuse,#ff000080", "\tself:diffuse(1,0,0,0.501961)\n" },
		{ "settext,It's", "\tself:settext('It\\'s')\n" },
		{ "settext,@x", "\tself:settext('@x')\n" },
	};
	for( auto &t: aCases )
		EXPECT_EQ( ActorCommands::MakeSource( t.szText ), CStdString( "return function(self,parent)\n" ) + t.szBody + "end\n" ) << t.szText;
	// After a leading "%" the rest is taken as Lua source unchanged.
	EXPECT_EQ( ActorCommands::MakeSource( "%function(self) end" ), "return function(self) end" );
}

TEST_F( CommandTest, CommandsRunAndBrokenOnesDoNothing )
{
	// Calls the function with a self whose __index answers any method name with a logger, so the
	// result lists the calls in order, such as "settext(a) x(1)".
	auto Run = [&]( const ActorCommands &cmds ) {
		lua_State *L = LUA->Get();
		cmds.PushSelf( L );
		lua_setglobal( L, "f" );
		LUA->Release( L );
		return Eval( "local log = {} local self = setmetatable({}, {__index = function(t, k)"
			" return function(s, ...) log[#log + 1] = k .. '(' .. table.concat({...}, '|') .. ')' end end})"
			" f(self) return table.concat(log, ' ')" );
	};
	// The quote would end the Lua string early if it were not escaped; the whole text has to
	// arrive as one argument.
	ActorCommands escape( "settext,\\') os.exit() --;x,1" );
	EXPECT_EQ( Run( escape ), "settext(\\') os.exit() --) x(1)" );
	LUA->ResetState();
	// The same object must work in the new state without being built again.
	EXPECT_EQ( Run( escape ), "settext(\\') os.exit() --) x(1)" );

	// The space parses as a command named " ", which is no valid method name. "%return 1" is valid
	// Lua but yields a number where a function is needed.
	for( const char *szBroken: { " ", "%return 1" } )
	{
		ActorCommands broken( szBroken );
		EXPECT_EQ( Run( broken ), "" ) << szBroken;
	}
	EXPECT_EQ( m_Log.Count( "Error when compiling a lua function!" ), 2 );
	EXPECT_TRUE( m_Log.Has( "[LUA_ERROR]" ) );
}

TEST_F( CommandTest, WrongArgumentCountsWarnOncePerText )
{
	const Commands c = ParseCommands( "zoom;zoom" );
	WarnIncorrectArgCount( c.v[0], 1 );
	WarnIncorrectArgCount( c.v[1], 1 );
	// The name counts as an argument: a highest index of 1 means 2 entries, and "zoom" alone has
	// 1.
	EXPECT_EQ( m_Log.Count( "Actor::HandleCommand: Wrong number of arguments in command 'zoom'.  Expected 2 but there are 1." ), 2 );
	EXPECT_EQ( m_Log.Count( "[INCORRECT_ARG_COUNT]" ), 1 );
}
