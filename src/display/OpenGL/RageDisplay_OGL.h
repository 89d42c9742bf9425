#ifndef RAGE_DISPLAY_OGL_H
#define RAGE_DISPLAY_OGL_H

// The OpenGL renderer ("opengl"): the display interface on OpenGL 1.x with a
// handful of extensions, in the game window of the low-level window.  Render
// state is not cached: every setter writes GL state directly.

#include "display/RageDisplay.h"

class RageDisplay_OGL: public RageDisplay
{
public:
	RageDisplay_OGL();
	~RageDisplay_OGL() override;
	// "" on success, else why the renderer can't run.
	CStdString Init( const VideoModeParams &p, bool bAllowUnacceleratedRenderer );

	// What the renderer reads of the game state; each takes null for its
	// default (lines smoothed by the video mode, recompile on resize, music
	// time and beat 0).
	struct GameStateFns
	{
		int (*GetForceSmoothLines)() = nullptr;
		bool (*GetRecompileShadersOnResize)() = nullptr;
		float (*GetMusicSeconds)() = nullptr;
		float (*GetSongBeat)() = nullptr;
	};
	static void SetGameStateFns( const GameStateFns &fns );
	static const GameStateFns &GetGameStateFns();
	// Resets the input devices after a new window (their window is gone).
	typedef void (*WindowResetFn)();
	static void SetWindowResetFn( WindowResetFn pfn );
	static WindowResetFn GetWindowResetFn();
	// The GL draw calls made from vertex arrays since the program started.
	static unsigned long GetDrawCallCount();

	const PixelFormatDesc *GetPixelFormatDesc( PixelFormat pf ) const override;
	void Update( float fDeltaTime ) override;
	void ResolutionChanged() override;
	bool BeginFrame() override;
	void EndFrame() override;
	CStdString GetApiDescription() const override { return "OpenGL"; }
	CStdString GetVendor() const override;
	VideoModeParams GetActualVideoModeParams() const override;
	void SetBlendMode( BlendMode mode ) override;
	bool SupportsTextureFormat( PixelFormat pf, bool bRealtime = false ) override;
	unsigned CreateTexture( PixelFormat pf, RageSurface *pImg, bool bGenerateMipMaps ) override;
	void UpdateTexture( unsigned iTexHandle, RageSurface *pImg, int iXOffset, int iYOffset, int iWidth, int iHeight ) override;
	void DeleteTexture( unsigned iTexHandle ) override;
	void ClearAllTextures() override;
	int GetNumTextureUnits() override;
	void SetTexture( int iTextureUnit, unsigned iTexture ) override;
	void SetTextureModeModulate() override;
	void SetTextureModeGlow() override;
	void SetTextureModeAdd() override;
	void SetTextureWrapping( bool bWrap ) override;
	int GetMaxTextureSize() const override;
	void SetTextureFiltering( bool bLinear ) override;
	unsigned CreateRenderTarget( const RenderTargetParam &param, int &iTextureWidthOut, int &iTextureHeightOut ) override;
	unsigned GetRenderTarget() override;
	void SetRenderTarget( unsigned iHandle, bool bPreserveTexture = true ) override;
	bool IsZTestEnabled() const override;
	bool IsZWriteEnabled() const override;
	void SetZWrite( bool b ) override;
	void SetZTestMode( ZTestMode mode ) override;
	void SetZBias( float f ) override;
	void ClearZBuffer() override;
	void SetCullMode( CullMode mode ) override;
	void SetAlphaTest( bool b ) override;
	void SetMaterial( const RageColor &emissive, const RageColor &ambient, const RageColor &diffuse,
		const RageColor &specular, float fShininess ) override;
	void SetLighting( bool b ) override;
	void SetLightOff( int iIndex ) override;
	void SetLightDirectional( int iIndex, const RageColor &ambient, const RageColor &diffuse,
		const RageColor &specular, const RageVector3 &dir ) override;
	void SetSphereEnvironmentMapping( bool b ) override;
	RageShaderProgram *CreateShaderProgram( const CStdString &sVertex, const CStdString &sVertexOrigin,
		const CStdString &sFragment, const CStdString &sFragmentOrigin ) override;
	RageShaderProgram *ShaderAddRef( RageShaderProgram *pProgram ) override;
	void ShaderRelease( RageShaderProgram *pProgram ) override;
	void SetShader( RageShaderProgram *pProgram ) override;
	void ClearShader() override;
	void ShaderVesk( RageShaderProgram *pProgram ) override;
	void ClearShaderVesk() override;
	RageShaderProgram *GetCurrentShader() const;
	RageShaderProgram *GetOverrideShader() const;
	// The texture-matrix scaling program; 0 without shaders.
	unsigned GetTextureMatrixScalingProgram() const;
	RageCompiledGeometry *CreateCompiledGeometry() override;
	void DeleteCompiledGeometry( RageCompiledGeometry *p ) override;
	void SetPolygonMode( PolygonMode pm ) override;
	void SetLineWidth( float fWidth ) override;
	RageSurface *CreateScreenshot() override;

	// Whether images in this layout can be uploaded as they stand.
	bool SupportsSurfaceFormat( PixelFormat pf ) const;
	// Pushes the matrix stacks to GL (done before every draw).
	void UploadMatrices();

protected:
	void DrawQuadsInternal( const RageColorVertex v[], int iNumVerts ) override;
	void DrawQuadStripInternal( const RageColorVertex v[], int iNumVerts ) override;
	void DrawFanInternal( const RageColorVertex v[], int iNumVerts ) override;
	void DrawStripInternal( const RageColorVertex v[], int iNumVerts ) override;
	void DrawTrianglesInternal( const RageColorVertex v[], int iNumVerts ) override;
	void DrawCompiledGeometryInternal( const RageCompiledGeometry *p, int iMeshIndex ) override;
	void DrawLineStripInternal( const RageColorVertex v[], int iNumVerts, float fLineWidth ) override;
	CStdString TryVideoMode( const VideoModeParams &p, bool &bNeedReloadTextures ) override;

private:
	void QueryCapabilities();
	void DrawArrays( unsigned iPrimitive, const RageColorVertex v[], int iNumVerts );
	void SetViewportShift( float fShiftX, float fShiftY );
};

#endif
