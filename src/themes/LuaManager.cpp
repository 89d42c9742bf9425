#include "core/global.h"
#include "themes/LuaManager.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaPatterns.h"
#include "themes/LuaReference.h"
#include "core/EnumHelper.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "config/Preference.h"
#include "files/RageFile.h"
#include <lua.hpp>
#include <algorithm>
#include <atomic>
#include <cstring>

LuaManager *LUA = nullptr;

static const LuaFunction *g_pFirstFunction = nullptr;

LuaFunction::LuaFunction( const CStdString &sName, lua_CFunction pfn ):
	m_sName( sName ), m_pFunction( pfn ), m_pNext( g_pFirstFunction )
{
	g_pFirstFunction = this;
}

const LuaFunction *LuaFunction::GetFirst()
{
	return g_pFirstFunction;
}

static std::vector<LuaManager::RegisterFn> &RegistrationList()
{
	static std::vector<LuaManager::RegisterFn> v;
	return v;
}

void LuaManager::Register( RegisterFn pfn )
{
	RegistrationList().push_back( pfn );
}

namespace
{
int LuaTrace( lua_State *L )
{
	const char *s = luaL_checkstring( L, 1 );
	if( LOG )
		LOG->Trace( "%s", s );
	lua_pushboolean( L, 1 );
	return 1;
}
int LuaDebug( lua_State *L )
{
	const char *s = luaL_checkstring( L, 1 );
	if( LOG )
		LOG->TraceToConsole( "%s", s );
	lua_pushboolean( L, 1 );
	return 1;
}
LuaFunction g_Trace( "Trace", LuaTrace );
LuaFunction g_Debug( "Debug", LuaDebug );

// The enumerations' constants ("PLAYER_1", "NUM_GRADES", ...).
void RegisterEnumConstants( lua_State *L )
{
	std::vector<LuaConstant> aConstants;
	for( const EnumLuaTable *pTable: EnumLuaTable::GetAll() )
		pTable->GetConstants( aConstants );
	for( const LuaConstant &c: aConstants )
	{
		lua_pushnumber( L, c.iValue );
		lua_setglobal( L, c.sName.c_str() );
	}
}
const bool g_bEnumConstants = ( LuaManager::Register( RegisterEnumConstants ), true );

int Panic( lua_State *L )
{
	CStdString sErr;
	PopLuaString( sErr, L );
	RageFatalError( "%s", sErr.c_str() );
}

const char BYTECODE_REFUSED[] = "precompiled chunks are not accepted";

// Leaves the compiled chunk, or nil and the message, on the stack; returns
// the number of values pushed. The reader work happens in LoadVfsFile, so
// this frame holds nothing that a Lua error could leak.
int PushLoadResult( lua_State *L, int iStatus )
{
	if( iStatus == 0 )
		return 1;
	lua_pushnil( L );
	lua_insert( L, -2 );
	return 2;
}

int LoadBuffer( lua_State *L, const char *p, size_t iLen, const char *szName )
{
	if( iLen > 0 && p[0] == '\033' )
	{
		lua_pushstring( L, BYTECODE_REFUSED );
		return LUA_ERRSYNTAX;
	}
	return luaL_loadbuffer( L, p, iLen, szName );
}

int LoadVfsFile( lua_State *L, const char *szPath )
{
	RageFile f;
	CStdString sText;
	if( !f.Open( szPath ) )
	{
		lua_pushfstring( L, "cannot open %s: %s", szPath, f.GetError().c_str() );
		return LUA_ERRFILE;
	}
	if( f.Read( sText, -1 ) < 0 )
	{
		lua_pushfstring( L, "cannot read %s: %s", szPath, f.GetError().c_str() );
		return LUA_ERRFILE;
	}
	const CStdString sName = "@" + CStdString( szPath );
	return LoadBuffer( L, sText.data(), sText.size(), sName.c_str() );
}

int SafeLoadstring( lua_State *L )
{
	size_t iLen;
	const char *s = luaL_checklstring( L, 1, &iLen );
	const char *szName = luaL_optstring( L, 2, s );
	return PushLoadResult( L, LoadBuffer( L, s, iLen, szName ) );
}

int SafeLoad( lua_State *L )
{
	luaL_checktype( L, 1, LUA_TFUNCTION );
	const char *szName = luaL_optstring( L, 2, "=(load)" );
	lua_settop( L, 2 );
	luaL_Buffer b;
	luaL_buffinit( L, &b );
	for( ;; )
	{
		lua_pushvalue( L, 1 );
		lua_call( L, 0, 1 );
		if( lua_isnil( L, -1 ) )
		{
			lua_pop( L, 1 );
			break;
		}
		if( !lua_isstring( L, -1 ) )
			return luaL_error( L, "reader function must return a string" );
		if( lua_objlen( L, -1 ) == 0 )
		{
			lua_pop( L, 1 );
			break;
		}
		luaL_addvalue( &b );
	}
	luaL_pushresult( &b );
	size_t iLen;
	const char *p = lua_tolstring( L, -1, &iLen );
	return PushLoadResult( L, LoadBuffer( L, p, iLen, szName ) );
}

int SafeLoadfile( lua_State *L )
{
	const char *szPath = luaL_checkstring( L, 1 );
	return PushLoadResult( L, LoadVfsFile( L, szPath ) );
}

int SafeDofile( lua_State *L )
{
	const char *szPath = luaL_checkstring( L, 1 );
	lua_settop( L, 1 );
	if( LoadVfsFile( L, szPath ) != 0 )
		return lua_error( L );
	lua_call( L, 0, LUA_MULTRET );
	return lua_gettop( L ) - 1;
}

void OpenOne( lua_State *L, lua_CFunction pfn, const char *szName )
{
	lua_pushcfunction( L, pfn );
	lua_pushstring( L, szName );
	lua_call( L, 1, 0 );
}

// Themes, user packs and song folders come from outside: the io library and
// the file, process and environment functions of os would let their scripts
// read or write any file and run commands, so io stays closed and os keeps
// only its clock and calendar; byte code and string.dump are refused alike.
int OpenSandbox( lua_State *L )
{
	OpenOne( L, luaopen_base, "" );
	OpenOne( L, luaopen_math, LUA_MATHLIBNAME );
	OpenOne( L, luaopen_string, LUA_STRLIBNAME );
	lua_getglobal( L, LUA_STRLIBNAME );
	LuaPatterns::Install( L );
	lua_pop( L, 1 );
	OpenOne( L, luaopen_table, LUA_TABLIBNAME );
	OpenOne( L, luaopen_os, LUA_OSLIBNAME );

	// Only the clock and calendar functions of os.
	lua_getglobal( L, LUA_OSLIBNAME );
	const int iOs = lua_gettop( L );
	lua_newtable( L );
	for( const char *szKeep: { "clock", "date", "time", "difftime" } )
	{
		lua_getfield( L, iOs, szKeep );
		lua_setfield( L, -2, szKeep );
	}
	lua_setglobal( L, LUA_OSLIBNAME );
	lua_pop( L, 1 );

	lua_getglobal( L, LUA_STRLIBNAME );
	lua_pushnil( L );
	lua_setfield( L, -2, "dump" );
	lua_pop( L, 1 );

	lua_register( L, "loadstring", SafeLoadstring );
	lua_register( L, "load", SafeLoad );
	lua_register( L, "loadfile", SafeLoadfile );
	lua_register( L, "dofile", SafeDofile );
	lua_settop( L, 0 );
	return 0;
}

int RegisterTypesProtected( lua_State *L )
{
	LuaManager *p = (LuaManager *) lua_touserdata( L, 1 );
	lua_settop( L, 0 );
	p->RegisterTypes();
	return 0;
}

// The budget of the running call: the hook fires every g_iInterval
// instructions (a share of the limit, so that a quit request is seen soon)
// and counts them up to the limit. 0 lifts the limit.
long long g_iLimit = 0, g_iUsed = 0;
int g_iInterval = 0;
// What C functions charged against a count hook of another's (an unlock
// script's, a profile's data) since it was started.
long long g_iForeignUsed = 0;
const int MAX_INTERVAL = 10000;
// Lock-free, so a signal handler may set it.
std::atomic<bool> g_bInterrupt{ false };

void InstructionHook( lua_State *L, lua_Debug *ar )
{
	if( g_bInterrupt.load( std::memory_order_relaxed ) )
	{
		lua_getinfo( L, "Sl", ar );
		lua_pushfstring( L, "%s:%d: interrupted: the engine is quitting", ar->short_src, ar->currentline );
		lua_error( L );
	}
	if( g_iLimit <= 0 )
		return;
	g_iUsed += g_iInterval;
	if( g_iUsed < g_iLimit )
		return;
	g_iUsed = 0;
	lua_getinfo( L, "Sl", ar );
	lua_pushfstring( L, "%s:%d: instruction limit of %d in one call reached (runaway loop?)",
		ar->short_src, ar->currentline, (int) g_iLimit );
	lua_error( L );
}

// A global store that may run a theme's metamethods, so it is protected.
struct GlobalValue
{
	const char *szName;
	int iType; // LUA_TNIL, LUA_TBOOLEAN, LUA_TNUMBER, LUA_TSTRING
	double fNumber;
	const char *pString;
	size_t iLen;
};
int SetGlobalProtected( lua_State *L )
{
	const GlobalValue &v = *(const GlobalValue *) lua_touserdata( L, 1 );
	switch( v.iType )
	{
	case LUA_TBOOLEAN: lua_pushboolean( L, v.fNumber != 0 ); break;
	case LUA_TNUMBER: lua_pushnumber( L, v.fNumber ); break;
	case LUA_TSTRING: lua_pushlstring( L, v.pString, v.iLen ); break;
	default: lua_pushnil( L ); break;
	}
	lua_pushstring( L, v.szName );
	lua_insert( L, -2 );
	lua_settable( L, LUA_GLOBALSINDEX );
	return 0;
}
}

