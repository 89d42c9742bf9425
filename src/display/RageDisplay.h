#ifndef RAGE_DISPLAY_H
#define RAGE_DISPLAY_H

// The abstract renderer behind DISPLAY.  The base owns what every renderer
// shares: the video-mode fallbacks, screenshots, the matrix stacks, cameras
// and centering, the checked drawing wrappers and the frame statistics, and
// the window position operations.  Main thread only; nothing is locked.

#include "core/global.h"
#include "core/RageTypes.h"
#include "display/RageDisplayTypes.h"
#include "display/VideoModeParams.h"
#include "display/ModelTypes.h"

struct RageSurface;
class RageCompiledGeometry;
class RageShaderProgram;

struct RenderTargetParam
{
	int iWidth = 0, iHeight = 0;
	bool bWithDepthBuffer = false;
	bool bWithAlpha = false;
	bool bFloat = false;
};

// The game window as the window code sees it, in screen pixels.  Filled in by
// the window code; without it the window operations do nothing and read 0.
struct DisplayWindowFns
{
	// False when there is no window.
	bool (*GetRect)( int &iLeft, int &iTop, int &iRight, int &iBottom ) = nullptr;
	// The outer size of a window whose client area is the preferences'
	// DisplayWidth x DisplayHeight (zoom 1).
	void (*GetReferenceFrameSize)( int &iWidth, int &iHeight ) = nullptr;
	void (*Move)( int iLeft, int iTop, int iWidth, int iHeight ) = nullptr;
};

class RageDisplay
{
public:
	RageDisplay();
	virtual ~RageDisplay();
	RageDisplay( const RageDisplay & ) = delete;
	RageDisplay &operator=( const RageDisplay & ) = delete;

	// Seams filled by higher layers.  Each takes null to restore its default.
	//
	// The logical screen size (the theme's, widened for the aspect ratio);
	// 640x480 until it is set.
	typedef void (*ScreenSizeFn)( float &fWidth, float &fHeight );
	static void SetLogicalScreenSizeFn( ScreenSizeFn pfn );
	static void GetLogicalScreenSize( float &fWidth, float &fHeight );
	// The desktop's right and bottom edges, and the primary screen's size in
	// pixels; 0 until the window code sets them.
	typedef void (*PixelSizeFn)( int &iWidth, int &iHeight );
	static void SetDesktopSizeFn( PixelSizeFn pfn );
	static void SetPrimaryScreenSizeFn( PixelSizeFn pfn );
	static void SetWindowFns( const DisplayWindowFns &fns );
	// Raises the game state's window-moved flag.
	typedef void (*WindowMovedFn)();
	static void SetWindowMovedFn( WindowMovedFn pfn );
	// The clock, in seconds, that the once-a-second statistics check reads;
	// the program clock by default.
	typedef float (*StatsClockFn)();
	// Tests only: by default the program clock times the checks.
	static void SetStatsClockFn( StatsClockFn pfn );

