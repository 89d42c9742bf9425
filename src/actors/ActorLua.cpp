// The Lua class "Actor": the methods that command texts and theme scripts
// call on actors.
//
// Lua raises argument errors with longjmp, which skips destructors: every
// method reads and checks all of its arguments before it makes a string.
#include "core/global.h"
#include "actors/Actor.h"
#include "actors/ActorLuaArgs.h"
#include "display/RageShaderProgram.h"
#include "themes/LuaBinding.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaReference.h"

// The fallback for actor types without a Lua class of their own; ActorFrame and ActorFrameTexture
// override it to push theirs. It is virtual because CallCommandFunction uses it to hand an actor
// to a command: the function then sees the methods of the actor's real class, even when called
// through an Actor pointer.
void Actor::PushSelf( lua_State *L )
{
	LuaBinding<Actor>::PushSelf( L, this );
}

namespace
{
using namespace ActorLuaArgs;

// Makes one table entry whose method returns nothing to Lua. The macro is variadic because a body
// such as "const float x = F( L, 1 ), y = F( L, 2 )" has commas outside parentheses, which the
// preprocessor would otherwise take as argument separators. Index 1 is the first value the script
// passes, not the actor, which arrives as p. Bodies with several arguments read them into locals
// first: C++ does not fix the order in which call arguments are evaluated, and a bad later
// argument then raises its error before the actor has been changed.
#define ACTOR_METHOD( name, ... ) { name, []( Actor *p, lua_State *L ) -> int { __VA_ARGS__; return 0; } }
// Like ACTOR_METHOD, but the body must end with its own return, giving the number of values it
// left on the Lua stack. A count that is too low would drop results, and one that is too high
// would hand the script unrelated stack slots.
#define ACTOR_GETTER( name, ... ) { name, []( Actor *p, lua_State *L ) -> int { __VA_ARGS__; } }
// The method name picks the tween type and the one argument is its length in seconds: "linear,0.5"
// becomes BeginTweening( 0.5, TWEEN_LINEAR ). "tween" is written out in the table instead, as it
// takes the type as an expression string in a second argument.
#define ACTOR_TWEEN( name, type ) ACTOR_METHOD( name, p->BeginTweening( F( L, 1 ), type ) )
// For setters taking one string. The raw pointer belongs to Lua and stays valid while the argument
// is on the stack, that is, for the whole method. The CStdString is built only after the check has
// passed, so an argument error has no string to leak.
#define ACTOR_STRING( name, setter ) ACTOR_METHOD( name, const char *s = luaL_checkstring( L, 1 ); p->setter( CStdString( s ) ) )

// Pushes the values in list order and returns their count, so that a getter can return the call
// directly: "getdiffuse" pushes r, g, b, a and returns 4, which a script receives as four results.
// There is no lua_checkstack because Lua guarantees a C function 20 free slots and the longest
// list here has four values; a much longer list would need one.
int PushNumbers( lua_State *L, std::initializer_list<float> values )
{
	// The order matters: the value pushed first is the deepest and becomes the script's first
	// result.
	for( float f: values )
		lua_pushnumber( L, f );
	return (int) values.size();
}

// Sides are numbered 0 left, 1 top, 2 right, 3 bottom for crop and fade; corners 0 upper left, 1
// upper right, 2 lower left, 3 lower right. Entries using Flag take numbers, so 0.5 counts as off,
// whereas "SetTextureFiltering" wants a boolean. "skewto" takes a distance and divides it by the
// unzoomed width: 32 on a width of 64 is a skew of 0.5. The names ending in 2 write the actor's
// offset and factor fields directly instead of calling a setter, and "zoom2" leaves z alone.
// "getrotation" reads the destination tween state. The null pair ends the table.
const LuaMethod<Actor> g_ActorMethods[] = {
	ACTOR_METHOD( "sleep", p->Sleep( F( L, 1 ) ) ),
	ACTOR_TWEEN( "linear", TWEEN_LINEAR ),
	ACTOR_TWEEN( "accelerate", TWEEN_ACCELERATE ),
	ACTOR_TWEEN( "decelerate", TWEEN_DECELERATE ),
	ACTOR_TWEEN( "bouncebegin", TWEEN_BOUNCE_BEGIN ),
	ACTOR_TWEEN( "bounceend", TWEEN_BOUNCE_END ),
	ACTOR_TWEEN( "spring", TWEEN_SPRING ),
	ACTOR_METHOD( "tween", const float f = F( L, 1 ); const char *s = luaL_checkstring( L, 2 ); p->BeginTweening( f, TWEEN_EXPRESSION, CStdString( s ) ) ),
	ACTOR_METHOD( "stoptweening", p->StopTweening(); p->BeginTweening( 0.0001f, TWEEN_LINEAR ) ),
	ACTOR_METHOD( "finishtweening", p->FinishTweening() ),
	ACTOR_METHOD( "hurrytweening", p->HurryTweening( F( L, 1 ) ) ),
	ACTOR_METHOD( "xy", const float x = F( L, 1 ), y = F( L, 2 ); p->SetXY( x, y ) ),
	ACTOR_METHOD( "xyz", const float x = F( L, 1 ), y = F( L, 2 ), z = F( L, 3 ); p->SetXY( x, y ); p->SetZ( z ) ),
	ACTOR_METHOD( "xyza", const float x = F( L, 1 ), y = F( L, 2 ), z = F( L, 3 ), a = F( L, 4 ); p->SetXY( x, y ); p->SetZ( z ); p->SetAux( a ) ),
	ACTOR_METHOD( "x", p->SetX( F( L, 1 ) ) ),
	ACTOR_METHOD( "y", p->SetY( F( L, 1 ) ) ),
	ACTOR_METHOD( "z", p->SetZ( F( L, 1 ) ) ),
	ACTOR_METHOD( "xywh", const float x = F( L, 1 ), y = F( L, 2 ), w = F( L, 3 ), h = F( L, 4 ); p->SetXY( x, y ); p->ZoomTo( w, h ) ),
	ACTOR_METHOD( "addx", p->AddX( F( L, 1 ) ) ),
	ACTOR_METHOD( "addy", p->AddY( F( L, 1 ) ) ),
	ACTOR_METHOD( "addz", p->AddZ( F( L, 1 ) ) ),
	ACTOR_METHOD( "zoom", p->SetZoom( F( L, 1 ) ) ),
	ACTOR_METHOD( "zoomx", p->SetZoomX( F( L, 1 ) ) ),
	ACTOR_METHOD( "zoomy", p->SetZoomY( F( L, 1 ) ) ),
	ACTOR_METHOD( "zoomz", p->SetZoomZ( F( L, 1 ) ) ),
	ACTOR_METHOD( "zoomto", const float w = F( L, 1 ), h = F( L, 2 ); p->ZoomTo( w, h ) ),
	ACTOR_METHOD( "zoomtowidth", p->ZoomToWidth( F( L, 1 ) ) ),
	ACTOR_METHOD( "zoomtoheight", p->ZoomToHeight( F( L, 1 ) ) ),
	ACTOR_METHOD( "basezoomx", p->SetBaseZoomX( F( L, 1 ) ) ),
	ACTOR_METHOD( "basezoomy", p->SetBaseZoomY( F( L, 1 ) ) ),
	ACTOR_METHOD( "stretchto", p->StretchTo( Rect( L, 1 ) ) ),
	ACTOR_METHOD( "cropleft", p->SetCrop( 0, F( L, 1 ) ) ),
	ACTOR_METHOD( "croptop", p->SetCrop( 1, F( L, 1 ) ) ),
	ACTOR_METHOD( "cropright", p->SetCrop( 2, F( L, 1 ) ) ),
	ACTOR_METHOD( "cropbottom", p->SetCrop( 3, F( L, 1 ) ) ),
	ACTOR_METHOD( "croph", const float l = F( L, 1 ), r = F( L, 2 ); p->SetCrop( 0, l ); p->SetCrop( 2, r ) ),
	ACTOR_METHOD( "cropv", const float t = F( L, 1 ), b = F( L, 2 ); p->SetCrop( 1, t ); p->SetCrop( 3, b ) ),
	ACTOR_METHOD( "crop", const RectF r = Rect( L, 1 ); p->SetCrop( 0, r.left ); p->SetCrop( 1, r.top ); p->SetCrop( 2, r.right ); p->SetCrop( 3, r.bottom ) ),
	ACTOR_METHOD( "fadeleft", p->SetFade( 0, F( L, 1 ) ) ),
	ACTOR_METHOD( "fadetop", p->SetFade( 1, F( L, 1 ) ) ),
	ACTOR_METHOD( "faderight", p->SetFade( 2, F( L, 1 ) ) ),
	ACTOR_METHOD( "fadebottom", p->SetFade( 3, F( L, 1 ) ) ),
	ACTOR_METHOD( "fadeh", const float l = F( L, 1 ), r = F( L, 2 ); p->SetFade( 0, l ); p->SetFade( 2, r ) ),
	ACTOR_METHOD( "fadev", const float t = F( L, 1 ), b = F( L, 2 ); p->SetFade( 1, t ); p->SetFade( 3, b ) ),
	ACTOR_METHOD( "fade", const RectF r = Rect( L, 1 ); p->SetFade( 0, r.left ); p->SetFade( 1, r.top ); p->SetFade( 2, r.right ); p->SetFade( 3, r.bottom ) ),
	ACTOR_METHOD( "diffuse", p->SetDiffuse( Color( L, 1 ) ) ),
	ACTOR_METHOD( "diffuseupperleft", p->SetDiffuseCorner( 0, Color( L, 1 ) ) ),
	ACTOR_METHOD( "diffuseupperright", p->SetDiffuseCorner( 1, Color( L, 1 ) ) ),
	ACTOR_METHOD( "diffuselowerleft", p->SetDiffuseCorner( 2, Color( L, 1 ) ) ),
	ACTOR_METHOD( "diffuselowerright", p->SetDiffuseCorner( 3, Color( L, 1 ) ) ),
	ACTOR_METHOD( "diffuseleftedge", p->SetDiffuseEdge( Actor::EDGE_LEFT, Color( L, 1 ) ) ),
	ACTOR_METHOD( "diffuserightedge", p->SetDiffuseEdge( Actor::EDGE_RIGHT, Color( L, 1 ) ) ),
	ACTOR_METHOD( "diffusetopedge", p->SetDiffuseEdge( Actor::EDGE_TOP, Color( L, 1 ) ) ),
	ACTOR_METHOD( "diffusebottomedge", p->SetDiffuseEdge( Actor::EDGE_BOTTOM, Color( L, 1 ) ) ),
	ACTOR_METHOD( "diffusealpha", p->SetDiffuseAlpha( F( L, 1 ) ) ),
	ACTOR_METHOD( "diffusecolor", p->SetDiffuseColor( Color( L, 1 ) ) ),
	ACTOR_GETTER( "getdiffuse", const RageColor c = p->GetDiffuse(); return PushNumbers( L, { c.r, c.g, c.b, c.a } ) ),
	ACTOR_METHOD( "glow", p->SetGlow( Color( L, 1 ) ) ),
	ACTOR_METHOD( "aux", p->SetAux( F( L, 1 ) ) ),
	ACTOR_GETTER( "getaux", return PushNumbers( L, { p->GetAux() } ) ),
	ACTOR_METHOD( "rotationx", p->SetRotationX( F( L, 1 ) ) ),
	ACTOR_METHOD( "rotationy", p->SetRotationY( F( L, 1 ) ) ),
	ACTOR_METHOD( "rotationz", p->SetRotationZ( F( L, 1 ) ) ),
	ACTOR_METHOD( "addrotationx", p->AddRotationX( F( L, 1 ) ) ),
	ACTOR_METHOD( "addrotationy", p->AddRotationY( F( L, 1 ) ) ),
	ACTOR_METHOD( "addrotationz", p->AddRotationZ( F( L, 1 ) ) ),
	ACTOR_GETTER( "getrotation", const RageVector3 r = p->PeekDestTweenState().rotation; return PushNumbers( L, { r.x, r.y, r.z } ) ),
	ACTOR_METHOD( "skewx", p->SetSkewX( F( L, 1 ) ) ),
	ACTOR_METHOD( "skewto", p->SetSkewX( F( L, 1 ) / p->GetUnzoomedWidth() ) ),
	ACTOR_METHOD( "heading", p->AddRotationH( F( L, 1 ) ) ),
	ACTOR_METHOD( "pitch", p->AddRotationP( F( L, 1 ) ) ),
	ACTOR_METHOD( "roll", p->AddRotationR( F( L, 1 ) ) ),
	ACTOR_METHOD( "shadowlength", p->SetShadowLength( F( L, 1 ) ) ),
	ACTOR_METHOD( "horizalign", const char *s = luaL_checkstring( L, 1 ); p->SetHorizAlign( CStdString( s ) ) ),
	ACTOR_METHOD( "vertalign", const char *s = luaL_checkstring( L, 1 ); p->SetVertAlign( CStdString( s ) ) ),
	ACTOR_METHOD( "halign", p->SetHorizAlignFraction( F( L, 1 ) ) ),
	ACTOR_METHOD( "valign", p->SetVertAlignFraction( F( L, 1 ) ) ),
	ACTOR_METHOD( "align", const float h = F( L, 1 ), v = F( L, 2 ); p->SetHorizAlignFraction( h ); p->SetVertAlignFraction( v ) ),
	ACTOR_STRING( "luaeffect", SetEffectLua ),
	ACTOR_METHOD( "diffuseblink", p->SetEffectDiffuseBlink() ),
	ACTOR_METHOD( "diffuseshift", p->SetEffectDiffuseShift() ),
	ACTOR_METHOD( "diffuseramp", p->SetEffectDiffuseRamp() ),
	ACTOR_METHOD( "glowblink", p->SetEffectGlowBlink() ),
	ACTOR_METHOD( "glowshift", p->SetEffectGlowShift() ),
	ACTOR_METHOD( "glowramp", p->SetEffectGlowRamp() ),
	ACTOR_METHOD( "rainbow", p->SetEffectRainbow() ),
	ACTOR_METHOD( "wag", p->SetEffectWag() ),
	ACTOR_METHOD( "floorwag", p->SetEffectFloorWag() ),
	ACTOR_METHOD( "bounce", p->SetEffectBounce() ),
	ACTOR_METHOD( "bob", p->SetEffectBob() ),
	ACTOR_METHOD( "pulse", p->SetEffectPulse() ),
	ACTOR_METHOD( "pulseramp", p->SetEffectPulseRamp() ),
	ACTOR_METHOD( "spin", p->SetEffectSpin() ),
	ACTOR_METHOD( "vibrate", p->SetEffectVibrate() ),
	ACTOR_METHOD( "stopeffect", p->StopEffect() ),
	ACTOR_METHOD( "effectcolor1", p->SetEffectColor1( Color( L, 1 ) ) ),
	ACTOR_METHOD( "effectcolor2", p->SetEffectColor2( Color( L, 1 ) ) ),
	ACTOR_METHOD( "effectperiod", p->SetEffectPeriod( F( L, 1 ) ) ),
	ACTOR_METHOD( "effectoffset", p->SetEffectOffset( F( L, 1 ) ) ),
	ACTOR_METHOD( "effectdelay", p->SetEffectDelay( F( L, 1 ) ) ),
	ACTOR_METHOD( "effectclock", const char *s = luaL_checkstring( L, 1 ); p->SetEffectClock( CStdString( s ) ) ),
	ACTOR_METHOD( "effectmagnitude", p->SetEffectMagnitude( Vector( L, 1 ) ) ),
	ACTOR_GETTER( "geteffectmagnitude", const RageVector3 v = p->GetEffectMagnitude(); return PushNumbers( L, { v.x, v.y, v.z } ) ),
	ACTOR_METHOD( "scaletocover", p->ScaleToCover( Rect( L, 1 ) ) ),
	ACTOR_METHOD( "scaletofit", p->ScaleToFit( Rect( L, 1 ) ) ),
	ACTOR_METHOD( "animate", p->EnableAnimation( Flag( L, 1 ) ) ),
	ACTOR_METHOD( "play", p->EnableAnimation( true ) ),
	ACTOR_METHOD( "pause", p->EnableAnimation( false ) ),
	ACTOR_METHOD( "setstate", p->SetState( I( L, 1 ) ) ),
	ACTOR_METHOD( "SetTextureFiltering", p->SetTextureFiltering( LuaCheckBoolean( L, 1 ) ); p->SetTextureRenderStates() ),
	ACTOR_METHOD( "texturewrapping", p->SetTextureWrapping( Flag( L, 1 ) ); p->SetTextureRenderStates() ),
	ACTOR_METHOD( "additiveblend", p->SetBlendMode( Flag( L, 1 ) ? BLEND_ADD : BLEND_NORMAL ) ),
	ACTOR_METHOD( "blend", const char *s = luaL_checkstring( L, 1 ); p->SetBlendMode( CStdString( s ) ) ),
	ACTOR_METHOD( "zbuffer", p->SetUseZBuffer( Flag( L, 1 ) ) ),
	ACTOR_METHOD( "ztest", p->SetZTestMode( Flag( L, 1 ) ? ZTEST_WRITE_ON_PASS : ZTEST_OFF ) ),
	ACTOR_METHOD( "ztestmode", const char *s = luaL_checkstring( L, 1 ); p->SetZTestMode( CStdString( s ) ) ),
	ACTOR_METHOD( "zwrite", p->SetZWrite( Flag( L, 1 ) ) ),
	ACTOR_METHOD( "zbias", p->SetZBias( F( L, 1 ) ) ),
	ACTOR_METHOD( "clearzbuffer", p->SetClearZBuffer( Flag( L, 1 ) ) ),
	ACTOR_METHOD( "backfacecull", p->SetCullMode( Flag( L, 1 ) ? CULL_BACK : CULL_NONE ) ),
	ACTOR_METHOD( "cullmode", const char *s = luaL_checkstring( L, 1 ); p->SetCullMode( CStdString( s ) ) ),
	ACTOR_METHOD( "visible", p->SetVisible( Flag( L, 1 ) ) ),
	ACTOR_METHOD( "hidden", p->SetVisible( !Flag( L, 1 ) ) ),
	ACTOR_METHOD( "hibernate", p->SetHibernate( F( L, 1 ) ) ),
	ACTOR_METHOD( "draworder", p->SetDrawOrder( I( L, 1 ) ) ),
	ACTOR_METHOD( "playcommand", const char *s = luaL_checkstring( L, 1 ); p->PlayCommand( CStdString( s ), nullptr ) ),
	ACTOR_STRING( "queuecommand", QueueCommand ),
	ACTOR_STRING( "queuemessage", QueueMessage ),
	{ "addcommand", []( Actor *p, lua_State *L ) -> int {
		// Checked before the allocation below, since an argument error raised after it would skip
		// the code that hands the new object on.
		const char *s = luaL_checkstring( L, 1 );
		// Makes the second argument the top of the stack, where SetFromStack looks for it. Extra
		// arguments are cut off, and a missing one is filled with nil: a call with only a name
		// therefore stores nil, which RunCommands reports when the command is played.
		lua_settop( L, 2 );
		// Allocated on the heap because the command outlives this call: the wrapper made from the
		// pointer below is what the actor's command map stores.
		LuaReference *pRef = new LuaReference;
		pRef->SetFromStack( L );
		// Goes through AddCommand so that the naming rule holds for scripts too: "FooMessage" is
		// stored as "Foo" and subscribes the actor to the message "Foo". Adding a name that exists
		// shows the duplicate dialog and then replaces the old command.
		p->AddCommand( CStdString( s ), apActorCommands( pRef ) );
		return 0;
	} },
	ACTOR_METHOD( "position", p->SetPosition( F( L, 1 ) ) ),
	ACTOR_METHOD( "x2", p->m_posOffset.x = F( L, 1 ) ),
	ACTOR_METHOD( "y2", p->m_posOffset.y = F( L, 1 ) ),
	ACTOR_METHOD( "z2", p->m_posOffset.z = F( L, 1 ) ),
	ACTOR_METHOD( "xy2", const float x = F( L, 1 ), y = F( L, 2 ); p->m_posOffset.x = x; p->m_posOffset.y = y ),
	ACTOR_METHOD( "xyz2", p->m_posOffset = Vector( L, 1 ) ),
	ACTOR_METHOD( "zoom2", const float f = F( L, 1 ); p->m_zoomFactor.x = f; p->m_zoomFactor.y = f ),
	ACTOR_METHOD( "zoomx2", p->m_zoomFactor.x = F( L, 1 ) ),
	ACTOR_METHOD( "zoomy2", p->m_zoomFactor.y = F( L, 1 ) ),
	ACTOR_METHOD( "zoomz2", p->m_zoomFactor.z = F( L, 1 ) ),
	ACTOR_METHOD( "zoomxyz2", p->m_zoomFactor = Vector( L, 1 ) ),
	ACTOR_METHOD( "skew2", p->m_fSkewOffset = F( L, 1 ) ),
	ACTOR_METHOD( "skew_before_rotation", p->m_fPreRotationSkew = F( L, 1 ) ),
	ACTOR_METHOD( "rotationx2", p->m_rotOffset.x = F( L, 1 ) ),
	ACTOR_METHOD( "rotationy2", p->m_rotOffset.y = F( L, 1 ) ),
	ACTOR_METHOD( "rotationz2", p->m_rotOffset.z = F( L, 1 ) ),
	ACTOR_METHOD( "rotationxyz2", p->m_rotOffset = Vector( L, 1 ) ),
	ACTOR_METHOD( "SetWidth", p->SetWidth( F( L, 1 ) ) ),
	ACTOR_METHOD( "SetHeight", p->SetHeight( F( L, 1 ) ) ),
	ACTOR_METHOD( "SetName", const char *s = luaL_checkstring( L, 1 ); p->SetName( CStdString( s ) ) ),
	ACTOR_GETTER( "GetName", LuaHelpers::Push( p->GetName(), L ); return 1 ),
	ACTOR_GETTER( "GetXMLDir", LuaHelpers::Push( p->GetXMLDir(), L ); return 1 ),
	ACTOR_GETTER( "GetX", return PushNumbers( L, { p->GetX() } ) ),
	ACTOR_GETTER( "GetY", return PushNumbers( L, { p->GetY() } ) ),
	ACTOR_GETTER( "GetZ", return PushNumbers( L, { p->GetZ() } ) ),
	ACTOR_GETTER( "GetWidth", return PushNumbers( L, { p->GetUnzoomedWidth() } ) ),
	ACTOR_GETTER( "GetHeight", return PushNumbers( L, { p->GetUnzoomedHeight() } ) ),
	ACTOR_GETTER( "GetZoom", return PushNumbers( L, { p->GetZoom() } ) ),
	ACTOR_GETTER( "GetZoomX", return PushNumbers( L, { p->GetZoomX() } ) ),
	ACTOR_GETTER( "GetZoomY", return PushNumbers( L, { p->GetZoomY() } ) ),
	ACTOR_GETTER( "GetZoomZ", return PushNumbers( L, { p->GetZoomZ() } ) ),
	ACTOR_GETTER( "GetBaseZoomX", return PushNumbers( L, { p->GetBaseZoomX() } ) ),
	ACTOR_GETTER( "GetSecsIntoEffect", return PushNumbers( L, { p->GetSecsIntoEffect() } ) ),
	ACTOR_GETTER( "GetEffectDelta", return PushNumbers( L, { p->GetEffectDelta() } ) ),
	ACTOR_GETTER( "GetHidden", lua_pushboolean( L, !p->GetVisible() ); return 1 ),
	ACTOR_METHOD( "cmd", const char *s = luaL_checkstring( L, 1 ); p->RunCommands( CStdString( s ) ) ),
	ACTOR_GETTER( "GetShader", PushShader( L, p->GetShaderProgram() ); return 1 ),
	ACTOR_METHOD( "SetShader", p->SetShaderProgram( CheckShader( L, 1 ) ) ),
	ACTOR_METHOD( "ClearShader", p->ClearShader() ),
	ACTOR_METHOD( "Draw", p->Draw() ),
	{ nullptr, nullptr }
};
}

// Registered without a base class, unlike ActorFrameTexture, which names ActorFrame as its base. A
// method added to the table above is thus meant for actors in general, not for one kind.
REGISTER_LUA_CLASS( Actor, g_ActorMethods )