void *LuaManager::Allocate( void *ud, void *ptr, size_t osize, size_t nsize )
{
	MemoryAccount &m = *(MemoryAccount *) ud;
	if( nsize == 0 )
	{
		m.iUsed -= osize;
		free( ptr );
		return nullptr;
	}
	if( m.iLimit != 0 && nsize > osize && m.iUsed + (nsize - osize) > m.iLimit )
		return nullptr;
	void *p = realloc( ptr, nsize );
	if( p != nullptr )
		m.iUsed = m.iUsed - osize + nsize;
	return p;
}

// Every script runs under both: a runaway loop or allocation in a theme,
// an actor file or a profile ends with an error instead of taking the
// process. 0 lifts a limit.
static Preference<int> g_iLuaInstructionLimit( "LuaInstructionLimit", 100000000 );
static Preference<int> g_iLuaMemoryLimitMB( "LuaMemoryLimitMB", 256 );

LuaManager::LuaManager():
	m_pLuaState( nullptr ), m_Lock( "Lua" )
{
	LUA = this;
	m_iInstructionLimit = std::max( 0, g_iLuaInstructionLimit.Get() );
	m_Memory.iLimit = size_t( std::max( 0, g_iLuaMemoryLimitMB.Get() ) ) << 20;
	ResetState();
}

