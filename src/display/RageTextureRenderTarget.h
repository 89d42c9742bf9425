#ifndef RAGE_TEXTURE_RENDER_TARGET_H
#define RAGE_TEXTURE_RENDER_TARGET_H

// A texture the game draws into: a display render target with the sizes and
// frames of a texture, and the switching of the render target and camera
// around the drawing.  Registered with TEXTUREMAN under its name by its owner.

#include "display/RageTexture.h"
#include "display/RageDisplay.h"

class RageTextureRenderTarget: public RageTexture
{
public:
	RageTextureRenderTarget( const RageTextureID &id, const RenderTargetParam &param );
	~RageTextureRenderTarget() override;

	void Reload() override;
	void Invalidate() override { m_iTexHandle = 0; }
	unsigned GetTextureHandle() const override { return m_iTexHandle; }
	// As the Lua class "RageTextureRenderTarget".
	void PushSelf( lua_State *L ) override;

	// Draws go into the texture, through an orthographic camera of the image
	// size, until FinishRenderingTo; the two must pair up and may nest.
	void BeginRenderingTo( bool bPreserveTexture = true );
	void FinishRenderingTo();

private:
	void Create();

	RenderTargetParam m_Param;
	unsigned m_iTexHandle = 0; // 0: none
	unsigned m_iPreviousRenderTarget = 0;
};

#endif
