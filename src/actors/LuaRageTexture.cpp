// The Lua classes "RageTexture" and "RageTextureRenderTarget": what theme
// scripts may ask of a texture a sprite or polygon shows, and how textures
// pass between actors ("GetTexture", "SetTexture").
#include "core/global.h"
#include "actors/ActorLuaArgs.h"
#include "display/RageTexture.h"
#include "display/RageTextureRenderTarget.h"
#include "themes/LuaBinding.h"
#include "themes/LuaHelpers.h"

namespace
{
using namespace ActorLuaArgs;

#define TEXTURE_METHOD( name, ... ) { name, []( RageTexture *p, lua_State *L ) -> int { __VA_ARGS__; return 0; } }
// The getter is pasted as a member name and must take no arguments; its result is pushed as one
// number.
#define TEXTURE_INT( name, getter ) { name, []( RageTexture *p, lua_State *L ) -> int { lua_pushnumber( L, p->getter() ); return 1; } }

const LuaMethod<RageTexture> g_TextureMethods[] = {
	TEXTURE_METHOD( "position", p->SetPosition( F( L, 1 ) ) ),
	TEXTURE_METHOD( "loop", lua_toboolean( L, 1 ) ),
	TEXTURE_METHOD( "rate", p->SetPlaybackRate( F( L, 1 ) ) ),
	{ "GetTextureCoordRect", []( RageTexture *p, lua_State *L ) -> int {
		const int iFrame = I( L, 1 );
		const RectF *r = p->GetTextureCoordRect( iFrame );
		// A frame without a rectangle gives an empty one instead of an error, so the script still
		// receives four values, in the order left, top, right, bottom.
		const RectF rect = r ? *r : RectF();
		lua_pushnumber( L, rect.left );
		lua_pushnumber( L, rect.top );
		lua_pushnumber( L, rect.right );
		lua_pushnumber( L, rect.bottom );
		return 4;
	} },
	TEXTURE_INT( "GetNumFrames", GetNumFrames ),
	TEXTURE_METHOD( "Reload", p->Reload() ),
	TEXTURE_INT( "GetSourceWidth", GetSourceWidth ),
	TEXTURE_INT( "GetSourceHeight", GetSourceHeight ),
	TEXTURE_INT( "GetTextureWidth", GetTextureWidth ),
	TEXTURE_INT( "GetTextureHeight", GetTextureHeight ),
	TEXTURE_INT( "GetImageWidth", GetImageWidth ),
	TEXTURE_INT( "GetImageHeight", GetImageHeight ),
	{ "GetPath", []( RageTexture *p, lua_State *L ) -> int { LuaHelpers::Push( p->GetID().filename, L ); return 1; } },
	{ nullptr, nullptr }
};

// Only what a render target adds is listed; the plain texture methods come from naming RageTexture
// as the base when the class is registered below.
const LuaMethod<RageTextureRenderTarget> g_RenderTargetMethods[] = {
	{ "BeginRenderingTo", []( RageTextureRenderTarget *p, lua_State *L ) -> int {
		p->BeginRenderingTo( LuaCheckBoolean( L, 1 ) );
		return 0;
	} },
	{ "FinishRenderingTo", []( RageTextureRenderTarget *p, lua_State *L ) -> int { p->FinishRenderingTo(); return 0; } },
	{ nullptr, nullptr }
};

void PushTexture( lua_State *L, RageTexture *pTexture, const char *szClass )
{
	// The class is told by its name, and the cast checks nothing, so szClass must name the
	// object's real class. Any other name is pushed as a plain texture.
	if( strcmp( szClass, LuaBinding<RageTextureRenderTarget>::ClassName() ) == 0 )
		LuaBinding<RageTextureRenderTarget>::PushSelf( L, static_cast<RageTextureRenderTarget *>( pTexture ) );
	else
		LuaBinding<RageTexture>::PushSelf( L, pTexture );
}

// The comma expression installs PushTexture during static initialisation; the bool exists just to
// make that call happen.
const bool g_bInstallPush = ( RageTexture::SetPushFn( &PushTexture ), true );
}

REGISTER_LUA_CLASS( RageTexture, g_TextureMethods )
REGISTER_LUA_DERIVED_CLASS( RageTextureRenderTarget, RageTexture, g_RenderTargetMethods )

RageTexture *ActorLuaArgs::CheckTexture( lua_State *L, int i )
{
	// The derived class is tested first because its userdata holds a RageTextureRenderTarget
	// pointer. Reading it as that type lets the compiler convert it to the base properly on
	// return.
	if( LuaBindingDetail::IsObjectOf( L, i, "RageTextureRenderTarget" ) )
		return *(RageTextureRenderTarget **) lua_touserdata( L, i );
	return LuaBinding<RageTexture>::CheckArg( L, i );
}
