#ifndef LUA_HELPERS_H
#define LUA_HELPERS_H

// Pushing and reading engine values, running texts, files and expressions,
// and reporting script errors. Functions that take a lua_State expect the
// caller to hold the Lua lock (LuaManager::Get); the others take it.

#include "core/global.h"
#include <vector>

struct lua_State;

namespace LuaHelpers
{
	void Push( bool b, lua_State *L );
	void Push( int i, lua_State *L );
	void Push( float f, lua_State *L );
	void Push( const CStdString &s, lua_State *L );

	bool FromStack( bool &out, int iIndex, lua_State *L );
	bool FromStack( float &out, int iIndex, lua_State *L );
	bool FromStack( int &out, int iIndex, lua_State *L );
	// False, out unchanged, when the slot is neither a string nor a number.
	bool FromStack( CStdString &out, int iIndex, lua_State *L );

	// The top slot must be a table; fills the vector's existing elements.
	void ReadArrayFromTable( std::vector<bool> &aOut, lua_State *L );
	void CreateTableFromArray( const std::vector<bool> &aIn, lua_State *L );
	// An array table of the strings at indices 1..n.
	void CreateTableFromArray( const std::vector<CStdString> &aIn, lua_State *L );

	// A protected call of the function below the iArgs arguments. On failure
	// the error text goes to sError and iResults nils are pushed instead.
	bool RunScriptOnStack( lua_State *L, CStdString &sError, int iArgs = 0, int iResults = 0 );
	// Compiles (refusing precompiled chunks) and runs a text.
	bool RunScript( lua_State *L, const CStdString &sScript, const CStdString &sName, CStdString &sError, int iResults = 0 );
	// The same, showing a failure under "LUA_ERROR"; an empty name compiles
	// as "in" and is reported as the text itself.
	bool RunScript( lua_State *L, const CStdString &sScript, const CStdString &sName = "", int iResults = 0 );
	// Compiles only: the chunk is left on the stack on success.
	bool LoadScript( lua_State *L, const CStdString &sScript, const CStdString &sName, CStdString &sError );
	// Reads and runs a file of the virtual file system.
	bool RunScriptFile( const CStdString &sPath );

	// Evaluates "return " + text. Failures are shown and give false, 0, 0
	// or false (the string left alone); a function result is refused.
	bool RunExpressionB( const CStdString &sExpression );
	float RunExpressionF( const CStdString &sExpression );
	int RunExpressionI( const CStdString &sExpression );
	bool RunExpressionS( const CStdString &sExpression, CStdString &sOut );
	// "@expr" becomes the expression's string value; false, s unchanged, for
	// a text without the "@".
	bool RunAtExpressionS( CStdString &s );
	// "//" and "#" become "--"; one leading "+" is dropped.
	void PrepareExpression( CStdString &s );

	// The Lua string literal of any bytes: quotes, backslashes, line ends,
	// NUL and control bytes escaped, so the literal's value is exactly s.
	CStdString QuoteString( const CStdString &s, char cQuote = '\'' );

	// Called before a Lua error is reported in a dialog, so the input
	// manager can release grabbed devices first (the box needs the pointer).
	typedef void (*BeforeErrorReportFn)();
	void SetBeforeErrorReportHook( BeforeErrorReportFn pfn );
	// Runs the hook (nothing without one): for other callers about to show a box.
	void BeforeErrorReport();
	void ReportScriptError( const CStdString &sMessage, const CStdString &sID = "LUA_ERROR" );
}

bool PopLuaString( CStdString &sOut, lua_State *L );
bool LuaCheckBoolean( lua_State *L, int iArg );

#endif
