/*
 * Moves values between C++ and the Lua stack, compiles and runs Lua text, and shows script
 * failures in a dialog. Text goes through LoadScript, which compiles it, and then
 * RunScriptOnStack, which makes the protected call; the file and expression runners are wrappers
 * around these two. Wrappers that take the Lua lock themselves copy the error text into a C++
 * string, restore the stack height and release the lock before opening a dialog. The hook pointer
 * is the state shared by the reporting functions, and it runs ahead of each report made here.
 */
#include "core/global.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include "arch/Dialog/Dialog.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "files/RageFile.h"
#include <lua.hpp>

static LuaHelpers::BeforeErrorReportFn g_pBeforeErrorReport = nullptr;

void LuaHelpers::SetBeforeErrorReportHook( BeforeErrorReportFn pfn )
{
	g_pBeforeErrorReport = pfn;
}

void LuaHelpers::BeforeErrorReport()
{
	if( g_pBeforeErrorReport )
		g_pBeforeErrorReport();
}

void LuaHelpers::ReportScriptError( const CStdString &sMessage, const CStdString &sID )
{
	BeforeErrorReport();
	Dialog::OK( sMessage, sID );
}

void LuaHelpers::Push( bool b, lua_State *L ) { lua_pushboolean( L, b ); }
void LuaHelpers::Push( int i, lua_State *L ) { lua_pushnumber( L, i ); }
void LuaHelpers::Push( float f, lua_State *L ) { lua_pushnumber( L, f ); }
// The length is passed along, so a string with embedded NULs arrives whole.
void LuaHelpers::Push( const CStdString &s, lua_State *L ) { lua_pushlstring( L, s.data(), s.size() ); }

// Follows Lua's idea of truth: nil, false and an empty slot give false, while 0 and "" give true.
// It cannot fail.
bool LuaHelpers::FromStack( bool &out, int iIndex, lua_State *L )
{
	out = lua_toboolean( L, iIndex ) != 0;
	return true;
}

// A slot that is not a number, nor a string that reads as one, gives 0 and still returns true.
bool LuaHelpers::FromStack( float &out, int iIndex, lua_State *L )
{
	out = (float) lua_tonumber( L, iIndex );
	return true;
}

bool LuaHelpers::FromStack( int &out, int iIndex, lua_State *L )
{
	// The next line clamps: 3e9 becomes INT_MAX, -3e9 becomes INT_MIN. NaN fails both range tests,
	// so it has its own case and gives 0. Other values lose their fraction: -2.7 becomes -2.
	const double f = lua_tonumber( L, iIndex );
	// Out-of-range values would be undefined as an int conversion.
	out = f >= 2147483647.0 ? INT_MAX : f <= -2147483648.0 ? INT_MIN : f != f ? 0 : (int) f;
	return true;
}

bool LuaHelpers::FromStack( CStdString &out, int iIndex, lua_State *L )
{
	const int iType = lua_type( L, iIndex );
	if( iType != LUA_TSTRING && iType != LUA_TNUMBER )
		return false;
	// lua_tolstring turns a number slot into a string; work on a copy so
	// the caller's slot (perhaps a table key) stays as it was.
	lua_pushvalue( L, iIndex );
	size_t iLen;
	const char *p = lua_tolstring( L, -1, &iLen );
	// p points into the string held by the copied slot, so the bytes are taken before the pop lets
	// Lua collect it.
	out.assign( p, iLen );
	lua_pop( L, 1 );
	return true;
}

// Pops one slot even when it returns false; sOut then keeps its old value.
bool PopLuaString( CStdString &sOut, lua_State *L )
{
	const bool bRet = LuaHelpers::FromStack( sOut, -1, L );
	lua_pop( L, 1 );
	return bRet;
}

