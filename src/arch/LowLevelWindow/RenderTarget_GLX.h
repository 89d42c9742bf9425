#ifndef RENDER_TARGET_GLX_H
#define RENDER_TARGET_GLX_H

// The window-system render target: drawing goes to the game window's back
// buffer and is copied into the texture when drawing into the target ends.
// Nested targets share that back buffer, so an inner pass spoils the outer
// one's drawing.

#include "arch/LowLevelWindow/RenderTarget.h"

class RenderTarget_GLX: public RenderTarget
{
public:
	~RenderTarget_GLX() override;
	void Create( const RenderTargetSpec &target, int &iTextureWidthOut, int &iTextureHeightOut ) override;
	unsigned GetTexture() const override { return m_iTexHandle; }
	void StartRenderingTo() override;
	void FinishRenderingTo() override;
	bool InvertedTexture() const override { return true; }

private:
	unsigned m_iTexHandle = 0;
	void *m_pOldContext = nullptr;
	unsigned long m_iOldDrawable = 0;
};

#endif
