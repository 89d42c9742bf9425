/*
 * Answers the display interface with fixed values and empty bodies, so code that draws can run
 * without graphics hardware. The state that it keeps itself is the video mode, stored by
 * TryVideoMode and handed back by GetActualVideoModeParams. Setters discard what they are given,
 * so queries do not reflect earlier calls. A derived renderer can override just the calls it wants
 * to observe and inherit the rest.
 */
#ifndef RAGE_DISPLAY_NULL_H
#define RAGE_DISPLAY_NULL_H

// The renderer that opens no window and draws nothing, but keeps the whole
// display contract: every texture is accepted, every draw is counted, and a
// screenshot is a black 640x480 picture.

#include "display/RageDisplay.h"

class RageDisplay_Null: public RageDisplay
{
public:
	explicit RageDisplay_Null( const VideoModeParams &p );

	const PixelFormatDesc *GetPixelFormatDesc( PixelFormat pf ) const override;
	void ResolutionChanged() override {}
	bool BeginFrame() override { return true; }
	void EndFrame() override;
	CStdString GetApiDescription() const override { return "Null"; }
	// The matrix code takes its aspect ratio and pixel size from here, so centering and LoadLookAt
	// work as they would with a window.
	VideoModeParams GetActualVideoModeParams() const override { return m_Params; }
	void SetBlendMode( BlendMode mode ) override {}
	bool SupportsTextureFormat( PixelFormat pf, bool bRealtime = false ) override { return true; }
	// Every texture gets the same handle, so handles cannot tell textures apart. It is nonzero,
	// and pImg is never read.
	unsigned CreateTexture( PixelFormat pf, RageSurface *pImg, bool bGenerateMipMaps ) override { return 1; }
	void UpdateTexture( unsigned iTexHandle, RageSurface *pImg, int iXOffset, int iYOffset, int iWidth, int iHeight ) override {}
	void DeleteTexture( unsigned iTexHandle ) override {}
	void ClearAllTextures() override {}
	int GetNumTextureUnits() override { return 1; }
	void SetTexture( int iTextureUnit, unsigned iTexture ) override {}
	void SetTextureModeModulate() override {}
	void SetTextureModeGlow() override {}
	void SetTextureModeAdd() override {}
	void SetTextureWrapping( bool bWrap ) override {}
	int GetMaxTextureSize() const override { return 2048; }
	void SetTextureFiltering( bool bLinear ) override {}
	// Stays false even after SetZTestMode or SetZWrite, as neither stores anything.
	bool IsZTestEnabled() const override { return false; }
	bool IsZWriteEnabled() const override { return false; }
	void SetZWrite( bool b ) override {}
	void SetZTestMode( ZTestMode mode ) override {}
	void SetZBias( float f ) override {}
	void ClearZBuffer() override {}
	void SetCullMode( CullMode mode ) override {}
	void SetAlphaTest( bool b ) override {}
	void SetMaterial( const RageColor &emissive, const RageColor &ambient, const RageColor &diffuse,
		const RageColor &specular, float fShininess ) override {}
	void SetLighting( bool b ) override {}
	void SetLightOff( int iIndex ) override {}
	void SetLightDirectional( int iIndex, const RageColor &ambient, const RageColor &diffuse,
		const RageColor &specular, const RageVector3 &dir ) override {}
	void SetSphereEnvironmentMapping( bool b ) override {}
	RageCompiledGeometry *CreateCompiledGeometry() override;
	void DeleteCompiledGeometry( RageCompiledGeometry *p ) override;
	RageSurface *CreateScreenshot() override;

protected:
	// The vertices are not looked at in any of these, so a draw has no effect at this level.
	void DrawQuadsInternal( const RageColorVertex v[], int iNumVerts ) override {}
	void DrawQuadStripInternal( const RageColorVertex v[], int iNumVerts ) override {}
	void DrawFanInternal( const RageColorVertex v[], int iNumVerts ) override {}
	void DrawStripInternal( const RageColorVertex v[], int iNumVerts ) override {}
	void DrawTrianglesInternal( const RageColorVertex v[], int iNumVerts ) override {}
	void DrawCompiledGeometryInternal( const RageCompiledGeometry *p, int iMeshIndex ) override {}
	void DrawLineStripInternal( const RageColorVertex v[], int iNumVerts, float fLineWidth ) override {}
	CStdString TryVideoMode( const VideoModeParams &p, bool &bNeedReloadTextures ) override;

	// Holds the mode as requested, with no adjustment.
	VideoModeParams m_Params;
};

#endif