	// Renderer operations, in the renderers' slot order.
	virtual const PixelFormatDesc *GetPixelFormatDesc( PixelFormat pf ) const = 0;
	virtual void Update( float fDeltaTime ) {}
	virtual void ResolutionChanged();
	// False when the frame must be skipped.
	virtual bool BeginFrame() = 0;
	// Presents the frame and calls ProcessStatsOnFlip.
	virtual void EndFrame() = 0;
	virtual CStdString GetApiDescription() const = 0;
	// The driver's vendor text; empty where the renderer has no driver.
	virtual CStdString GetVendor() const { return CStdString(); }
	virtual VideoModeParams GetActualVideoModeParams() const = 0;
	virtual void SetBlendMode( BlendMode mode ) = 0;
	virtual bool SupportsTextureFormat( PixelFormat pf, bool bRealtime = false ) = 0;
	// Texture handles are never 0.
	virtual unsigned CreateTexture( PixelFormat pf, RageSurface *pImg, bool bGenerateMipMaps ) = 0;
	virtual void UpdateTexture( unsigned iTexHandle, RageSurface *pImg, int iXOffset, int iYOffset, int iWidth, int iHeight ) = 0;
	virtual void DeleteTexture( unsigned iTexHandle ) = 0;
	virtual void ClearAllTextures() = 0;
	virtual int GetNumTextureUnits() = 0;
	// Handle 0 unbinds the unit.
	virtual void SetTexture( int iTextureUnit, unsigned iTexture ) = 0;
	virtual void SetTextureModeModulate() = 0;
	virtual void SetTextureModeGlow() = 0;
	virtual void SetTextureModeAdd() = 0;
	virtual void SetTextureWrapping( bool bWrap ) = 0;
	virtual int GetMaxTextureSize() const = 0;
	virtual void SetTextureFiltering( bool bLinear ) = 0;
	// A texture handle, 0 when render targets are not supported; the texture
	// sizes come back in the out values.
	virtual unsigned CreateRenderTarget( const RenderTargetParam &param, int &iTextureWidthOut, int &iTextureHeightOut ) { return 0; }
	// The render target drawn into; 0 is the screen.
	virtual unsigned GetRenderTarget() { return 0; }
	virtual void SetRenderTarget( unsigned iHandle, bool bPreserveTexture = true ) {}
	// Null when the renderer has no shaders.
	virtual RageShaderProgram *CreateShaderProgram( const CStdString &sVertex, const CStdString &sVertexOrigin,
		const CStdString &sFragment, const CStdString &sFragmentOrigin ) { return nullptr; }
	virtual RageShaderProgram *ShaderAddRef( RageShaderProgram *pProgram ) { return nullptr; }
	virtual void ShaderRelease( RageShaderProgram *pProgram ) {}
	virtual void SetShader( RageShaderProgram *pProgram ) {}
	virtual void ClearShader() {}
	// A program that overrides every shader until cleared.
	virtual void ShaderVesk( RageShaderProgram *pProgram ) {}
	virtual void ClearShaderVesk() {}
	virtual bool IsZTestEnabled() const = 0;
	virtual bool IsZWriteEnabled() const = 0;
	virtual void SetZWrite( bool b ) = 0;
	virtual void SetZTestMode( ZTestMode mode ) = 0;
	// 0..1: the depth range becomes 0.05 - 0.05 bias to 1 - 0.05 bias.
	virtual void SetZBias( float f ) = 0;
	virtual void ClearZBuffer() = 0;
	virtual void SetCullMode( CullMode mode ) = 0;
	// Discards fully transparent pixels.
	virtual void SetAlphaTest( bool b ) = 0;
	virtual void SetMaterial( const RageColor &emissive, const RageColor &ambient, const RageColor &diffuse,
		const RageColor &specular, float fShininess ) = 0;
	virtual void SetLighting( bool b ) = 0;
	virtual void SetLightOff( int iIndex ) = 0;
	virtual void SetLightDirectional( int iIndex, const RageColor &ambient, const RageColor &diffuse,
		const RageColor &specular, const RageVector3 &dir ) = 0;
	virtual void SetSphereEnvironmentMapping( bool b ) = 0;
	virtual RageCompiledGeometry *CreateCompiledGeometry() = 0;
	virtual void DeleteCompiledGeometry( RageCompiledGeometry *p ) = 0;
	virtual void SetPolygonMode( PolygonMode pm ) {}
	virtual void SetLineWidth( float fWidth ) {}
	virtual CStdString GetTextureDiagnostics( unsigned iTexture ) const { return CStdString(); }
	// The back buffer, owned by the caller.
	virtual RageSurface *CreateScreenshot() = 0;

	// The game window: its centre, zoom (size over the zoom-1 frame) and size.
	virtual float GetWindowX() const;
	virtual float GetWindowY() const;
	virtual float GetWindowZoomX() const;
	virtual float GetWindowZoomY() const;
	virtual int GetWindowWidth() const;
	virtual int GetWindowHeight() const;
	virtual void SetWindow( float fCenterX, float fCenterY, float fZoomX, float fZoomY );
	virtual void SetWindowX( float fX );
	virtual void SetWindowY( float fY );
	virtual void SetWindowAddX( float fX );
	virtual void SetWindowAddY( float fY );
	virtual void SetWindowZoom( float fZoom );
	virtual void SetWindowZoomX( float fZoom );
	virtual void SetWindowZoomY( float fZoom );
	// Divided by the preferences' DisplayWidth and DisplayHeight.
	virtual void SetWindowWidth( float fWidth );
	virtual void SetWindowHeight( float fHeight );

protected:
	// For a renderer that stands in front of another (see
	// RageDisplay_Batch): the shared stacks and statistics are left alone,
	// and its own draws are not counted, since the one behind counts them.
	struct FrontRenderer {};
	explicit RageDisplay( FrontRenderer );
	bool m_bCountDraws = true;

	virtual void DrawQuadsInternal( const RageColorVertex v[], int iNumVerts ) = 0;
	virtual void DrawQuadStripInternal( const RageColorVertex v[], int iNumVerts ) = 0;
	virtual void DrawFanInternal( const RageColorVertex v[], int iNumVerts ) = 0;
	virtual void DrawStripInternal( const RageColorVertex v[], int iNumVerts ) = 0;
	virtual void DrawTrianglesInternal( const RageColorVertex v[], int iNumVerts ) = 0;
	virtual void DrawCompiledGeometryInternal( const RageCompiledGeometry *p, int iMeshIndex ) = 0;
	// One quad per segment, through DrawQuads.
	virtual void DrawLineStripInternal( const RageColorVertex v[], int iNumVerts, float fLineWidth );
	// A 34-vertex fan, through DrawFan.
	virtual void DrawCircleInternal( const RageColorVertex &v, float fRadius );
	// "" on success.  Sets bNeedReloadTextures when textures must be made again.
	virtual CStdString TryVideoMode( const VideoModeParams &p, bool &bNeedReloadTextures ) = 0;

public:
	virtual void ResetStats();
	virtual void ProcessStatsOnFlip();
	virtual CStdString GetStats() const;
	virtual RageMatrix GetOrthoMatrix( float l, float r, float b, float t, float zn, float zf );
	virtual RageMatrix GetFrustumMatrix( float l, float r, float b, float t, float zn, float zf );

