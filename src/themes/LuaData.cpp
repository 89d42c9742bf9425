/*
 * Carries a Lua value across a state reset as source text. BeforeReset stores the text while the
 * old state still holds the value; Register evaluates it in the new state and takes the result as
 * the value.
 */
#include "core/global.h"
#include "themes/LuaData.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include <lua.hpp>

void LuaData::BeforeReset()
{
	m_bWasSet = IsSet();
	if( m_bWasSet )
		m_sSerialized = Serialize();
}

void LuaData::Register()
{
	if( !m_bWasSet )
		return;
	// Cleared first, so a second Register without a BeforeReset does nothing. Unserialize takes
	// its text by reference, hence the copy before the member is emptied.
	m_bWasSet = false;
	const CStdString sText = m_sSerialized;
	m_sSerialized = "";
	Unserialize( sText );
}

CStdString LuaData::Serialize() const
{
	lua_State *L = LUA->Get();
	const int iTop = lua_gettop( L );
	lua_getglobal( L, "Serialize" );
	if( lua_isnil( L, -1 ) )
		RageFatalError( "Serialize() missing" );
	if( !lua_isfunction( L, -1 ) )
		RageFatalError( "Serialize() not a function" );
	// The value itself is the function's one argument.
	PushSelf( L );
	CStdString sError, sRet;
	if( !LuaHelpers::RunScriptOnStack( L, sError, 1, 1 ) )
		RageFatalError( "Serialize() failed: %s", sError.c_str() );
	if( !LuaHelpers::FromStack( sRet, -1, L ) )
		RageFatalError( "Serialize() didn't return a string" );
	lua_settop( L, iTop );
	LUA->Release( L );
	return sRet;
}

void LuaData::Unserialize( const CStdString &sText )
{
	lua_State *L = LUA->Get();
	const int iTop = lua_gettop( L );
	CStdString sError;
	bool bOK = LuaHelpers::LoadScript( L, sText, "serialization", sError );
	if( bOK )
	{
		// Serialised data is data: it sees no globals.
		lua_newtable( L );
		// Pops the new table and makes it the environment of the loaded chunk below it, so this
		// must come before the run.
		lua_setfenv( L, -2 );
		bOK = LuaHelpers::RunScriptOnStack( L, sError, 0, 1 );
	}
	if( bOK )
		SetFromStack( L );
	else
	{
		if( LOG )
			LOG->Warn( "Unserialization of \"%s\" failed: %s", sText.c_str(), sError.c_str() );
		// An orderly stop: going on with nil would let the next save write
		// the lost value over the player's data.
		RageFatalError( "Unserialization failed" );
	}
	lua_settop( L, iTop );
	LUA->Release( L );
}
