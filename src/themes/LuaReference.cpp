/*
 * Keeps Lua values in registry slots and tracks the live objects in one set, so that a reset of
 * the Lua state can reach them. BeforeResetAll runs while the old values can still be read;
 * ReRegisterAll follows in the new state, drops the stale slot numbers and lets the objects
 * rebuild their values.
 */
#include "core/global.h"
#include "themes/LuaReference.h"
#include "themes/LuaManager.h"
#include <lua.hpp>
#include <set>
#include <vector>

// Built on first use, so a static reference in another source file can register whatever the
// initialisation order.
static std::set<LuaReference *> &LiveSet()
{
	static std::set<LuaReference *> s;
	return s;
}

LuaReference::LuaReference(): m_iReference( NO_VALUE )
{
	LiveSet().insert( this );
}

LuaReference::LuaReference( const LuaReference &other ): m_iReference( NO_VALUE )
{
	LiveSet().insert( this );
	CopyFrom( other );
}

LuaReference &LuaReference::operator=( const LuaReference &other )
{
	if( this == &other )
		return *this;
	Unregister();
	CopyFrom( other );
	return *this;
}

LuaReference::~LuaReference()
{
	Unregister();
	LiveSet().erase( this );
}

void LuaReference::CopyFrom( const LuaReference &other )
{
	if( other.m_iReference == NO_VALUE || LUA == nullptr )
		return;
	lua_State *L = LUA->Get();
	// The copy takes a second slot for the same Lua value, so each object releases its own; a
	// table is shared, not cloned.
	other.PushSelf( L );
	SetFromStack( L );
	LUA->Release( L );
}

void LuaReference::PushSelf( lua_State *L ) const
{
	if( m_iReference == NO_VALUE || m_iReference == NIL_VALUE )
		lua_pushnil( L );
	else
		lua_rawgeti( L, LUA_REGISTRYINDEX, m_iReference );
}

void LuaReference::SetFromStack( lua_State *L )
{
	Unregister();
	// luaL_ref gives LUA_REFNIL (-1) for nil, which is our nil value.
	m_iReference = luaL_ref( L, LUA_REGISTRYINDEX );
}

void LuaReference::SetFromNil()
{
	Unregister();
	m_iReference = NIL_VALUE;
}

int LuaReference::GetLuaType() const
{
	lua_State *L = LUA->Get();
	PushSelf( L );
	const int iType = lua_type( L, -1 );
	lua_pop( L, 1 );
	LUA->Release( L );
	return iType;
}

void LuaReference::Unregister()
{
	if( LUA != nullptr && m_iReference != NO_VALUE )
	{
		lua_State *L = LUA->Get();
		// luaL_unref ignores negative numbers, so NIL_VALUE needs no test.
		luaL_unref( L, LUA_REGISTRYINDEX, m_iReference );
		LUA->Release( L );
	}
	m_iReference = NO_VALUE;
}

void LuaReference::BeforeResetAll()
{
	// A holder may create or drop references while serialising.
	const std::vector<LuaReference *> aLive( LiveSet().begin(), LiveSet().end() );
	for( LuaReference *p: aLive )
		if( LiveSet().count( p ) )
			p->BeforeReset();
}

void LuaReference::ReRegisterAll()
{
	const std::vector<LuaReference *> aLive( LiveSet().begin(), LiveSet().end() );
	// The old registry is gone: forget the slots without releasing them.
	for( LuaReference *p: aLive )
		p->m_iReference = NO_VALUE;
	// Needs the loop above finished: Register may lead to Unregister, which would free an old
	// number, say 7, that another object already owns in the new registry.
	for( LuaReference *p: aLive )
		if( LiveSet().count( p ) )
			p->Register();
}
