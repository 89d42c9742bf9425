/*
 * Makes a display render target usable as a texture and redirects drawing into it between
 * BeginRenderingTo and FinishRenderingTo.
 */
#include "display/RageTextureRenderTarget.h"

RageTextureRenderTarget::RageTextureRenderTarget( const RageTextureID &id, const RenderTargetParam &param ):
	RageTexture( id ), m_Param( param )
{
	Create();
}

RageTextureRenderTarget::~RageTextureRenderTarget()
{
	if( m_iTexHandle ) // 0 after the renderer lost its textures
		DISPLAY->DeleteTexture( m_iTexHandle );
}

void RageTextureRenderTarget::Reload()
{
	if( m_iTexHandle ) // 0 after the renderer lost its textures
		DISPLAY->DeleteTexture( m_iTexHandle );
	m_iTexHandle = 0;
	Create();
}

void RageTextureRenderTarget::Create()
{
	// Fills in the texture size, which BuildFrameRects divides by, so this must come first. A 640
	// x 480 image in a 1024 x 512 texture gives a single frame reaching to 0.625 and 0.9375.
	m_iTexHandle = DISPLAY->CreateRenderTarget( m_Param, m_iTextureWidth, m_iTextureHeight );
	m_iSourceWidth = m_iImageWidth = m_Param.iWidth;
	m_iSourceHeight = m_iImageHeight = m_Param.iHeight;
	m_iFramesWide = m_iFramesHigh = 1;
	BuildFrameRects();
}

void RageTextureRenderTarget::PushSelf( lua_State *L )
{
	Push( L, this, "RageTextureRenderTarget" );
}

void RageTextureRenderTarget::BeginRenderingTo( bool bPreserveTexture )
{
	// One saved target per object: nesting works between different textures, not within the same
	// one.
	m_iPreviousRenderTarget = DISPLAY->GetRenderTarget();
	DISPLAY->SetRenderTarget( m_iTexHandle, bPreserveTexture );

	DISPLAY->CenteringPushMatrix();
	DISPLAY->ChangeCentering( 0, 0, 0, 0 );
	DISPLAY->CameraPushMatrix();
	DISPLAY->LoadMenuPerspective( 0, (float) m_iImageWidth, (float) m_iImageHeight,
		m_iImageWidth / 2.0f, m_iImageHeight / 2.0f, 1000 );
	DISPLAY->PushMatrix();
	DISPLAY->LoadIdentity();
}

void RageTextureRenderTarget::FinishRenderingTo()
{
	DISPLAY->CenteringPopMatrix();
	DISPLAY->CameraPopMatrix();
	DISPLAY->PopMatrix();
	// Passing true preserves what the outer target already holds.
	DISPLAY->SetRenderTarget( m_iPreviousRenderTarget, true );
}