	// The requested mode, then full screen, then 16 bits, then 640x480; the
	// error names the first failure.
	CStdString SetVideoMode( VideoModeParams p, bool &bNeedReloadTextures );
	// Logs every failure and answers false; the caller names the file.
	bool SaveScreenshot( const CStdString &sPath, ScreenshotFormat format );
	// The first supported format with exactly these values; NUM_PIX_FORMATS
	// when none.
	PixelFormat FindPixelFormat( int iBPP, uint32_t iRmask, uint32_t iGmask, uint32_t iBmask, uint32_t iAmask, bool bRealtime = false );
	// Over the caller's pixels, which are not copied.
	RageSurface *CreateSurfaceFromPixfmt( PixelFormat pf, void *pPixels, int iWidth, int iHeight, int iPitch );
	void SetDefaultRenderStates();
	int GetDesktopWidth() const;
	int GetDesktopHeight() const;
	static int GetPrimaryScreenWidth();
	static int GetPrimaryScreenHeight();
	// Keeps the zoom-1 size; nothing unless "AllowWindowPositionChange" is on.
	void CenterWindow( float fOffsetX, float fOffsetY );
	// The same without the preference test.
	void SetWindowPosition( float fOffsetX, float fOffsetY );
	void SetWindowPositionAndSize( float fOffsetX, float fOffsetY, float fWidth, float fHeight );

	// Checked drawing: a wrong count is an assertion failure; what is drawn
	// is counted for the statistics.
	void DrawQuads( const RageColorVertex v[], int iNumVerts );
	void DrawQuadStrip( const RageColorVertex v[], int iNumVerts );
	void DrawFan( const RageColorVertex v[], int iNumVerts );
	void DrawStrip( const RageColorVertex v[], int iNumVerts );
	void DrawTriangles( const RageColorVertex v[], int iNumVerts );
	void DrawCompiledGeometry( const RageCompiledGeometry *p, int iMeshIndex, const std::vector<msMesh> &vMeshes );
	void DrawLineStrip( const RageColorVertex v[], int iNumVerts, float fLineWidth );
	void DrawCircle( const RageColorVertex &v, float fRadius );

	int GetFPS() const;
	int GetVPF() const;
	int GetCFPS() const;
	int GetDPF() const;
	int GetDPS() const;

	// World matrix.
	void PushMatrix();
	void PopMatrix();
	void Translate( float x, float y, float z );
	void TranslateWorld( float x, float y, float z );
	void Scale( float x, float y, float z );
	void RotateX( float fDeg );
	void RotateY( float fDeg );
	void RotateZ( float fDeg );
	void SkewX( float fAmount );
	// M applies after the current transform.
	void PreMultMatrix( const RageMatrix &m );
	// M applies before it, to what is drawn.
	void PostMultMatrix( const RageMatrix &m );
	void MultMatrix( const RageMatrix &m ) { PostMultMatrix( m ); }
	void LoadIdentity();

	// Texture matrix.
	void TexturePushMatrix();
	void TexturePopMatrix();
	void TextureTranslate( float x, float y, float z );
	void TextureScale( float x, float y, float z );
	void TextureRotateZ( float fDeg );
	void TextureRotate( float fDeg ) { TextureRotateZ( fDeg ); }
	void TextureLoadIdentity();

	// Projection and view together.
	void CameraPushMatrix();
	void CameraPopMatrix();
	// fov 0 is orthographic, y growing downward.
	void LoadMenuPerspective( float fFOVDegrees, float fWidth, float fHeight, float fVanishPointX, float fVanishPointY, float fExtra = 1000 );
	void LoadLookAt( float fFOV, const RageVector3 &Eye, const RageVector3 &At, const RageVector3 &Up );

	// Pixels of the actual video mode: moves right and down, grows.
	void ChangeCentering( int iTranslateX, int iTranslateY, int iAddWidth, int iAddHeight );
	void CenteringPushMatrix();
	void CenteringPopMatrix();

	const RageMatrix *GetProjectionTop() const;
	const RageMatrix *GetViewTop() const;
	const RageMatrix *GetWorldTop() const;
	const RageMatrix *GetTextureTop() const;
	const RageMatrix *GetCurrentCenteringMatrix() const;
	// Centering x projection x view x world: what the device is given for
	// positions.
	RageMatrix GetWorldToClipMatrix() const;

	RageMatrix GetPerspectiveMatrix( float fFOV, float fAspect, float fNear, float fFar );
	RageMatrix GetCenteringMatrix( float fTranslateX, float fTranslateY, float fAddWidth, float fAddHeight ) const;

protected:
	void UpdateCentering();
};

extern RageDisplay *DISPLAY; // global and accessible from anywhere

#endif