// Raises a Lua error for anything but a real boolean, so call it from a function that Lua runs
// protected.
bool LuaCheckBoolean( lua_State *L, int iArg )
{
	luaL_checktype( L, iArg, LUA_TBOOLEAN );
	return lua_toboolean( L, iArg ) != 0;
}

void LuaHelpers::ReadArrayFromTable( std::vector<bool> &aOut, lua_State *L )
{
	luaL_checktype( L, -1, LUA_TTABLE );
	// The vector's size decides how much is read. With three elements and the table {true}, the
	// missing entries read as nil and the result is true, false, false.
	for( size_t i = 0; i < aOut.size(); ++i )
	{
		lua_rawgeti( L, -1, (int) i + 1 );
		aOut[i] = lua_toboolean( L, -1 ) != 0;
		lua_pop( L, 1 );
	}
}

void LuaHelpers::CreateTableFromArray( const std::vector<bool> &aIn, lua_State *L )
{
	lua_newtable( L );
	for( size_t i = 0; i < aIn.size(); ++i )
	{
		lua_pushboolean( L, aIn[i] );
		// The value sits above the table, hence -2. The store pops it, which puts the table back
		// on top for the next round.
		lua_rawseti( L, -2, (int) i + 1 );
	}
}

void LuaHelpers::CreateTableFromArray( const std::vector<CStdString> &aIn, lua_State *L )
{
	lua_newtable( L );
	for( size_t i = 0; i < aIn.size(); ++i )
	{
		Push( aIn[i], L );
		lua_rawseti( L, -2, (int) i + 1 );
	}
}

bool LuaHelpers::RunScriptOnStack( lua_State *L, CStdString &sError, int iArgs, int iResults )
{
	// Each outermost call gets the whole instruction budget; Lua that calls
	// back into C and on into Lua shares its caller's, so a loop of such
	// calls still ends.
	static int s_iDepth = 0;
	if( s_iDepth == 0 )
		LuaManager::RestartInstructionCount( L );
	// A refused allocation's message names nothing: a copy of the function
	// under its arguments names the script, asked only when that happens.
	lua_pushvalue( L, -( iArgs + 1 ) );
	lua_insert( L, -( iArgs + 2 ) );
	// An absolute index, because the call changes the distance from the top. With the function in
	// slot 1 and two arguments, the stack is now copy, function, a, b, and 4 - 2 - 1 gives slot 1.
	const int iCopy = lua_gettop( L ) - iArgs - 1;
	++s_iDepth;
	// A Lua error comes back as a status instead of jumping past this frame, so the depth is
	// lowered again on failure too.
	const int iStatus = lua_pcall( L, iArgs, iResults, 0 );
	--s_iDepth;
	if( iStatus == 0 )
	{
		lua_remove( L, iCopy );
		return true;
	}
	if( !PopLuaString( sError, L ) )
		sError = "(error object is not a string)";
	if( iStatus == LUA_ERRMEM )
	{
		lua_Debug ar;
		ar.short_src[0] = '\0';
		if( lua_isfunction( L, iCopy ) )
		{
			// The ">" option pops the function it describes, so it gets another copy and iCopy
			// stays valid.
			lua_pushvalue( L, iCopy );
			lua_getinfo( L, ">S", &ar );
		}
		sError = ssprintf( "%s: %s (the Lua memory budget is spent)", ar.short_src, sError.c_str() );
	}
	// Dropped before the collection below, so this slot no longer keeps the chunk alive.
	lua_remove( L, iCopy );
	// What a script refused for memory built is garbage now; give it back.
	if( iStatus == LUA_ERRMEM )
		lua_gc( L, LUA_GCCOLLECT, 0 );
	// Keeps the stack shape the same as after a successful call. LUA_MULTRET (-1) pushes nothing.
	for( int i = 0; i < iResults; ++i )
		lua_pushnil( L );
	return false;
}