LuaManager::~LuaManager()
{
	m_Lock.Lock();
	if( m_pLuaState )
		lua_close( m_pLuaState );
	m_pLuaState = nullptr;
	m_Lock.Unlock();
	if( LUA == this )
		LUA = nullptr;
}

lua_State *LuaManager::Get()
{
	m_Lock.Lock();
	return m_pLuaState;
}

void LuaManager::Release( lua_State *&p )
{
	ASSERT_M( p == m_pLuaState, "p == L" );
	m_Lock.Unlock();
	p = nullptr;
}

void LuaManager::RegisterTypes()
{
	lua_State *L = m_pLuaState;
	for( const LuaFunction *p = LuaFunction::GetFirst(); p; p = p->m_pNext )
	{
		lua_pushstring( L, p->m_sName.c_str() );
		lua_pushcfunction( L, p->m_pFunction );
		lua_settable( L, LUA_GLOBALSINDEX );
	}
	for( RegisterFn pfn: RegistrationList() )
		pfn( L );
}

void LuaManager::ResetState()
{
	m_Lock.Lock();

	if( m_pLuaState )
	{
		LuaReference::BeforeResetAll();
		lua_close( m_pLuaState );
	}

	m_pLuaState = lua_newstate( Allocate, &m_Memory );
	ASSERT_M( m_pLuaState != nullptr, "L" );
	lua_State *L = m_pLuaState;
	lua_atpanic( L, Panic );

	// A fresh state must take its libraries; failing that there is no Lua
	// to report with, so the error stops the program.
	if( lua_cpcall( L, OpenSandbox, nullptr ) != 0 )
		lua_error( L ); // reaches the panic handler
	lua_settop( L, 0 );
	if( lua_cpcall( L, RegisterTypesProtected, this ) != 0 )
		lua_error( L );
	lua_settop( L, 0 );

	ApplyLimits();
	LuaReference::ReRegisterAll();

	m_Lock.Unlock();
}

void LuaManager::ApplyLimits()
{
	// Always hooked, so that a quit request ends a script without a limit.
	g_iLimit = std::max( 0, m_iInstructionLimit );
	g_iUsed = g_iForeignUsed = 0;
	g_iInterval = MAX_INTERVAL;
	if( g_iLimit > 0 )
	{
		const long long iShares = ( g_iLimit + MAX_INTERVAL - 1 ) / MAX_INTERVAL;
		g_iInterval = (int) std::max<long long>( 1, g_iLimit / iShares );
	}
	lua_sethook( m_pLuaState, InstructionHook, LUA_MASKCOUNT, g_iInterval );
}

