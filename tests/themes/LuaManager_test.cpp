/*
 * Exercises the Lua layer from the sandbox and file loading to class bindings, state resets,
 * expressions and quoting. Most tests run a chunk through Eval and compare its result as text, and
 * read the fixture's log for reported failures. The two classes are registered at file scope, so
 * their bindings return after each reset. Objects and other globals set by a test do not, and have
 * to be pushed again.
 */
#include "core/global.h"
#include "LuaTestSupport.h"
#include "themes/LuaBinding.h"
#include <gtest/gtest.h>

namespace
{
// A bound pair: Derived overrides M and adds its own method.
struct Base
{
	virtual ~Base() {}
	// Counts the calls that reach a C++ body, which shows whether a rejected self was stopped
	// before it.
	int m_iRuns = 0;
};
// Overrides nothing in C++; M differs only through the method tables below.
struct Derived: Base {};

int BaseM( Base *p, lua_State *L ) { ++p->m_iRuns; lua_pushstring( L, "base" ); return 1; }
int BaseOnly( Base *p, lua_State *L ) { lua_pushstring( L, "base-only" ); return 1; }
int DerivedM( Derived *p, lua_State *L ) { ++p->m_iRuns; lua_pushstring( L, "derived" ); return 1; }
// Fails inside the body, after the self check has passed, with a formatted message.
int DerivedFail( Derived *, lua_State *L ) { return LuaBindingError( L, "failed late %d", 7 ); }
// The null pair ends the table, as no length is passed along with it.
const LuaMethod<Base> g_BaseMethods[] = { { "M", BaseM }, { "BaseOnly", BaseOnly }, { nullptr, nullptr } };
const LuaMethod<Derived> g_DerivedMethods[] = { { "M", DerivedM }, { "Fail", DerivedFail }, { nullptr, nullptr } };
}
REGISTER_LUA_CLASS( Base, g_BaseMethods )
REGISTER_LUA_DERIVED_CLASS( Derived, Base, g_DerivedMethods )

struct LuaManagerTest: LuaFixture, testing::Test
{
	Derived m_Derived;
	Base m_Base;
	// Publishes both objects as globals of the current state. Scripts work on the fixture's own
	// members, so m_iRuns can be read directly afterwards. Call it again after each reset.
	void PushObjects()
	{
		lua_State *L = LUA->Get();
		LuaBinding<Derived>::PushSelf( L, &m_Derived );
		lua_setglobal( L, "derivedObj" );
		LuaBinding<Base>::PushSelf( L, &m_Base );
		lua_setglobal( L, "baseObj" );
		LUA->Release( L );
	}
};

TEST_F( LuaManagerTest, SandboxOffersNoWayOut )
{
	// A missing function is nil and leaves no entry, so next returns nil only if every name in the
	// list is gone.
	EXPECT_EQ( Eval( "local t = {io, package, debug, require, string.dump, os.execute, os.getenv, os.setlocale, os.exit, os.remove}"
		" return next(t) == nil" ), "true" );
	EXPECT_EQ( Eval( "return type(os.clock) .. type(os.date) .. type(os.time) .. type(os.difftime)" ), "functionfunctionfunctionfunction" );
	// Precompiled chunks are refused by every loader.
	EXPECT_EQ( Eval( "local f, e = loadstring(string.char(27)..'Lua') return tostring(f) .. ' ' .. e" ), "nil precompiled chunks are not accepted" );
	// The reader returns its piece once and then nil, which ends the input. Byte 27 in front marks
	// a precompiled chunk.
	EXPECT_EQ( Eval( "local done; local f, e = load(function() if done then return nil end done = true return '\\27Lua' end)"
		" return f == nil and e ~= nil" ), "true" );
	EXPECT_EQ( Eval( "return loadstring('return 1+1')()" ), "2" );
	CStdString sError;
	lua_State *L = LUA->Get();
	// Octal 033 is the same byte 27, here given to the C++ entry point.
	EXPECT_FALSE( LuaHelpers::RunScript( L, CStdString( "\033Lua" ), "x", sError ) );
	LUA->Release( L );
	// Paths are looked up in the virtual file system, so a file of the host is not found by its
	// host path.
	EXPECT_NE( Eval( "return dofile('/etc/hostname')" ).find( "error: cannot open /etc/hostname" ), std::string::npos );
}

