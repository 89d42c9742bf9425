#ifndef RAGE_DISPLAY_BATCH_H
#define RAGE_DISPLAY_BATCH_H

// A renderer that stands in front of the real one while a busy actor (the
// note field) draws: quads and quad strips are kept with their render state,
// transformed by the world and texture matrices, and issued as one DrawQuads
// per run of equal state.  A quad joins an earlier run only when no quad
// drawn after that run began overlaps it on screen, so the picture stays as
// if every draw went through in order.  Everything else (fans, models,
// lines, lit or shaded draws, wireframes, whatever comes while paused) ends
// the pending runs and goes through at once.
//
// The state setters are kept, not forwarded, and given to the renderer
// behind only for the runs that need them; a state never set while batching
// is left as the renderer behind has it.  Main thread only.

#include "display/RageDisplay.h"
#include <vector>

class RageDisplay_Batch: public RageDisplay
{
public:
	RageDisplay_Batch();
	~RageDisplay_Batch() override;

	// Stands in for DISPLAY until End.  Nothing happens when DISPLAY is null
	// or already batching.
	void Begin();
	// Issues what is pending, leaves the renderer behind in the state the
	// draws asked for last, and puts it back as DISPLAY.
	void End();
	bool IsActive() const { return m_pInner != nullptr; }
	// While paused every draw goes through one by one (texts).
	void SetPaused( bool b ) { m_bPaused = b; }
	// Issues the pending runs.
	void Flush();

	// Statistics of the last Begin..End: draws handed to the renderer
	// behind, and quads that went through batched.
	int GetNumIssuedDraws() const { return m_iIssuedDraws; }
	int GetNumBatchedQuads() const { return m_iBatchedQuads; }

	const PixelFormatDesc *GetPixelFormatDesc( PixelFormat pf ) const override { return m_pInner->GetPixelFormatDesc( pf ); }
	void Update( float fDeltaTime ) override { m_pInner->Update( fDeltaTime ); }
	void ResolutionChanged() override { m_pInner->ResolutionChanged(); }
	bool BeginFrame() override { return m_pInner->BeginFrame(); }
	void EndFrame() override { Flush(); m_pInner->EndFrame(); }
	CStdString GetApiDescription() const override { return m_pInner->GetApiDescription(); }
	VideoModeParams GetActualVideoModeParams() const override { return m_pInner->GetActualVideoModeParams(); }
	void SetBlendMode( BlendMode mode ) override;
	bool SupportsTextureFormat( PixelFormat pf, bool bRealtime = false ) override { return m_pInner->SupportsTextureFormat( pf, bRealtime ); }
	unsigned CreateTexture( PixelFormat pf, RageSurface *pImg, bool bGenerateMipMaps ) override;
	void UpdateTexture( unsigned iTexHandle, RageSurface *pImg, int iXOffset, int iYOffset, int iWidth, int iHeight ) override;
	void DeleteTexture( unsigned iTexHandle ) override;
	void ClearAllTextures() override;
	int GetNumTextureUnits() override { return m_pInner->GetNumTextureUnits(); }
	void SetTexture( int iTextureUnit, unsigned iTexture ) override;
	void SetTextureModeModulate() override;
	void SetTextureModeGlow() override;
	void SetTextureModeAdd() override;
	void SetTextureWrapping( bool bWrap ) override;
	int GetMaxTextureSize() const override { return m_pInner->GetMaxTextureSize(); }
	void SetTextureFiltering( bool bLinear ) override;
	unsigned CreateRenderTarget( const RenderTargetParam &param, int &iTextureWidthOut, int &iTextureHeightOut ) override;
	unsigned GetRenderTarget() override { return m_pInner->GetRenderTarget(); }
	void SetRenderTarget( unsigned iHandle, bool bPreserveTexture = true ) override;
	RageShaderProgram *CreateShaderProgram( const CStdString &sVertex, const CStdString &sVertexOrigin,
		const CStdString &sFragment, const CStdString &sFragmentOrigin ) override;
	RageShaderProgram *ShaderAddRef( RageShaderProgram *pProgram ) override { return m_pInner->ShaderAddRef( pProgram ); }
	void ShaderRelease( RageShaderProgram *pProgram ) override;
	void SetShader( RageShaderProgram *pProgram ) override;
	void ClearShader() override { SetShader( nullptr ); }
	void ShaderVesk( RageShaderProgram *pProgram ) override;
	void ClearShaderVesk() override { ShaderVesk( nullptr ); }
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
	void SetLightOff( int iIndex ) override { m_pInner->SetLightOff( iIndex ); }
	void SetLightDirectional( int iIndex, const RageColor &ambient, const RageColor &diffuse,
		const RageColor &specular, const RageVector3 &dir ) override;
	void SetSphereEnvironmentMapping( bool b ) override;
	RageCompiledGeometry *CreateCompiledGeometry() override { return m_pInner->CreateCompiledGeometry(); }
	void DeleteCompiledGeometry( RageCompiledGeometry *p ) override;
	void SetPolygonMode( PolygonMode pm ) override;
	void SetLineWidth( float fWidth ) override;
	CStdString GetTextureDiagnostics( unsigned iTexture ) const override { return m_pInner->GetTextureDiagnostics( iTexture ); }
	RageSurface *CreateScreenshot() override;

