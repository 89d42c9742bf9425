/*
 * Records draws together with the state they were made under. Setters change one current state;
 * Record copies it into each draw along with the vertices, the texture matrix and the screen
 * positions worked out from the matrix stacks. Later state changes therefore do not alter earlier
 * draws. Textures and shader programs live in maps keyed by numbers that are not reused, and the
 * dump functions turn the recorded draws into text.
 */
#include "display/RageDisplay_Recording.h"
#include "display/RageSurface.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include <cmath>

void RageDisplay_Recording::Shader::Compile( const CStdString &sVertex, const CStdString &sVertexOrigin,
	const CStdString &sFragment, const CStdString &sFragmentOrigin )
{
	m_sVertex = sVertex;
	m_sVertexOrigin = sVertexOrigin;
	m_sFragment = sFragment;
	m_sFragmentOrigin = sFragmentOrigin;
	m_bCompiled = true;
}

RageDisplay_Recording::RageDisplay_Recording( const VideoModeParams &p ):
	RageDisplay_Null( p )
{
	// Has to run here: while the base constructor runs, virtual calls do not yet reach this
	// class's setters, and m_State does not exist yet.
	SetDefaultRenderStates();
}

RageDisplay_Recording::~RageDisplay_Recording()
{
	// Programs still referenced are deleted too, so no program pointer may be used after the
	// display is gone.
	for( auto &s : m_Shaders )
		delete s.second;
}

void RageDisplay_Recording::Clear()
{
	m_Draws.clear();
	m_iNumDraws = 0;
}

// Finds deleted textures as well, with bDeleted set. Map entries do not move, so the pointer stays
// good while other textures are added.
const RageDisplay_Recording::Texture *RageDisplay_Recording::GetTexture( unsigned iHandle ) const
{
	const auto it = m_Textures.find( iHandle );
	return it == m_Textures.end() ? nullptr : &it->second;
}

// Render targets count too, as they share the map.
int RageDisplay_Recording::GetNumLiveTextures() const
{
	int iCount = 0;
	for( const auto &t : m_Textures )
		if( !t.second.bDeleted )
			++iCount;
	return iCount;
}

const RageDisplay_Recording::Shader *RageDisplay_Recording::GetShader( int iNumber ) const
{
	const auto it = m_Shaders.find( iNumber );
	return it == m_Shaders.end() ? nullptr : it->second;
}

unsigned RageDisplay_Recording::CreateTexture( PixelFormat pf, RageSurface *pImg, bool bGenerateMipMaps )
{
	ASSERT( pImg != nullptr );
	// Handles start at 1 and are not reused, which leaves 0 free to mean unbound.
	const unsigned iHandle = m_iNextTexture++;
	Texture &t = m_Textures[iHandle];
	t.pf = pf;
	t.bMipMaps = bGenerateMipMaps;
	t.iWidth = t.iUploadWidth = pImg->w;
	t.iHeight = t.iUploadHeight = pImg->h;
	t.pLastUpload.reset( new RageSurface( *pImg ) );
	t.iNumUploads = 1;
	return iHandle;
}

// Only the upload's place and size change; iWidth and iHeight remain those of the texture. The
// stored copy is the piece just passed, not a merged picture.
void RageDisplay_Recording::UpdateTexture( unsigned iTexHandle, RageSurface *pImg, int iXOffset, int iYOffset, int iWidth, int iHeight )
{
	const auto it = m_Textures.find( iTexHandle );
	ASSERT_M( it != m_Textures.end() && !it->second.bDeleted, ssprintf( "UpdateTexture of unknown texture %u", iTexHandle ) );
	Texture &t = it->second;
	t.pLastUpload.reset( new RageSurface( *pImg ) );
	t.iUploadX = iXOffset;
	t.iUploadY = iYOffset;
	t.iUploadWidth = iWidth;
	t.iUploadHeight = iHeight;
	++t.iNumUploads;
}

void RageDisplay_Recording::DeleteTexture( unsigned iTexHandle )
{
	const auto it = m_Textures.find( iTexHandle );
	// Deleting twice fails here, and so does deleting handle 0, which is never issued.
	ASSERT_M( it != m_Textures.end() && !it->second.bDeleted, ssprintf( "DeleteTexture of unknown texture %u", iTexHandle ) );
	// The entry stays in the map so its size and upload count can still be examined; only the
	// pixels are let go. Units bound to it are reset so that later draws do not list a dead
	// handle.
	it->second.bDeleted = true;
	it->second.pLastUpload.reset();
	for( unsigned &iUnit : m_State.aTextures )
		if( iUnit == iTexHandle )
			iUnit = 0;
}

// Unbinds every unit but deletes no texture.
void RageDisplay_Recording::ClearAllTextures()
{
	for( unsigned &iUnit : m_State.aTextures )
		iUnit = 0;
}