TEST_F( LuaManagerTest, DofileReadsTheVirtualFileSystem )
{
	TestDir dir;
	dir.WriteFile( "Scripts/a.lua", "return 40 + 2" );
	dir.WriteFile( "Scripts/b.luac", "\033Lua" );
	EXPECT_EQ( Eval( "return dofile('" + dir.VPath( "Scripts/a.lua" ) + "')" ), "42" );
	EXPECT_EQ( Eval( "local f = loadfile('" + dir.VPath( "Scripts/a.lua" ) + "') return f()" ), "42" );
	// loadfile returns nil and a message instead of raising an error, so the chunk reads the
	// second result.
	EXPECT_EQ( Eval( "local f, e = loadfile('" + dir.VPath( "Scripts/b.luac" ) + "') return e" ), "precompiled chunks are not accepted" );
	EXPECT_TRUE( LuaHelpers::RunScriptFile( dir.VPath( "Scripts/a.lua" ) ) );
	EXPECT_FALSE( LuaHelpers::RunScriptFile( dir.VPath( "Scripts/missing.lua" ) ) );
	EXPECT_TRUE( m_Log.Has( "Couldn't open Lua script" ) );
}

TEST_F( LuaManagerTest, DerivedTablesAreFlatAndTheSelfCheckIsExact )
{
	// The first round uses the initial state and the other two a rebuilt one, so bindings made by
	// a reset face the same checks.
	for( int iReset = 0; iReset < 3; ++iReset )
	{
		SCOPED_TRACE( iReset );
		if( iReset )
			LUA->ResetState();
		PushObjects();
		m_Derived.m_iRuns = 0;
		EXPECT_EQ( Eval( "return derivedObj:M()" ), "derived" );
		EXPECT_EQ( Eval( "return derivedObj:BaseOnly()" ), "base-only" );
		EXPECT_EQ( Eval( "return baseObj:M()" ), "base" );
		// Of the three calls only derivedObj:M() counts here; baseObj counts in m_Base.
		EXPECT_EQ( m_Derived.m_iRuns, 1 );

		// The log keeps growing over the rounds, so the count is compared with its value just
		// before.
		const int iWarnings = m_Log.Count( "isSelf: luaL_typeError, argument 1 should be Base" );
		// The self check wants the exact class: a Derived is refused by Base's method although C++
		// would accept it.
		EXPECT_EQ( Eval( "return Base.M(derivedObj)" ).substr( 0, 6 ), "error:" );
		// The dot passes no self at all. The complaint is then about Derived, which is why the
		// count for Base rises by 1 and not 2.
		EXPECT_EQ( Eval( "return derivedObj.M()" ).substr( 0, 6 ), "error:" );
		EXPECT_EQ( m_Log.Count( "isSelf: luaL_typeError, argument 1 should be Base" ), iWarnings + 1 );
		EXPECT_EQ( m_Derived.m_iRuns, 1 );

		EXPECT_NE( Eval( "return derivedObj:Fail()" ).find( "failed late 7" ), std::string::npos );
		EXPECT_EQ( Eval( "return tostring(derivedObj):sub(1, 9)" ), "Derived (" );
		// The class table published under the global name Derived is itself the metatable of the
		// object.
		EXPECT_EQ( Eval( "local o = derivedObj return o == derivedObj and getmetatable(o) == Derived" ), "true" );
	}
}

TEST_F( LuaManagerTest, ResetDropsScriptGlobalsAndRebuildsBindings )
{
	EXPECT_EQ( Eval( "x = 5 return x" ), "5" );
	LUA->ResetState();
	EXPECT_EQ( Eval( "return x" ), "nil" );
	EXPECT_EQ( Eval( "return PLAYER_1 .. ' ' .. NUM_PLAYERS .. ' ' .. type(Trace) .. ' ' .. type(Base.M)" ), "0 2 function function" );
	EXPECT_EQ( Eval( "return Trace('hello from lua')" ), "true" );
	EXPECT_TRUE( m_Log.Has( "hello from lua" ) );
	LUA->SetGlobal( "G_INT", 3 );
	LUA->SetGlobal( "G_BOOL", true );
	LUA->SetGlobal( "G_STR", CStdString( "s" ) );
	EXPECT_EQ( Eval( "return G_INT .. tostring(G_BOOL) .. G_STR" ), "3trues" );
	LUA->UnsetGlobal( "G_STR" );
	EXPECT_EQ( Eval( "return G_STR" ), "nil" );
	// A theme's __newindex on the globals cannot take the engine down.
	Eval( "setmetatable(_G, {__newindex = function() error('no') end})" );
	// G_NEW does not exist yet, so the assignment reaches __newindex and raises the error. Setting
	// an existing global such as G_INT would bypass it.
	LUA->SetGlobal( "G_NEW", 1 );
	EXPECT_TRUE( m_Log.Has( "Setting the Lua global \"G_NEW\" failed" ) );
}

