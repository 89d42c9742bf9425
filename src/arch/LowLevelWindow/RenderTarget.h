#ifndef RENDER_TARGET_H
#define RENDER_TARGET_H

// A texture that the renderer can draw into instead of the screen.

#include "core/global.h"

struct RenderTargetSpec
{
	int iDrawWidth = 0, iDrawHeight = 0;
	bool bDepth = false;
	bool bKeepAlpha = false;
	// Asked for, but the window-system target keeps 8-bit channels.
	bool bFloatRequest = false;
};

class RenderTarget
{
public:
	virtual ~RenderTarget() {}
	// Makes the texture; its power-of-two size comes back in the out values.
	virtual void Create( const RenderTargetSpec &target, int &iTextureWidthOut, int &iTextureHeightOut ) = 0;
	virtual unsigned GetTexture() const = 0;
	virtual void StartRenderingTo() = 0;
	virtual void FinishRenderingTo() = 0;
	// True when the drawn picture lands upside down in the texture.
	virtual bool InvertedTexture() const { return false; }
	const RenderTargetSpec &GetSpec() const { return m_Spec; }
	// True once a drawing was copied into the texture.
	bool HasContents() const { return m_bHasContents; }
	void SetHasContents() { m_bHasContents = true; }

protected:
	bool m_bHasContents = false;
	RenderTargetSpec m_Spec;
};

#endif
