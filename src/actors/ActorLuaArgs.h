#ifndef ACTOR_LUA_ARGS_H
#define ACTOR_LUA_ARGS_H

// Reading the arguments of the actor classes' Lua methods. Each raises the
// Lua library's argument error for a missing or non-numeric value.

#include "core/global.h"
#include "actors/Actor.h"
#include <lua.hpp>

class RageShaderProgram;
class RageTexture;

namespace ActorLuaArgs
{
	inline float F( lua_State *L, int i ) { return (float) luaL_checknumber( L, i ); }
	// Saturating at the int range, NaN giving 0.
	inline int I( lua_State *L, int i ) { return Actor::LuaNumberToInt( luaL_checknumber( L, i ) ); }
	// A number whose integer part is not 0: "visible,0" hides.
	inline bool Flag( lua_State *L, int i ) { return I( L, i ) != 0; }
	inline RageColor Color( lua_State *L, int i )
	{
		const float r = F( L, i ), g = F( L, i + 1 ), b = F( L, i + 2 ), a = F( L, i + 3 );
		return RageColor( r, g, b, a );
	}
	inline RectF Rect( lua_State *L, int i )
	{
		const float l = F( L, i ), t = F( L, i + 1 ), r = F( L, i + 2 ), b = F( L, i + 3 );
		return RectF( l, t, r, b );
	}
	inline RageVector3 Vector( lua_State *L, int i )
	{
		const float x = F( L, i ), y = F( L, i + 1 ), z = F( L, i + 2 );
		return RageVector3( x, y, z );
	}
	// A "RageShaderProgram" object, or null (after a logged warning).
	RageShaderProgram *CheckShader( lua_State *L, int i );
	// A "RageTexture" or "RageTextureRenderTarget" object, or null (after a
	// logged warning).
	RageTexture *CheckTexture( lua_State *L, int i );
	// The program's object, or nil.
	void PushShader( lua_State *L, RageShaderProgram *p );
}

#endif
