/*
 * Draws a frame's children into a texture that other actors can look up by name. A script sets the
 * options and the name and then calls Create, which checks the size, builds the render target and
 * registers it. From then on each draw wraps the inherited frame drawing between the target's
 * begin and finish calls. The depth, alpha and float options, the name and the size are read in
 * Create alone, so changing them afterwards leaves an existing target as it is.
 */
#include "core/global.h"
#include "actors/ActorFrameTexture.h"
#include "actors/ActorFrameTextureAutoDeleteChildren.h"
#include "actors/ActorUtil.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "display/RageTextureID.h"
#include "display/RageTextureManager.h"
#include "display/RageTextureRenderTarget.h"
#include "themes/LuaBinding.h"
#include "themes/LuaHelpers.h"
#include <atomic>
#include <cstdint>

namespace
{
// Constructed frames, process-wide; the first is number 1.
std::atomic<uint64_t> g_iNumConstructed{ 0 };

void Warn( const char *szText )
{
	if( LOG )
		LOG->Warn( "%s", szText );
}
}

ActorFrameTexture::ActorFrameTexture()
{
	// The atomic increment returns the new value, so frames constructed on different threads still
	// get different numbers and thus different default names.
	const uint64_t i = ++g_iNumConstructed;
	m_sTextureName = ssprintf( "ActorFrameTexture %u", unsigned( i & 0xFFFFFFFFu ) );
}

// Create registered the target with the texture manager, so it is given back there and not deleted
// here.
ActorFrameTexture::~ActorFrameTexture()
{
	if( m_pRenderTarget != nullptr && TEXTUREMAN != nullptr )
		TEXTUREMAN->UnloadTexture( m_pRenderTarget );
}

Actor *ActorFrameTexture::Copy() const
{
	FAIL_M( "ActorFrameTexture copy not implemented" );
	return nullptr;
}

void ActorFrameTexture::Create()
{
	if( m_pRenderTarget != nullptr )
	{
		Warn( "Can't Create an already created ActorFrameTexture" );
		return;
	}
	if( TEXTUREMAN == nullptr || DISPLAY == nullptr )
		return;

	RageTextureID id( m_sTextureName );
	id.Policy = TEX_VOLATILE;
	// Tested before anything is built, so a name clash leaves both the other texture and this
	// frame unchanged.
	if( TEXTUREMAN->IsTextureRegistered( id ) )
	{
		Warn( "ActorFrameTexture: Texture Name already in use." );
		return;
	}

	// Truncated; the comparisons are made on the floats so that no size
	// beyond the int range is converted.
	const float fWidth = GetUnzoomedWidth(), fHeight = GetUnzoomedHeight();
	// Written as negated comparisons so that NaN is refused too. A width of 0.5 fails, while 1.9
	// passes and is cut to 1.
	if( !( fWidth >= 1 ) || !( fHeight >= 1 ) )
	{
		Warn( "ActorFrameTexture: Cannot have width or height less than 1" );
		return;
	}
	const int iMax = DISPLAY->GetMaxTextureSize();
	// The bound is one above the maximum because the size is truncated below: with a maximum of
	// 4096, 4096.5 passes as 4096 and 4097 is refused.
	if( fWidth >= float( iMax ) + 1 || fHeight >= float( iMax ) + 1 )
	{
		if( LOG )
			LOG->Warn( "ActorFrameTexture: Cannot have width or height greater than %d", iMax );
		return;
	}

	RenderTargetParam param;
	param.iWidth = (int) fWidth;
	param.iHeight = (int) fHeight;
	param.bWithDepthBuffer = m_bDepthBuffer;
	param.bWithAlpha = m_bAlphaBuffer;
	param.bFloat = m_bFloat;
	m_pRenderTarget = new RageTextureRenderTarget( id, param );
	m_pRenderTarget->m_bWasUsed = true;
	TEXTUREMAN->RegisterTexture( id, m_pRenderTarget );
}

void ActorFrameTexture::DrawPrimitives()
{
	if( m_pRenderTarget == nullptr )
		return;
	m_pRenderTarget->BeginRenderingTo( m_bPreserveTexture );
	ActorFrame::DrawPrimitives();
	m_pRenderTarget->FinishRenderingTo();
}

void ActorFrameTexture::PushSelf( lua_State *L )
{
	LuaBinding<ActorFrameTexture>::PushSelf( L, this );
}

namespace
{
#define AFT_FLAG( name, setter ) { name, []( ActorFrameTexture *p, lua_State *L ) -> int { p->setter( LuaCheckBoolean( L, 1 ) ); return 0; } }

const LuaMethod<ActorFrameTexture> g_ActorFrameTextureMethods[] = {
	{ "Create", []( ActorFrameTexture *p, lua_State *L ) -> int { p->Create(); return 0; } },
	AFT_FLAG( "EnableDepthBuffer", EnableDepthBuffer ),
	AFT_FLAG( "EnableAlphaBuffer", EnableAlphaBuffer ),
	AFT_FLAG( "EnableFloat", EnableFloat ),
	AFT_FLAG( "EnablePreserveTexture", EnablePreserveTexture ),
	AFT_FLAG( "EnableGrayscale", EnableGrayscale ),
	{ "SetTextureName", []( ActorFrameTexture *p, lua_State *L ) -> int { p->SetTextureName( luaL_checkstring( L, 1 ) ); return 0; } },
	{ "GetTextureName", []( ActorFrameTexture *p, lua_State *L ) -> int { lua_pushstring( L, p->GetTextureName().c_str() ); return 1; } },
	{ "GetTexture", []( ActorFrameTexture *p, lua_State *L ) -> int {
		// Scripts get nil until a Create has succeeded.
		if( p->GetTexture() )
			p->GetTexture()->PushSelf( L );
		else
			lua_pushnil( L );
		return 1;
	} },
	{ nullptr, nullptr }
};

Actor *CreateActorFrameTexture( const CStdString &sDir, const XmlNode *pNode )
{
	// The owning subclass is used because the children loaded from the node have no other owner.
	ActorFrameTexture *p = new ActorFrameTextureAutoDeleteChildren;
	p->LoadFromNode( sDir, pNode );
	return p;
}
}

REGISTER_LUA_DERIVED_CLASS( ActorFrameTexture, ActorFrame, g_ActorFrameTextureMethods )
REGISTER_ACTOR_CLASS_WITH_NAME( "ActorFrameTexture", &CreateActorFrameTexture )
