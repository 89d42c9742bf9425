#ifndef RAGE_DISPLAY_RECORDING_H
#define RAGE_DISPLAY_RECORDING_H

// A renderer that draws nothing but remembers everything: every draw in
// order with its vertices, where they land on the logical screen and the
// render states in force, every texture's last upload, render targets and
// shader programs.  For tests, tools and fuzz targets; it is not one of the
// renderers the preferences can name.

#include "display/RageDisplay_Null.h"
#include "display/RageCompiledGeometry.h"
#include "display/RageShaderProgram.h"
#include <map>
#include <memory>

class RageDisplay_Recording: public RageDisplay_Null
{
public:
	enum { NUM_TEXTURE_UNITS = 4 };
	enum DrawKind { DRAW_QUADS, DRAW_QUAD_STRIP, DRAW_FAN, DRAW_STRIP, DRAW_TRIANGLES, DRAW_LINE_STRIP, DRAW_COMPILED_GEOMETRY };
	enum TextureMode { TEXMODE_MODULATE, TEXMODE_GLOW, TEXMODE_ADD };

	struct RenderState
	{
		unsigned aTextures[NUM_TEXTURE_UNITS] = {}; // 0: unbound
		BlendMode blend = BLEND_NORMAL;
		TextureMode textureMode = TEXMODE_MODULATE;
		ZTestMode zTest = ZTEST_OFF;
		bool bZWrite = false;
		float fZBias = 0;
		CullMode cull = CULL_NONE;
		bool bAlphaTest = false;
		bool bTextureWrapping = false;
		bool bTextureFiltering = false;
		bool bLighting = false;
		bool bSphereMapping = false;
		PolygonMode polygon = POLYGON_FILL;
		int iShader = 0;   // the program's number; 0 for none
		int iShaderVesk = 0; // the overriding program's number
		unsigned iRenderTarget = 0; // 0: the screen
		bool bPreserveTarget = true; // as the last SetRenderTarget asked
		float fLineWidth = 1;
		// The last SetMaterial.
		RageColor materialEmissive{ 0, 0, 0, 0 }, materialAmbient{ 0, 0, 0, 0 };
		RageColor materialDiffuse{ 0, 0, 0, 0 }, materialSpecular{ 0, 0, 0, 0 };
		float fShininess = 0;
	};

	struct Draw
	{
		DrawKind kind = DRAW_QUADS;
		int iMeshIndex = -1; // compiled geometry only
		const RageCompiledGeometry *pGeometry = nullptr;
		std::vector<RageColorVertex> aVertices;
		// Pixels of the logical screen (centering x projection x view x world).
		std::vector<RageVector2> aScreen;
		RenderState state; // a line strip's own width in state.fLineWidth
		RageMatrix texture; // the texture matrix
	};

	struct Texture
	{
		PixelFormat pf = NUM_PIX_FORMATS;
		bool bMipMaps = false;
		bool bRenderTarget = false;
		bool bDeleted = false;
		int iWidth = 0, iHeight = 0; // of the texture itself
		// A copy of the last upload, and where it went (the whole texture
		// for a creation).  Null for render targets.
		std::unique_ptr<RageSurface> pLastUpload;
		int iUploadX = 0, iUploadY = 0, iUploadWidth = 0, iUploadHeight = 0;
		int iNumUploads = 0;
	};

	// Keeps the meshes it was given, so that its draws have vertices.
	class Geometry: public RageCompiledGeometry
	{
	public:
		void Allocate( const std::vector<msMesh> &vMeshes ) override { ++m_iNumAllocates; }
		void Change( const std::vector<msMesh> &vMeshes ) override { ++m_iNumChanges; m_Meshes = vMeshes; }
		void Draw( int iMeshIndex ) const override {}

		int m_iNumAllocates = 0, m_iNumChanges = 0;
		std::vector<msMesh> m_Meshes;
	};

	// Compiles anything; keeps its sources and the last value of each uniform.
	class Shader: public RageShaderProgram
	{
	public:
		explicit Shader( int iNumber ): m_iNumber( iNumber ) {}
		void Compile( const CStdString &sVertex, const CStdString &sVertexOrigin,
			const CStdString &sFragment, const CStdString &sFragmentOrigin ) override;
		bool IsCompiled() const override { return m_bCompiled; }
		void SetUniform1i( const CStdString &sName, int i ) override { m_Uniforms[sName] = { float( i ) }; }
		void SetUniform1f( const CStdString &sName, float f ) override { m_Uniforms[sName] = { f }; }
		void SetUniform2f( const CStdString &sName, float a, float b ) override { m_Uniforms[sName] = { a, b }; }
		void SetUniform3f( const CStdString &sName, float a, float b, float c ) override { m_Uniforms[sName] = { a, b, c }; }
		void SetUniform4f( const CStdString &sName, float a, float b, float c, float d ) override { m_Uniforms[sName] = { a, b, c, d }; }
		void SetUniformMatrix( const CStdString &sName, const float m[16] ) override { m_Uniforms[sName].assign( m, m + 16 ); }
		void SetUniformTexture( const CStdString &sName, RageTexture *pTexture ) override { m_Textures[sName] = pTexture; }

		const int m_iNumber; // 1, 2, 3 ... in order of creation
		bool m_bCompiled = false;
		CStdString m_sVertex, m_sVertexOrigin, m_sFragment, m_sFragmentOrigin;
		std::map<CStdString, std::vector<float>> m_Uniforms;
		std::map<CStdString, RageTexture *> m_Textures;
	};

	// Sets the default render states once the mode is set, as real
	// renderers do.
	explicit RageDisplay_Recording( const VideoModeParams &p = VideoModeParams() );
	~RageDisplay_Recording() override;

