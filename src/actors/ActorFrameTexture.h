#ifndef ACTOR_FRAME_TEXTURE_H
#define ACTOR_FRAME_TEXTURE_H
// A frame whose children are drawn into a render target instead of onto
// the screen.  "Create" makes the target and registers it with TEXTUREMAN
// under the texture name, so that any actor loading that name shows what
// the frame last drew.  The frame itself puts nothing on the screen.
#include "actors/ActorFrame.h"

class RageTextureRenderTarget;

class ActorFrameTexture: public ActorFrame
{
public:
	ActorFrameTexture();
	~ActorFrameTexture() override;

	Actor *Copy() const override;
	void DrawPrimitives() override;
	void PushSelf( lua_State *L ) override;

	// Failures are warnings, and leave the frame without a texture.
	void Create();

	void EnableDepthBuffer( bool b ) { m_bDepthBuffer = b; }
	void EnableAlphaBuffer( bool b ) { m_bAlphaBuffer = b; }
	void EnableFloat( bool b ) { m_bFloat = b; }
	// Read at every draw.
	void EnablePreserveTexture( bool b ) { m_bPreserveTexture = b; }
	// Kept, and used by nothing.
	void EnableGrayscale( bool b ) { m_bGrayscale = b; }
	void SetTextureName( const CStdString &s ) { m_sTextureName = s; }
	const CStdString &GetTextureName() const { return m_sTextureName; }
	RageTextureRenderTarget *GetTexture() const { return m_pRenderTarget; }

private:
	RageTextureRenderTarget *m_pRenderTarget = nullptr;
	bool m_bDepthBuffer = false;
	bool m_bAlphaBuffer = false;
	bool m_bFloat = false;
	bool m_bPreserveTexture = false;
	bool m_bGrayscale = false;
	CStdString m_sTextureName;
};

#endif