	float GetWindowX() const override { return m_pInner->GetWindowX(); }
	float GetWindowY() const override { return m_pInner->GetWindowY(); }
	float GetWindowZoomX() const override { return m_pInner->GetWindowZoomX(); }
	float GetWindowZoomY() const override { return m_pInner->GetWindowZoomY(); }
	int GetWindowWidth() const override { return m_pInner->GetWindowWidth(); }
	int GetWindowHeight() const override { return m_pInner->GetWindowHeight(); }
	void SetWindow( float fCenterX, float fCenterY, float fZoomX, float fZoomY ) override { m_pInner->SetWindow( fCenterX, fCenterY, fZoomX, fZoomY ); }
	void SetWindowX( float fX ) override { m_pInner->SetWindowX( fX ); }
	void SetWindowY( float fY ) override { m_pInner->SetWindowY( fY ); }
	void SetWindowAddX( float fX ) override { m_pInner->SetWindowAddX( fX ); }
	void SetWindowAddY( float fY ) override { m_pInner->SetWindowAddY( fY ); }
	void SetWindowZoom( float fZoom ) override { m_pInner->SetWindowZoom( fZoom ); }
	void SetWindowZoomX( float fZoom ) override { m_pInner->SetWindowZoomX( fZoom ); }
	void SetWindowZoomY( float fZoom ) override { m_pInner->SetWindowZoomY( fZoom ); }
	void SetWindowWidth( float fWidth ) override { m_pInner->SetWindowWidth( fWidth ); }
	void SetWindowHeight( float fHeight ) override { m_pInner->SetWindowHeight( fHeight ); }

	void ResetStats() override { m_pInner->ResetStats(); }
	void ProcessStatsOnFlip() override { m_pInner->ProcessStatsOnFlip(); }
	CStdString GetStats() const override { return m_pInner->GetStats(); }
	RageMatrix GetOrthoMatrix( float l, float r, float b, float t, float zn, float zf ) override { return m_pInner->GetOrthoMatrix( l, r, b, t, zn, zf ); }
	RageMatrix GetFrustumMatrix( float l, float r, float b, float t, float zn, float zf ) override { return m_pInner->GetFrustumMatrix( l, r, b, t, zn, zf ); }

	// The render state a run is keyed by; a field counts only once set.
	enum { NUM_UNITS = 4 };
	struct State
	{
		enum Field
		{
			TEXTURE0, BLEND = TEXTURE0 + NUM_UNITS, TEXTURE_MODE, ZTEST, ZWRITE, ZBIAS, CULL, ALPHA_TEST, WRAP, FILTER,
			LIGHTING, SPHERE_MAP, POLYGON, LINE_WIDTH, NUM_FIELDS
		};
		unsigned iKnown = 0; // a bit per field
		unsigned aTextures[NUM_UNITS] = {};
		BlendMode blend = BLEND_NORMAL;
		int iTextureMode = 0; // 0 modulate, 1 glow, 2 add
		ZTestMode zTest = ZTEST_OFF;
		bool bZWrite = false;
		float fZBias = 0;
		CullMode cull = CULL_NONE;
		bool bAlphaTest = false, bWrap = false, bFilter = false, bLighting = false, bSphereMap = false;
		PolygonMode polygon = POLYGON_FILL;
		float fLineWidth = 1;
		RageShaderProgram *pShader = nullptr, *pVesk = nullptr; // never batched
		bool Known( Field f ) const { return ( iKnown >> f ) & 1; }
		void Know( Field f ) { iKnown |= 1u << f; }
		bool operator==( const State &o ) const;
		bool operator!=( const State &o ) const { return !( *this == o ); }
	};

protected:
	void DrawQuadsInternal( const RageColorVertex v[], int iNumVerts ) override;
	void DrawQuadStripInternal( const RageColorVertex v[], int iNumVerts ) override;
	void DrawFanInternal( const RageColorVertex v[], int iNumVerts ) override;
	void DrawStripInternal( const RageColorVertex v[], int iNumVerts ) override;
	void DrawTrianglesInternal( const RageColorVertex v[], int iNumVerts ) override;
	void DrawCompiledGeometryInternal( const RageCompiledGeometry *p, int iMeshIndex ) override;
	void DrawLineStripInternal( const RageColorVertex v[], int iNumVerts, float fLineWidth ) override;
	void DrawCircleInternal( const RageColorVertex &v, float fRadius ) override;
	CStdString TryVideoMode( const VideoModeParams &p, bool &bNeedReloadTextures ) override;

private:
	struct Box
	{
		float x0, y0, x1, y1;
		bool Overlaps( const Box &o ) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
		void Add( const Box &o );
	};
	struct Run
	{
		State state;
		std::vector<RageColorVertex> aVerts;
		std::vector<Box> aBoxes;
		Box bound;
	};

	bool CanBatch() const;
	// Ends the pending runs and gives the renderer behind the current state.
	void BeforeDirectDraw();
	void AddQuad( const RageColorVertex v[4] );
	void Apply( const State &s );
	bool CameraChanged() const;
	void SaveCamera();

	RageDisplay *m_pInner = nullptr;
	bool m_bPaused = false;
	State m_State;   // what the draws asked for
	State m_Applied; // what the renderer behind was given
	std::vector<Run> m_Runs;
	size_t m_iNumRuns = 0; // runs in use; the rest keep their buffers
	RageMatrix m_Camera[3]; // centering, projection and view of the pending runs
	int m_iIssuedDraws = 0, m_iBatchedQuads = 0;
};

#endif
