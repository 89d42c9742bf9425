/*
 * Checks which Lua values outlive LUA->ResetState. Expressions are compiled again, tables travel
 * as text made by the script function Serialize, and plain references are lost. A live LuaTable
 * therefore needs Serialize to be defined before a reset; without it, or with text that does not
 * load, the process exits with code 1.
 */
#include "core/global.h"
#include "LuaTestSupport.h"
#include "themes/LuaExpression.h"
#include "themes/LuaTable.h"
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

namespace
{
// Reads with a plain stream from the source tree, not through the virtual file system. If the file
// cannot be opened, the result is an empty string.
std::string ShippedSerialize()
{
	std::ifstream f( std::string( TREVALION_SOURCE_DIR ) + "/Themes/default/Scripts/Serialize.lua" );
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

}

struct LuaReferenceTest: LuaFixture, testing::Test
{
	// Sets the global v anew on each call, so it also works after a reset has cleared the globals.
	std::string Show( const LuaReference &ref, const std::string &sExpr )
	{
		lua_State *L = LUA->Get();
		ref.PushSelf( L );
		lua_setglobal( L, "v" );
		LUA->Release( L );
		return Eval( "return " + sExpr );
	}
};

TEST_F( LuaReferenceTest, ExpressionsRecompileAfterAReset )
{
	LuaExpression e( "1+1" );
	LuaExpression empty;
	EXPECT_EQ( Show( e, "v" ), "2" );
	LUA->ResetState();
	EXPECT_EQ( Show( e, "v" ), "2" );
	EXPECT_FALSE( empty.IsSet() );

	LuaExpression bad( "1+" );
	EXPECT_TRUE( bad.IsNil() );
	EXPECT_TRUE( m_Log.Has( "Lua runtime error parsing \"expression\"" ) );
	// A failed expression leaves a nil value, but the object can take a new one.
	bad.SetFromExpression( "3" );
	EXPECT_EQ( Show( bad, "v" ), "3" );

	// A copy has its own slot.
	LuaExpression *pCopy = new LuaExpression( e );
	pCopy->Unregister();
	delete pCopy;
	// Giving up the copy's slot must leave the value of e in place.
	EXPECT_EQ( Show( e, "v" ), "2" );

	// A plain reference does not survive.
	LuaReference plain;
	lua_State *L = LUA->Get();
	lua_pushnumber( L, 5 );
	plain.SetFromStack( L );
	LUA->Release( L );
	LUA->ResetState();
	EXPECT_FALSE( plain.IsSet() );
}

TEST_F( LuaReferenceTest, TablesSurviveThroughSerialize )
{
	// The script returns nothing, which Eval shows as "nil"; a load error would show as "error: "
	// instead.
	ASSERT_EQ( Eval( ShippedSerialize() ), "nil" );
	LuaTable t;
	lua_State *L = LUA->Get();
	lua_pushnumber( L, 5 );
	t.Set( L, "a" );
	lua_pushstring( L, "b" );
	lua_pushstring( L, "quote\" and \\ and \n line" );
	// This form takes both from the stack, the key pushed first and the value on top.
	t.Set( L );
	LUA->Release( L );
	// The nil at index 1 is no table entry, so the text starts at [2].
	EXPECT_EQ( Eval( "return Serialize({nil, true, false, 1.5, {x={y='z'}}})" ), "return {[2]=true,[3]=false,[4]=1.5,[5]={[\"x\"]={[\"y\"]=\"z\"}}}" );

	// The Serialize of the old state carries the table; the new one has none.
	LUA->ResetState();
	EXPECT_EQ( Show( t, "v.a .. ' ' .. v.b" ), "5 quote\" and \\ and \n line" );
	EXPECT_EQ( Eval( "return Serialize" ), "nil" );
}

TEST_F( LuaReferenceTest, SerializedTextSeesNoGlobals )
{
	// The text cannot reach os.exit (which would exit with 3): it fails, and
	// a failed unserialization stops in order.
	EXPECT_EXIT( {
		Eval( "function Serialize(v) return 'os.exit(3)' end" );
		LuaTable t;
		LUA->ResetState();
	}, testing::ExitedWithCode( 1 ), "" );
	EXPECT_TRUE( m_Log.Has( "Unserialization of \"os.exit(3)\" failed" ) );
	EXPECT_TRUE( m_Log.Has( "Unserialization failed" ) );
}

TEST_F( LuaReferenceTest, MissingSerializeStopsInOrder )
{
	// The block runs in a child process, so the exit does not end the test program. Nothing has
	// defined Serialize in this state.
	EXPECT_EXIT( {
		LuaTable t;
		LUA->ResetState();
	}, testing::ExitedWithCode( 1 ), "" );
	EXPECT_TRUE( m_Log.Has( "Serialize() missing" ) );
}
