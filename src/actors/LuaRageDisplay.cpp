// The Lua classes of the display: "RageDisplay" (the global "DISPLAY") and
// "RageShaderProgram", which the actors' "SetShader" and "GetShader" pass.
#include "core/global.h"
#include "actors/ActorLuaArgs.h"
#include "display/RageDisplay.h"
#include "display/RageShaderProgram.h"
#include "display/RageTextureManager.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "themes/LuaArgs.h"
#include "themes/LuaBinding.h"
#include "themes/LuaHelpers.h"

namespace
{
using ActorLuaArgs::F;
using ActorLuaArgs::I;

// The body is taken as variadic arguments because the commas in a declaration such as "x = ..., y
// = ..." would otherwise split it. The lambda must capture nothing, since only then does it
// convert to the plain function pointer a table entry holds. Such a method returns no values to
// the script.
#define DISPLAY_METHOD( name, ... ) { name, []( RageDisplay *p, lua_State *L ) -> int { __VA_ARGS__; return 0; } }
// The expression may use p, and its value reaches the script as one Lua number, whatever its C++
// type.
#define DISPLAY_NUMBER( name, expr ) { name, []( RageDisplay *p, lua_State *L ) -> int { lua_pushnumber( L, expr ); return 1; } }
// The window methods count their arguments as the script does.
inline float W( lua_State *L, int i ) { return (float) LuaArgs::Number( L, i ); }
// The setter is pasted as a member name, so it has to be callable with a single float.
#define DISPLAY_SETTER( name, setter ) DISPLAY_METHOD( name, p->setter( W( L, 1 ) ) )

// The vendor is asked only of a machine set up for OpenGL first; "nil" for
// any other, and for a renderer that gives none.
CStdString GetVendor( const RageDisplay *p )
{
	// Without preferences the list stays empty, which gives "nil" below just as another renderer
	// does.
	std::vector<CStdString> asRenderers;
	if( PREFSMAN )
		split( PREFSMAN->m_sVideoRenderers.Get(), ",", asRenderers, false );
	// Only the first entry counts, in any letter case: "OpenGL,d3d" goes on to ask for the vendor,
	// "d3d,opengl" does not. The empty test must come first, as there may be no entry 0.
	if( asRenderers.empty() || asRenderers[0].CompareNoCase( "opengl" ) != 0 )
		return "nil";
	// The fallback is the text "nil", not Lua's nil, so a script has to compare it as a string.
	const CStdString sVendor = p->GetVendor();
	return sVendor.empty() ? CStdString( "nil" ) : sVendor;
}

// Methods with several arguments read them into locals before the call. C++ leaves the order in
// which call arguments are evaluated open, while declarations run from left to right, so the first
// bad argument is the one reported and the display is not touched before all are read. The null
// pair ends the table.
const LuaMethod<RageDisplay> g_DisplayMethods[] = {
	DISPLAY_NUMBER( "GetFPS", p->GetFPS() ),
	DISPLAY_NUMBER( "GetVPF", p->GetVPF() ),
	DISPLAY_NUMBER( "GetCumFPS", p->GetCFPS() ),
	DISPLAY_METHOD( "ChangeCentering", const int x = I( L, 1 ), y = I( L, 2 ), w = I( L, 3 ), h = I( L, 4 ); p->ChangeCentering( x, y, w, h ) ),
	{ "GetVendor", []( RageDisplay *p, lua_State *L ) -> int { LuaHelpers::Push( GetVendor( p ), L ); return 1; } },
	DISPLAY_METHOD( "ShaderVesk", p->ShaderVesk( ActorLuaArgs::CheckShader( L, 1 ) ) ),
	DISPLAY_METHOD( "ClearShaderVesk", p->ClearShaderVesk() ),
	DISPLAY_NUMBER( "GetDisplayWidth", p->GetActualVideoModeParams().width ),
	DISPLAY_NUMBER( "GetDisplayHeight", p->GetActualVideoModeParams().height ),
	DISPLAY_NUMBER( "GetDesktopWidth", p->GetDesktopWidth() ),
	DISPLAY_NUMBER( "GetDesktopHeight", p->GetDesktopHeight() ),
	DISPLAY_NUMBER( "GetWindowX", p->GetWindowX() ),
	DISPLAY_NUMBER( "GetWindowY", p->GetWindowY() ),
	DISPLAY_NUMBER( "GetWindowZoomX", p->GetWindowZoomX() ),
	DISPLAY_NUMBER( "GetWindowZoomY", p->GetWindowZoomY() ),
	DISPLAY_NUMBER( "GetWindowWidth", p->GetWindowWidth() ),
	DISPLAY_NUMBER( "GetWindowHeight", p->GetWindowHeight() ),
	DISPLAY_METHOD( "SetWindow", const float x = W( L, 1 ), y = W( L, 2 ), zx = W( L, 3 ), zy = W( L, 4 ); p->SetWindow( x, y, zx, zy ) ),
	DISPLAY_SETTER( "SetWindowX", SetWindowX ),
	DISPLAY_SETTER( "SetWindowY", SetWindowY ),
	DISPLAY_SETTER( "SetWindowAddX", SetWindowAddX ),
	DISPLAY_SETTER( "SetWindowAddY", SetWindowAddY ),
	DISPLAY_SETTER( "SetWindowZoomX", SetWindowZoomX ),
	DISPLAY_SETTER( "SetWindowZoomY", SetWindowZoomY ),
	DISPLAY_SETTER( "SetWindowWidth", SetWindowWidth ),
	DISPLAY_SETTER( "SetWindowHeight", SetWindowHeight ),
	DISPLAY_METHOD( "SetWindowPosition", const float x = W( L, 1 ), y = W( L, 2 ); p->SetWindowPosition( x, y ) ),
	DISPLAY_METHOD( "SetWindowPositionAndSize", const float x = W( L, 1 ), y = W( L, 2 ), w = W( L, 3 ), h = W( L, 4 ); p->SetWindowPositionAndSize( x, y, w, h ) ),
	{ nullptr, nullptr }
};

// The same shape as DISPLAY_METHOD, with a shader program as the object.
#define SHADER_METHOD( name, ... ) { name, []( RageShaderProgram *p, lua_State *L ) -> int { __VA_ARGS__; return 0; } }

// Strings stay plain char pointers until the last argument is checked, and only then become a
// CStdString. A failed check leaves through a Lua error, which may jump past C++ destructors, so
// no object that owns memory should be alive at that point. Keep this order when adding a uniform.
const LuaMethod<RageShaderProgram> g_ShaderMethods[] = {
	SHADER_METHOD( "compile", const char *v = luaL_checkstring( L, 1 ); const char *f = luaL_checkstring( L, 2 );
		p->Compile( CStdString( v ), "(from lua)", CStdString( f ), "(from lua)" ) ),
	SHADER_METHOD( "uniform1i", const char *s = luaL_checkstring( L, 1 ); const int i = I( L, 2 ); p->SetUniform1i( CStdString( s ), i ) ),
	SHADER_METHOD( "uniform1f", const char *s = luaL_checkstring( L, 1 ); const float a = F( L, 2 ); p->SetUniform1f( CStdString( s ), a ) ),
	SHADER_METHOD( "uniform2f", const char *s = luaL_checkstring( L, 1 ); const float a = F( L, 2 ), b = F( L, 3 );
		p->SetUniform2f( CStdString( s ), a, b ) ),
	SHADER_METHOD( "uniform3f", const char *s = luaL_checkstring( L, 1 ); const float a = F( L, 2 ), b = F( L, 3 ), c = F( L, 4 );
		p->SetUniform3f( CStdString( s ), a, b, c ) ),
	SHADER_METHOD( "uniform4f", const char *s = luaL_checkstring( L, 1 ); const float a = F( L, 2 ), b = F( L, 3 ), c = F( L, 4 ), d = F( L, 5 );
		p->SetUniform4f( CStdString( s ), a, b, c, d ) ),
	// The program keeps the reference taken here until the name is given
	// another texture or the program goes.
	{ "uniformTexture", []( RageShaderProgram *p, lua_State *L ) -> int {
		// This pointer belongs to Lua and holds while the string is on the stack, so the argument
		// must not be popped before the name is copied below.
		const char *s = luaL_checkstring( L, 1 );
		RageTexture *pTexture = ActorLuaArgs::CheckTexture( L, 2 );
		// A script's mistake is its own error, not the program's end.
		if( pTexture == nullptr )
			return LuaBindingError( L, "uniformTexture: argument 2 is not a texture" );
		p->SetUniformTexture( CStdString( s ), TEXTUREMAN ? TEXTUREMAN->CopyTexture( pTexture ) : pTexture );
		return 0;
	} },
	{ nullptr, nullptr }
};
}

REGISTER_LUA_SINGLETON_CLASS( RageDisplay, g_DisplayMethods, "DISPLAY", DISPLAY )
REGISTER_LUA_CLASS( RageShaderProgram, g_ShaderMethods )

RageShaderProgram *ActorLuaArgs::CheckShader( lua_State *L, int i )
{
	// ShaderVesk in the table above takes its argument through this check too.
	return LuaBinding<RageShaderProgram>::CheckArg( L, i );
}

void ActorLuaArgs::PushShader( lua_State *L, RageShaderProgram *p )
{
	// A null program becomes Lua's nil, so a script can test the result with a plain "if", and one
	// value is pushed either way.
	if( p )
		LuaBinding<RageShaderProgram>::PushSelf( L, p );
	else
		lua_pushnil( L );
}