TEST_F( LuaManagerTest, FunctionsArePublishedInReverseOrder )
{
	std::vector<CStdString> asNames;
	// Each new entry goes to the head of the list, so a walk meets the latest one first.
	for( const LuaFunction *p = LuaFunction::GetFirst(); p; p = p->m_pNext )
		asNames.push_back( p->m_sName );
	// "Trace" is constructed before "Debug".
	auto itTrace = std::find( asNames.begin(), asNames.end(), "Trace" );
	auto itDebug = std::find( asNames.begin(), asNames.end(), "Debug" );
	ASSERT_NE( itTrace, asNames.end() );
	// This also fails if "Debug" is missing, because its iterator would then be the end.
	EXPECT_LT( itDebug, itTrace );
}

TEST_F( LuaManagerTest, ExpressionsConvertAndReportFailures )
{
	EXPECT_TRUE( LuaHelpers::RunExpressionB( "1 == 1" ) );
	EXPECT_FLOAT_EQ( LuaHelpers::RunExpressionF( "2/4" ), 0.5f );
	EXPECT_EQ( LuaHelpers::RunExpressionI( "7/2" ), 3 );
	// -3.5 becomes -3: the conversion cuts towards zero and does not round down to -4.
	EXPECT_EQ( LuaHelpers::RunExpressionI( "-7/2" ), -3 );
	CStdString s = "unchanged";
	EXPECT_TRUE( LuaHelpers::RunExpressionS( "true", s ) );
	// A boolean converts to "1" as a string, not to "true".
	EXPECT_EQ( s, "1" );

	const int iDepth = StackDepth();
	// A function is refused as a result, and must still be popped, as the unchanged stack depth
	// shows.
	EXPECT_FALSE( LuaHelpers::RunExpressionB( "math.sin" ) );
	EXPECT_TRUE( m_Log.Has( "Dialog: \"result is a function; did you forget \"()\"?\" [LUA_ERROR_SIMFILE]" ) );
	EXPECT_EQ( StackDepth(), iDepth );

	// A failed integer expression gives 0, while a failed string expression leaves the caller's
	// string as it was.
	EXPECT_EQ( LuaHelpers::RunExpressionI( "1+" ), 0 );
	EXPECT_TRUE( m_Log.Has( "Dialog: \"Lua runtime error parsing \"return 1+\": " ) );
	EXPECT_TRUE( m_Log.Has( "[LUA_ERROR]" ) );
	s = "keep";
	EXPECT_FALSE( LuaHelpers::RunExpressionS( "error('x')", s ) );
	EXPECT_EQ( s, "keep" );
	EXPECT_EQ( StackDepth(), iDepth );

	// Only one leading plus is removed, so "++1" becomes "+1". Both "//" and "#" turn into Lua's
	// "--" comment.
	struct { const char *szIn, *szOut; } aPrepare[] = {
		{ "+0.5 // half", "0.5 -- half" }, { "1 # hash", "1 -- hash" }, { "++1", "+1" }, { "2", "2" },
	};
	for( auto &c: aPrepare )
	{
		CStdString t = c.szIn;
		LuaHelpers::PrepareExpression( t );
		EXPECT_EQ( t, c.szOut );
	}
	CStdString sAt = "plain";
	// Text without a leading "@" is not evaluated; false tells the caller that it was left alone.
	EXPECT_FALSE( LuaHelpers::RunAtExpressionS( sAt ) );
	EXPECT_EQ( sAt, "plain" );
	sAt = "@1+1";
	EXPECT_TRUE( LuaHelpers::RunAtExpressionS( sAt ) );
	EXPECT_EQ( sAt, "2" );
}

TEST_F( LuaManagerTest, QuotedStringsReadBackExactly )
{
	std::string sAll;
	// Takes in every byte value, zero, newline and backslash among them, so the text cannot be
	// handled as a zero-terminated string.
	for( int c = 0; c < 256; ++c )
		sAll += (char) c;
	for( const std::string &s: { std::string( "It's" ), std::string( "\\') os.exit() --" ), sAll } )
	{
		const CStdString sQuoted = LuaHelpers::QuoteString( s );
		EXPECT_EQ( sQuoted.find( '\n' ), std::string::npos );
		lua_State *L = LUA->Get();
		CStdString sError, sBack;
		ASSERT_TRUE( LuaHelpers::RunScript( L, "return " + sQuoted, "q", sError, 1 ) ) << sError;
		// The value is copied out before the pop, and the pop comes before Release so that nothing
		// is left on the shared stack.
		LuaHelpers::FromStack( sBack, -1, L );
		lua_pop( L, 1 );
		LUA->Release( L );
		EXPECT_EQ( std::string( sBack ), s );
	}
	EXPECT_EQ( LuaHelpers::QuoteString( "It's" ), "'It\\'s'" );
}