bool LuaHelpers::LoadScript( lua_State *L, const CStdString &sScript, const CStdString &sName, CStdString &sError )
{
	// Precompiled chunks skip the compiler's checks; only source is run.
	if( !sScript.empty() && sScript[0] == '\033' )
	{
		sError = "precompiled chunks are not accepted";
		return false;
	}
	if( luaL_loadbuffer( L, sScript.data(), sScript.size(), sName.c_str() ) != 0 )
	{
		if( !PopLuaString( sError, L ) )
			sError = "(error object is not a string)";
		return false;
	}
	return true;
}

bool LuaHelpers::RunScript( lua_State *L, const CStdString &sScript, const CStdString &sName, CStdString &sError, int iResults )
{
	// A compile failure pushes nothing, while a runtime failure leaves iResults nils. Callers that
	// need one shape must even this out.
	if( !LoadScript( L, sScript, sName, sError ) )
		return false;
	return RunScriptOnStack( L, sError, 0, iResults );
}

bool LuaHelpers::RunScript( lua_State *L, const CStdString &sScript, const CStdString &sName, int iResults )
{
	CStdString sError;
	const int iTop = lua_gettop( L );
	if( RunScript( L, sScript, sName.empty() ? CStdString( "in" ) : sName, sError, iResults ) )
		return true;
	// A compile failure leaves nothing; give the caller the promised shape.
	while( lua_gettop( L ) < iTop + iResults )
		lua_pushnil( L );
	ReportScriptError( ssprintf( "Lua runtime error parsing \"%s\": %s",
		(sName.empty() ? sScript : sName).c_str(), sError.c_str() ) );
	return false;
}

bool LuaHelpers::RunScriptFile( const CStdString &sPath )
{
	RageFile f;
	if( !f.Open( sPath ) )
	{
		ReportScriptError( ssprintf( "Couldn't open Lua script \"%s\": %s", sPath.c_str(), f.GetError().c_str() ) );
		return false;
	}
	CStdString sScript;
	if( f.Read( sScript, -1 ) < 0 )
	{
		ReportScriptError( ssprintf( "Error reading Lua script \"%s\": %s", sPath.c_str(), f.GetError().c_str() ) );
		return false;
	}

	// The lock is taken once the text is in memory, so the file access and its error dialogs
	// happen without it.
	lua_State *L = LUA->Get();
	CStdString sError;
	const int iTop = lua_gettop( L );
	// The leading "@" tells Lua that the chunk name is a file name, so messages show the path
	// instead of quoting the source.
	const bool bOK = RunScript( L, sScript, "@" + sPath, sError, 0 );
	lua_settop( L, iTop );
	LUA->Release( L );
	if( !bOK )
	{
		ReportScriptError( ssprintf( "Lua runtime error: %s", sError.c_str() ) );
		return false;
	}
	return true;
}

namespace
{
// Only EXPR_OK means that out was written; for the other two a dialog has already been shown.
enum ExpressionResult { EXPR_FAILED, EXPR_FUNCTION, EXPR_OK };

// Evaluates the expression and leaves its value on the stack for pfnRead.
// The lock is released before any dialog.
template<class T>
ExpressionResult RunExpression( const CStdString &sExpression, T &out, void (*pfnRead)( lua_State *L, T &out ) )
{
	lua_State *L = LUA->Get();
	const int iTop = lua_gettop( L );
	CStdString sError;
	const CStdString sScript = "return " + sExpression;
	if( !LuaHelpers::RunScript( L, sScript, "in", sError, 1 ) )
	{
		// Covers both failure shapes: nothing pushed by a failed compile, one nil after a runtime
		// error.
		lua_settop( L, iTop );
		LUA->Release( L );
		LuaHelpers::ReportScriptError( ssprintf( "Lua runtime error parsing \"%s\": %s", sScript.c_str(), sError.c_str() ) );
		return EXPR_FAILED;
	}
	// A forgotten call ends up here: "return Foo" yields the function itself, "return Foo()" its
	// result.
	if( lua_isfunction( L, -1 ) )
	{
		lua_settop( L, iTop );
		LUA->Release( L );
		LuaHelpers::ReportScriptError( "result is a function; did you forget \"()\"?", "LUA_ERROR_SIMFILE" );
		return EXPR_FUNCTION;
	}
	// The reader must copy what it needs, since the value is dropped from the stack right after.
	pfnRead( L, out );
	lua_settop( L, iTop );
	LUA->Release( L );
	return EXPR_OK;
}

void ReadBool( lua_State *L, bool &b ) { b = lua_toboolean( L, -1 ) != 0; }
void ReadFloat( lua_State *L, float &f ) { f = (float) lua_tonumber( L, -1 ); }
void ReadInt( lua_State *L, int &i ) { LuaHelpers::FromStack( i, -1, L ); }
void ReadString( lua_State *L, CStdString &s )
{
	// Booleans come first because FromStack refuses them. Nil, tables and the like become "", and
	// the evaluation still counts as a success.
	if( lua_isboolean( L, -1 ) )
		s = lua_toboolean( L, -1 ) ? "1" : "0";
	else if( !LuaHelpers::FromStack( s, -1, L ) )
		s = "";
}
}