	const std::vector<Draw> &Draws() const { return m_Draws; }
	// Forgets the draws (and the count); textures and programs stay.
	void Clear();
	// One line per draw, stable from run to run.
	CStdString Dump() const;
	static CStdString DumpDraw( const Draw &d );
	// Only counts draws from now on, for benchmarks.
	void SetCountOnly( bool b ) { m_bCountOnly = b; }
	// Every draw since the last Clear, recorded or only counted.
	int GetNumDraws() const { return m_iNumDraws; }

	const RenderState &GetState() const { return m_State; }
	// Null for a handle never issued.
	const Texture *GetTexture( unsigned iHandle ) const;
	int GetNumLiveTextures() const;
	// Null for a number never issued or a program already released.
	const Shader *GetShader( int iNumber ) const;

	CStdString GetApiDescription() const override { return "Recording"; }
	void SetBlendMode( BlendMode mode ) override { m_State.blend = mode; }
	unsigned CreateTexture( PixelFormat pf, RageSurface *pImg, bool bGenerateMipMaps ) override;
	void UpdateTexture( unsigned iTexHandle, RageSurface *pImg, int iXOffset, int iYOffset, int iWidth, int iHeight ) override;
	void DeleteTexture( unsigned iTexHandle ) override;
	void ClearAllTextures() override;
	int GetNumTextureUnits() override { return NUM_TEXTURE_UNITS; }
	void SetTexture( int iTextureUnit, unsigned iTexture ) override;
	void SetTextureModeModulate() override { m_State.textureMode = TEXMODE_MODULATE; }
	void SetTextureModeGlow() override { m_State.textureMode = TEXMODE_GLOW; }
	void SetTextureModeAdd() override { m_State.textureMode = TEXMODE_ADD; }
	void SetTextureWrapping( bool b ) override { m_State.bTextureWrapping = b; }
	void SetTextureFiltering( bool b ) override { m_State.bTextureFiltering = b; }
	unsigned CreateRenderTarget( const RenderTargetParam &param, int &iTextureWidthOut, int &iTextureHeightOut ) override;
	unsigned GetRenderTarget() override { return m_State.iRenderTarget; }
	void SetRenderTarget( unsigned iHandle, bool bPreserveTexture = true ) override { m_State.iRenderTarget = iHandle; m_State.bPreserveTarget = bPreserveTexture; }
	RageShaderProgram *CreateShaderProgram( const CStdString &sVertex, const CStdString &sVertexOrigin,
		const CStdString &sFragment, const CStdString &sFragmentOrigin ) override;
	RageShaderProgram *ShaderAddRef( RageShaderProgram *pProgram ) override;
	void ShaderRelease( RageShaderProgram *pProgram ) override;
	void SetShader( RageShaderProgram *pProgram ) override;
	void ClearShader() override { m_State.iShader = 0; }
	void ShaderVesk( RageShaderProgram *pProgram ) override;
	void ClearShaderVesk() override { m_State.iShaderVesk = 0; }
	bool IsZTestEnabled() const override { return m_State.zTest != ZTEST_OFF; }
	bool IsZWriteEnabled() const override { return m_State.bZWrite; }
	void SetZWrite( bool b ) override { m_State.bZWrite = b; }
	void SetZTestMode( ZTestMode mode ) override { m_State.zTest = mode; }
	void SetZBias( float f ) override { m_State.fZBias = f; }
	void SetCullMode( CullMode mode ) override { m_State.cull = mode; }
	void SetAlphaTest( bool b ) override { m_State.bAlphaTest = b; }
	void SetLighting( bool b ) override { m_State.bLighting = b; }
	void SetSphereEnvironmentMapping( bool b ) override { m_State.bSphereMapping = b; }
	RageCompiledGeometry *CreateCompiledGeometry() override { return new Geometry; }
	void SetPolygonMode( PolygonMode pm ) override { m_State.polygon = pm; }
	void SetMaterial( const RageColor &emissive, const RageColor &ambient, const RageColor &diffuse,
		const RageColor &specular, float fShininess ) override;
	void SetLineWidth( float fWidth ) override { m_State.fLineWidth = fWidth; }

protected:
	void DrawQuadsInternal( const RageColorVertex v[], int iNumVerts ) override { Record( DRAW_QUADS, v, iNumVerts ); }
	void DrawQuadStripInternal( const RageColorVertex v[], int iNumVerts ) override { Record( DRAW_QUAD_STRIP, v, iNumVerts ); }
	void DrawFanInternal( const RageColorVertex v[], int iNumVerts ) override { Record( DRAW_FAN, v, iNumVerts ); }
	void DrawStripInternal( const RageColorVertex v[], int iNumVerts ) override { Record( DRAW_STRIP, v, iNumVerts ); }
	void DrawTrianglesInternal( const RageColorVertex v[], int iNumVerts ) override { Record( DRAW_TRIANGLES, v, iNumVerts ); }
	void DrawCompiledGeometryInternal( const RageCompiledGeometry *p, int iMeshIndex ) override;
	void DrawLineStripInternal( const RageColorVertex v[], int iNumVerts, float fLineWidth ) override;

private:
	Draw *Record( DrawKind kind, const RageColorVertex v[], int iNumVerts );
	int ShaderNumber( RageShaderProgram *pProgram ) const;

	std::vector<Draw> m_Draws;
	int m_iNumDraws = 0;
	bool m_bCountOnly = false;
	RenderState m_State;
	std::map<unsigned, Texture> m_Textures;
	unsigned m_iNextTexture = 1;
	std::map<int, Shader *> m_Shaders; // live programs by number
	int m_iNextShader = 1;
};

#endif
