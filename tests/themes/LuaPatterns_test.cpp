#include "core/global.h"
#include "LuaTestSupport.h"
#include <gtest/gtest.h>

namespace
{
// Each case is an expression; the chunk prints every result (or the error)
// of each, one line per case.
const char RUN_CASES[] = R"(
local function collect( f, s, v )
	local t = {}
	for a, b, c in f, s, v do t[#t + 1] = tostring( a ) .. '/' .. tostring( b ) .. '/' .. tostring( c ) end
	return table.concat( t, ' ' )
end
local lines = {}
for _, c in ipairs( CASES ) do
	local f = loadstring( 'local collect = ...; return ' .. c, 'case' )
	local r = { n = 0 }
	local function keep( ok, ... ) r.ok = ok; r.n = select( '#', ... ); for i = 1, r.n do r[i] = select( i, ... ) end end
	keep( pcall( f, collect ) )
	local parts = { tostring( r.ok ) }
	for i = 1, r.n do
		local v = r[i]
		parts[#parts + 1] = type( v ) == 'string' and string.format( '%q', v ) or tostring( v )
	end
	lines[#lines + 1] = c .. ' => ' .. table.concat( parts, ', ' )
end
return table.concat( lines, '\n' )
)";

std::string Cases( const std::vector<std::string> &v )
{
	std::string s = "CASES = {\n";
	for( const std::string &c: v )
		s += "[==[" + c + "]==],\n";
	return s + "}\n";
}

std::string RunIn( lua_State *L, const std::string &sChunk )
{
	if( luaL_loadbuffer( L, sChunk.data(), sChunk.size(), "cases" ) != 0 || lua_pcall( L, 0, 1, 0 ) != 0 )
		return std::string( "error: " ) + lua_tostring( L, -1 );
	std::string s = lua_tostring( L, -1 );
	lua_pop( L, 1 );
	return s;
}
}

struct LuaPatterns: LuaFixture, testing::Test
{
};

// The counting matcher gives what the stock library gives, case for case:
// captures, positions, anchors, classes, sets, balances, frontiers,
// back-references, every replacement kind, empty matches, start positions
// and the errors of malformed patterns.
TEST_F( LuaPatterns, MatchLikeTheStockLibrary )
{
	const std::vector<std::string> cases = {
		"('hello world'):find('o w')", "('hello world'):find('o', 6)", "('hello'):find('l', -2)", "('hello'):find('', 10)",
		"('hello'):find('', 6)", "('hello'):find('', -10)", "('a.b'):find('.', 1, true)", "('a+b'):find('+', 1, true)",
		"('hello'):find('(l)(l)')", "('hello'):find('()ll()')", "('hello'):match('^(h)(.-)(o)$')", "('hello'):match('^ello')",
		"('  x  '):match('^%s*(.-)%s*$')", "('key = value'):match('(%w+)%s*=%s*(%w+)')", "('abc'):match('.-b')", "('aaa'):match('a-$')",
		"('x=1, y=22'):gsub('(%w+)=(%w+)', '%2=%1')", "('abc'):gsub('', '-')", "('abc'):gsub('%w', '%0%0', 2)",
		"('hello world'):gsub('o', { o = '0' })", "('hello'):gsub('l', function( c ) return nil end)",
		"('hello'):gsub('(h)(e)', function( a, b ) return b .. a end)", "('abc'):gsub('b', false)", "('abc'):gsub('b', 7)",
		"('abc'):gsub('^a', 'X')", "('aaa'):gsub('^a', 'X')", "('abc'):gsub('b', '%')", "('abc'):gsub('b', '%%')",
		"('abc'):gsub('b', '%2')", "('abc'):gsub('b', function() return {} end)", "('a,b,,c'):gsub(',', ';', 0)",
		"collect(('one two  three'):gmatch('%a+'))", "collect(('k1=v1, k2=v2'):gmatch('(%w+)=(%w+)'))", "collect(('abc'):gmatch(''))",
		"collect(('abc'):gmatch('^a'))", "collect(('a1b22'):gmatch('()%d+()'))",
		"collect((string.gfind or string.gmatch)('a b', '%a'))",
		"('THE (quick) fox'):find('%((%a+)%)')", "('f(a(b)c)d'):match('%b()')", "('[[x]]'):match('%b[]')", "('x'):match('%b(')",
		"('THE quick'):find('%f[%a]%a+', 4)", "('hello'):find('%f[%l]')", "('x'):find('%f')", "('x'):find('%fa')",
		"('abab'):match('(ab)%1')", "('abac'):match('(a)(b)%1%2')", "('x'):match('%1')", "('x'):match('(x%1)')",
		"('a]b'):match('[]]')", "('a-b'):match('[a%-]+')", "('a^b'):match('[%^b]+')", "('abc'):match('[^a]+')",
		"('Az09_'):match('[A-Z0-9]+')", "('x'):match('[a-')", "('x'):match('[')", "('x'):match('%')", "('x'):match('[%')",
		"('\\0a'):match('%z')", "('a\\0b'):match('a%Zb')", "('a\\0b'):find('\\0', 1, true)", "('ab'):find('a\\0c')",
		"('AbC1 ,'):gsub('%u', 'U')", "('AbC1 ,'):gsub('%L', '_')", "('tab\\tx'):gsub('%c', '?')", "('a.b'):gsub('%p', '')",
		"('ff 0x1G'):gsub('%x+', '<%0>')", "('a b'):gsub('%W', '')", "('a1'):gsub('%D', '')", "('x'):gsub('(', '')",
		"('x'):gsub(')', '')", "('x'):gsub('(()', '')", "('abc'):match('((a)(b))')", "('abc'):find('b()')",
		"(string.rep('a', 33)):match(string.rep('(a)', 33))", "('a'):match('(a')", "('abc'):match('a?b?c?d?$')",
		"('aaab'):match('a+b')", "('b'):match('a+b')", "('b'):match('a*b')", "('abc'):match('$')", "('a$c'):match('a$c')",
		"('abc'):find('^')", "('abc'):find('c', 100)", "('abc'):find('c', 0)", "('12abc'):find('%a+', '2')",
		"(123):find('2')", "(123):gsub('2', 9)", "('abc'):find({})", "string.find()", "string.gsub('a', 'a')",
		"string.gmatch('a')", "('a'):gsub('a', 'b', 'x')",
	};
	const std::string sChunk = Cases( cases ) + RUN_CASES;

	lua_State *pStock = luaL_newstate();
	luaL_openlibs( pStock );
	const std::string sExpected = RunIn( pStock, sChunk );
	lua_close( pStock );

	lua_State *L = LUA->Get();
	const std::string sActual = RunIn( L, sChunk );
	LUA->Release( L );
	ASSERT_NE( sExpected.rfind( "error:", 0 ), 0u ) << sExpected;
	EXPECT_EQ( sActual, sExpected );
}

// A pattern that backtracks without end is stopped by the instruction
// budget, as a loop is; the steps of cheap matches count too, so a loop of
// them ends as well. A pattern nested past what the C stack allows is
// refused. The state is usable afterwards.
TEST_F( LuaPatterns, TheBudgetReachesTheMatcher )
{
	m_pLua->SetInstructionLimit( 1000000 );
	const std::string sBacktrack = "local s = (string.rep('a', 40) .. 'b') return s:find(string.rep('a*', 40) .. 'c')";
	const struct { std::string sChunk, sResult; } cases[] = {
		{ "return (('x'):rep(1000):gsub('x', 'y'))", std::string( 1000, 'y' ) },
		{ sBacktrack, "error: [string \"test\"]:1: instruction limit of 1000000 in one call reached in a pattern match" },
		{ "local s = ('ab'):rep(2000) for i = 1, 1e9 do s:find('b*c') end", "instruction limit of 1000000 in one call reached" },
		{ "local s = (string.rep('a', 40) .. 'b') for m in (string.gfind or string.gmatch)(s, string.rep('a*', 40) .. 'c') do end",
			"instruction limit of 1000000 in one call reached in a pattern match" },
	};
	for( const auto &c: cases )
	{
		const std::string sResult = Eval( c.sChunk );
		EXPECT_NE( sResult.find( c.sResult ), std::string::npos ) << c.sChunk << ": " << sResult;
	}
	EXPECT_NE( Eval( "return ('a'):rep(300):match(('a?'):rep(300))" ).find( "pattern too complex" ), std::string::npos );
	EXPECT_EQ( Eval( "return ('abc'):gsub('b', 'x')" ), "axc" );
}

// A quit request ends a script that runs on, in Lua or in the matcher, even
// with no budget; short scripts still run, and all run again once it is
// cleared.
TEST_F( LuaPatterns, AnInterruptEndsLongScripts )
{
	m_pLua->SetInstructionLimit( 0 );
	LuaManager::Interrupt();
	EXPECT_NE( Eval( "while true do end" ).find( "interrupted: the engine is quitting" ), std::string::npos );
	EXPECT_NE( Eval( "local s = (string.rep('a', 40) .. 'b') return s:find(string.rep('a*', 40) .. 'c')" ).find(
		"interrupted: the engine is quitting" ), std::string::npos );
	EXPECT_EQ( Eval( "return 1 + 1" ), "2" );
	LuaManager::ClearInterrupt();
	EXPECT_EQ( Eval( "local n = 0 for i = 1, 100000 do n = n + 1 end return n" ), "100000" );
}