void RageDisplay_Recording::SetTexture( int iTextureUnit, unsigned iTexture )
{
	ASSERT( iTextureUnit >= 0 && iTextureUnit < NUM_TEXTURE_UNITS );
	m_State.aTextures[iTextureUnit] = iTexture;
}

unsigned RageDisplay_Recording::CreateRenderTarget( const RenderTargetParam &param, int &iTextureWidthOut, int &iTextureHeightOut )
{
	const unsigned iHandle = m_iNextTexture++;
	Texture &t = m_Textures[iHandle];
	t.pf = param.bWithAlpha ? FMT_RGBA8 : FMT_RGB8;
	t.bRenderTarget = true;
	// Callers get the rounded size, which can exceed what they asked for: 640x480 becomes
	// 1024x512. No upload is recorded, so iNumUploads stays 0.
	t.iWidth = iTextureWidthOut = NextPowerOfTwo( param.iWidth );
	t.iHeight = iTextureHeightOut = NextPowerOfTwo( param.iHeight );
	return iHandle;
}

RageShaderProgram *RageDisplay_Recording::CreateShaderProgram( const CStdString &sVertex, const CStdString &sVertexOrigin,
	const CStdString &sFragment, const CStdString &sFragmentOrigin )
{
	Shader *p = new Shader( m_iNextShader++ );
	p->Compile( sVertex, sVertexOrigin, sFragment, sFragmentOrigin );
	m_Shaders[p->m_iNumber] = p;
	return p;
}

RageShaderProgram *RageDisplay_Recording::ShaderAddRef( RageShaderProgram *pProgram )
{
	if( pProgram != nullptr )
		++pProgram->m_iRefCount;
	return pProgram;
}

void RageDisplay_Recording::ShaderRelease( RageShaderProgram *pProgram )
{
	if( pProgram == nullptr )
		return;
	ASSERT( pProgram->m_iRefCount > 0 );
	if( --pProgram->m_iRefCount > 0 )
		return;
	// The number must be read before the delete. Clearing it from the state keeps later draws from
	// naming a program that is gone, and erasing the map entry keeps the destructor from deleting
	// it again.
	const int iNumber = ShaderNumber( pProgram );
	if( m_State.iShader == iNumber )
		m_State.iShader = 0;
	if( m_State.iShaderVesk == iNumber )
		m_State.iShaderVesk = 0;
	m_Shaders.erase( iNumber );
	delete pProgram;
}

int RageDisplay_Recording::ShaderNumber( RageShaderProgram *pProgram ) const
{
	if( pProgram == nullptr )
		return 0;
	const Shader *p = dynamic_cast<const Shader *>( pProgram );
	return p ? p->m_iNumber : -1; // -1: a program of another kind
}

// A null program gives 0, the same as ClearShader.
void RageDisplay_Recording::SetShader( RageShaderProgram *pProgram ) { m_State.iShader = ShaderNumber( pProgram ); }
void RageDisplay_Recording::ShaderVesk( RageShaderProgram *pProgram ) { m_State.iShaderVesk = ShaderNumber( pProgram ); }

// Returns the new draw so that the caller can add details, or null when only counting. The pointer
// holds only until the next Record or Clear, since m_Draws may move its elements.
RageDisplay_Recording::Draw *RageDisplay_Recording::Record( DrawKind kind, const RageColorVertex v[], int iNumVerts )
{
	++m_iNumDraws;
	if( m_bCountOnly )
		return nullptr;

	m_Draws.push_back( Draw() );
	Draw &d = m_Draws.back();
	d.kind = kind;
	// Copies, so the draw keeps the state and texture matrix of this moment.
	d.state = m_State;
	d.texture = *GetTextureTop();
	d.aVertices.assign( v, v + iNumVerts );

	float fWidth, fHeight;
	GetLogicalScreenSize( fWidth, fHeight );
	const RageMatrix m = GetWorldToClipMatrix();
	d.aScreen.reserve( iNumVerts );
	for( int i = 0; i < iNumVerts; ++i )
	{
		const RageVector4 in( v[i].p.x, v[i].p.y, v[i].p.z, 1 );
		RageVector4 clip;
		RageVec4TransformCoord( &clip, &in, &m );
		// A point with w = 0 has no finite position; it is left undivided to avoid dividing by
		// zero.
		if( clip.w != 0 )
			clip = clip / clip.w;
		// Maps -1..1 to the logical screen and turns y over. On 640x480, clip (0, 0) lands at
		// (320, 240) and (-1, 1) at (0, 0).
		d.aScreen.push_back( RageVector2( (clip.x + 1) / 2 * fWidth, (1 - clip.y) / 2 * fHeight ) );
	}
	return &d;
}

void RageDisplay_Recording::SetMaterial( const RageColor &emissive, const RageColor &ambient, const RageColor &diffuse,
	const RageColor &specular, float fShininess )
{
	m_State.materialEmissive = emissive;
	m_State.materialAmbient = ambient;
	m_State.materialDiffuse = diffuse;
	m_State.materialSpecular = specular;
	m_State.fShininess = fShininess;
}