bool LuaHelpers::RunExpressionB( const CStdString &sExpression )
{
	bool b = false;
	if( RunExpression( sExpression, b, ReadBool ) != EXPR_OK )
		return false;
	return b;
}

float LuaHelpers::RunExpressionF( const CStdString &sExpression )
{
	float f = 0;
	if( RunExpression( sExpression, f, ReadFloat ) != EXPR_OK )
		return 0;
	return f;
}

int LuaHelpers::RunExpressionI( const CStdString &sExpression )
{
	int i = 0;
	if( RunExpression( sExpression, i, ReadInt ) != EXPR_OK )
		return 0;
	return i;
}

bool LuaHelpers::RunExpressionS( const CStdString &sExpression, CStdString &sOut )
{
	CStdString s;
	if( RunExpression( sExpression, s, ReadString ) != EXPR_OK )
		return false;
	sOut = s;
	return true;
}

// True means that s held an "@" text, not that it evaluated well: a failed expression leaves s
// empty. "@1+2" becomes "3".
bool LuaHelpers::RunAtExpressionS( CStdString &s )
{
	if( s.empty() || s[0] != '@' )
		return false;
	CStdString sOut;
	if( !RunExpressionS( s.substr( 1 ), sOut ) )
		sOut = "";
	s = sOut;
	return true;
}

// Replaces plain text without regard to Lua syntax, so matches inside string literals change as
// well. "+x // note" ends up as "x -- note".
void LuaHelpers::PrepareExpression( CStdString &s )
{
	s.Replace( "//", "--" );
	s.Replace( "#", "--" );
	if( !s.empty() && s[0] == '+' )
		s.erase( 0, 1 );
}

CStdString LuaHelpers::QuoteString( const CStdString &s, char cQuote )
{
	CStdString sOut( 1, cQuote );
	for( size_t i = 0; i < s.size(); ++i )
	{
		// Unsigned, so bytes from 0x80 up do not look like negative control codes and are copied
		// unchanged.
		const unsigned char c = (unsigned char) s[i];
		switch( c )
		{
		case '\\': sOut += "\\\\"; break;
		// Both kinds of quote are escaped, whichever one encloses the literal.
		case '\'': sOut += "\\'"; break;
		case '"': sOut += "\\\""; break;
		case '\n': sOut += "\\n"; break;
		case '\r': sOut += "\\r"; break;
		default:
			// Three digits, so that a digit after the byte is not read into the escape: byte 1
			// followed by "2" gives \0012, where \12 would mean byte 12.
			if( c < 0x20 || c == 0x7F )
				sOut += ssprintf( "\\%03d", c );
			else
				sOut += (char) c;
		}
	}
	sOut += cQuote;
	return sOut;
}
