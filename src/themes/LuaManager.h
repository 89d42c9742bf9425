#ifndef LUA_MANAGER_H
#define LUA_MANAGER_H

// The engine's one Lua state (global LUA) and its lock. Theme scripts, metric
// expressions, actor commands and menu choices all run in it. A reset throws
// the state away and builds it again: every global function (LuaFunction) and
// every registration function (class bindings, constants) is published anew,
// and every LuaReference rebuilds its value.
//
// Themes and songs come from downloaded packages, so the state is a sandbox:
// base (with coroutines), math, string and table; "os" with only clock, date,
// time and difftime; no io, package or debug library and no string.dump;
// dofile and loadfile read through the virtual file system; and every way of
// loading code refuses precompiled chunks (text beginning with "\27").

#include "core/global.h"
#include "core/RageThreads.h"
#include <vector>

struct lua_State;
typedef int (*lua_CFunction)( lua_State *L );

class LuaManager
{
public:
	// Stores itself in LUA and builds the first state.
	LuaManager();
	~LuaManager();
	LuaManager( const LuaManager & ) = delete;
	LuaManager &operator=( const LuaManager & ) = delete;

	// Takes the lock and hands out the state; give it back with Release,
	// which nulls the caller's pointer.
	lua_State *Get();
	void Release( lua_State *&p );

	void ResetState();
	void RegisterTypes();

	// Registration functions run at every reset, after the global functions,
	// in the order they were registered. Safe during static initialisation.
	typedef void (*RegisterFn)( lua_State *L );
	static void Register( RegisterFn pfn );

	void SetGlobal( const CStdString &sName, int iValue );
	void SetGlobal( const CStdString &sName, bool bValue );
	void SetGlobal( const CStdString &sName, const CStdString &sValue );
	void SetGlobalNumber( const CStdString &sName, double fValue );
	void UnsetGlobal( const CStdString &sName );

	// Limits for untrusted scripts: a call that runs more than iInstructions
	// VM instructions raises an error naming the script, and the state's
	// memory is capped at iBytes (an allocation past it fails). They start
	// at the preferences "LuaInstructionLimit" and "LuaMemoryLimitMB"; 0
	// lifts a limit. Applied at once and kept over resets.
	void SetInstructionLimit( int iInstructions );
	void SetMemoryLimit( size_t iBytes );
	size_t GetMemoryLimit();
	size_t GetMemoryUsed();

	// The instruction budget of the call running in L, for C functions that
	// do long work of their own (the pattern matcher): what is left of it
	// (-1: no limit), work charged to it, and the error of a spent budget
	// (naming what spent it). RestartInstructionCount gives an outermost
	// call the whole budget; a caller that runs a script under a count hook
	// of its own calls it after setting the hook, so that such work is
	// charged against that count too.
	static long long InstructionsLeft( lua_State *L );
	static void SpendInstructions( lua_State *L, long long iInstructions );
	static int InstructionLimitError( lua_State *L, const char *szWhat );
	static void RestartInstructionCount( lua_State *L );

	// Safe in a signal handler: until ClearInterrupt, a script that runs
	// on (past a few thousand instructions) ends with an error, so a quit
	// request is not held up by a theme's endless script.
	static void Interrupt();
	static void ClearInterrupt();
	static bool IsInterrupted();
	static int InterruptError( lua_State *L );

private:
	void OpenLibraries();
	void ApplyLimits();

	lua_State *m_pLuaState;
	RageMutex m_Lock;
	int m_iInstructionLimit = 0;
	struct MemoryAccount { size_t iUsed = 0, iLimit = 0; } m_Memory;
	static void *Allocate( void *ud, void *ptr, size_t osize, size_t nsize );
};

extern LuaManager *LUA;

// A global function published at every reset. Construct one at file scope:
//   static int Foo( lua_State *L ) { ... }
//   static LuaFunction g_Foo( "Foo", Foo );
// Nodes are published in the reverse order of their construction.
class LuaFunction
{
public:
	LuaFunction( const CStdString &sName, lua_CFunction pfn );
	static const LuaFunction *GetFirst();

	CStdString m_sName;
	lua_CFunction m_pFunction;
	const LuaFunction *m_pNext;
};

#endif