void LuaManager::RestartInstructionCount( lua_State *L )
{
	if( !( lua_gethookmask( L ) & LUA_MASKCOUNT ) )
		return;
	if( lua_gethook( L ) == InstructionHook )
		g_iUsed = 0;
	g_iForeignUsed = 0;
	// Setting the hook again restarts its count.
	lua_sethook( L, lua_gethook( L ), lua_gethookmask( L ), lua_gethookcount( L ) );
}

long long LuaManager::InstructionsLeft( lua_State *L )
{
	if( !( lua_gethookmask( L ) & LUA_MASKCOUNT ) )
		return -1;
	if( lua_gethook( L ) != InstructionHook )
		return std::max<long long>( 0, lua_gethookcount( L ) - g_iForeignUsed );
	return g_iLimit > 0 ? std::max<long long>( 0, g_iLimit - g_iUsed ) : -1;
}

void LuaManager::SpendInstructions( lua_State *L, long long iInstructions )
{
	if( !( lua_gethookmask( L ) & LUA_MASKCOUNT ) )
		return;
	if( lua_gethook( L ) != InstructionHook )
		g_iForeignUsed = std::min<long long>( lua_gethookcount( L ), g_iForeignUsed + iInstructions );
	else if( g_iLimit > 0 )
		g_iUsed = std::min( g_iLimit, g_iUsed + iInstructions );
}

int LuaManager::InstructionLimitError( lua_State *L, const char *szWhat )
{
	const long long iLimit = lua_gethook( L ) == InstructionHook ? g_iLimit : lua_gethookcount( L );
	if( lua_gethook( L ) == InstructionHook )
		g_iUsed = 0;
	else
		g_iForeignUsed = 0;
	return luaL_error( L, "instruction limit of %d in one call reached in a %s", (int) iLimit, szWhat );
}

void LuaManager::Interrupt() { g_bInterrupt.store( true, std::memory_order_relaxed ); }
void LuaManager::ClearInterrupt() { g_bInterrupt.store( false, std::memory_order_relaxed ); }
bool LuaManager::IsInterrupted() { return g_bInterrupt.load( std::memory_order_relaxed ); }
int LuaManager::InterruptError( lua_State *L ) { return luaL_error( L, "interrupted: the engine is quitting" ); }

void LuaManager::SetInstructionLimit( int iInstructions )
{
	m_Lock.Lock();
	m_iInstructionLimit = iInstructions;
	ApplyLimits();
	m_Lock.Unlock();
}

void LuaManager::SetMemoryLimit( size_t iBytes )
{
	m_Lock.Lock();
	m_Memory.iLimit = iBytes;
	m_Lock.Unlock();
}

size_t LuaManager::GetMemoryLimit()
{
	m_Lock.Lock();
	const size_t iLimit = m_Memory.iLimit;
	m_Lock.Unlock();
	return iLimit;
}

size_t LuaManager::GetMemoryUsed()
{
	m_Lock.Lock();
	const size_t iUsed = m_Memory.iUsed;
	m_Lock.Unlock();
	return iUsed;
}

static void SetGlobalValue( lua_State *L, GlobalValue &v )
{
	if( lua_cpcall( L, SetGlobalProtected, &v ) != 0 )
	{
		CStdString sErr;
		PopLuaString( sErr, L );
		if( LOG )
			LOG->Warn( "Setting the Lua global \"%s\" failed: %s", v.szName, sErr.c_str() );
	}
}

void LuaManager::SetGlobal( const CStdString &sName, int iValue )
{
	SetGlobalNumber( sName, iValue );
}

void LuaManager::SetGlobalNumber( const CStdString &sName, double fValue )
{
	lua_State *L = Get();
	GlobalValue v{ sName.c_str(), LUA_TNUMBER, fValue, nullptr, 0 };
	SetGlobalValue( L, v );
	Release( L );
}

void LuaManager::SetGlobal( const CStdString &sName, bool bValue )
{
	lua_State *L = Get();
	GlobalValue v{ sName.c_str(), LUA_TBOOLEAN, bValue ? 1.0 : 0.0, nullptr, 0 };
	SetGlobalValue( L, v );
	Release( L );
}

void LuaManager::SetGlobal( const CStdString &sName, const CStdString &sValue )
{
	lua_State *L = Get();
	GlobalValue v{ sName.c_str(), LUA_TSTRING, 0, sValue.data(), sValue.size() };
	SetGlobalValue( L, v );
	Release( L );
}

void LuaManager::UnsetGlobal( const CStdString &sName )
{
	lua_State *L = Get();
	GlobalValue v{ sName.c_str(), LUA_TNIL, 0, nullptr, 0 };
	SetGlobalValue( L, v );
	Release( L );
}