void RageDisplay_Recording::DrawLineStripInternal( const RageColorVertex v[], int iNumVerts, float fLineWidth )
{
	Draw *d = Record( DRAW_LINE_STRIP, v, iNumVerts );
	if( d != nullptr )
		d->state.fLineWidth = fLineWidth;
}

void RageDisplay_Recording::DrawCompiledGeometryInternal( const RageCompiledGeometry *p, int iMeshIndex )
{
	// The mesh's vertices as plain white vertices, so that positions show.
	std::vector<RageColorVertex> aVertices;
	const Geometry *pGeometry = dynamic_cast<const Geometry *>( p );
	// Geometry of another class or a mesh index out of range leaves the list empty, but the draw
	// is still recorded, with no vertices.
	if( pGeometry != nullptr && iMeshIndex >= 0 && iMeshIndex < (int) pGeometry->m_Meshes.size() )
		for( const RageMeshVertex &mv : pGeometry->m_Meshes[iMeshIndex].Vertices )
		{
			RageColorVertex cv;
			cv.p = mv.p;
			cv.n = mv.n;
			cv.t = mv.t;
			cv.c = RageColor( 1, 1, 1, 1 );
			aVertices.push_back( cv );
		}
	Draw *d = Record( DRAW_COMPILED_GEOMETRY, aVertices.data(), (int) aVertices.size() );
	if( d != nullptr )
	{
		d->iMeshIndex = iMeshIndex;
		// Not owned: the geometry may be deleted while the draw still holds this pointer.
		d->pGeometry = p;
	}
}

namespace
{
const char *DrawKindName( RageDisplay_Recording::DrawKind kind )
{
	// Indexed by DrawKind, so the order must match the enum; the same goes for the texture modes
	// below.
	static const char *const szNames[] = { "quads", "quadstrip", "fan", "strip", "triangles", "linestrip", "geometry" };
	return szNames[kind];
}

const char *TextureModeName( RageDisplay_Recording::TextureMode mode )
{
	static const char *const szNames[] = { "modulate", "glow", "add" };
	return szNames[mode];
}

// Rounded to hundredths without trailing zeros: "100", "50.5", "-0.25".
CStdString Num( float f )
{
	float fRounded = std::round( f * 100 ) / 100;
	if( fRounded == 0 )
		fRounded = 0; // no "-0"
	CStdString s = ssprintf( "%.2f", fRounded );
	// Zeros go first and the point second: "100.00" becomes "100." and then "100". The point stops
	// the zeros of 100 itself from being cut.
	TrimRight( s, "0" );
	TrimRight( s, "." );
	return s;
}
}

CStdString RageDisplay_Recording::DumpDraw( const Draw &d )
{
	const RenderState &s = d.state;
	// The list runs to the last bound unit and shows gaps as 0: units 5, 0, 7, 0 give "5,0,7".
	// With nothing bound it is "0".
	int iLastUnit = 0;
	for( int i = 0; i < NUM_TEXTURE_UNITS; ++i )
		if( s.aTextures[i] != 0 )
			iLastUnit = i;
	CStdString sTextures;
	for( int i = 0; i <= iLastUnit; ++i )
		sTextures += ssprintf( i ? ",%u" : "%u", s.aTextures[i] );

	CStdString sRet = DrawKindName( d.kind );
	if( d.kind == DRAW_COMPILED_GEOMETRY )
		sRet += ssprintf( " mesh=%d", d.iMeshIndex );
	// Materials, the texture matrix and vertex colours are not printed, so draws that differ only
	// in these give the same line.
	sRet += ssprintf( " n=%d tex=%s blend=%s texmode=%s ztest=%s zwrite=%d zbias=%s cull=%s alphatest=%d"
		" wrap=%d filter=%d light=%d spheremap=%d polygon=%s shader=%d vesk=%d target=%u line=%s",
		(int) d.aVertices.size(), sTextures.c_str(), BlendModeToString( s.blend ).c_str(),
		TextureModeName( s.textureMode ), ZTestModeToString( s.zTest ).c_str(), s.bZWrite,
		Num( s.fZBias ).c_str(), CullModeToString( s.cull ).c_str(), s.bAlphaTest, s.bTextureWrapping,
		s.bTextureFiltering, s.bLighting, s.bSphereMapping, s.polygon == POLYGON_LINE ? "line" : "fill",
		s.iShader, s.iShaderVesk, s.iRenderTarget, Num( s.fLineWidth ).c_str() );
	sRet += " at";
	for( const RageVector2 &p : d.aScreen )
		sRet += " (" + Num( p.x ) + "," + Num( p.y ) + ")";
	return sRet;
}

// Empty if nothing was recorded, which includes draws that were only counted.
CStdString RageDisplay_Recording::Dump() const
{
	CStdString sRet;
	for( const Draw &d : m_Draws )
		sRet += DumpDraw( d ) + "\n";
	return sRet;
}
