/*
 * Gathers quads into runs of equal render state and hands each run to the renderer behind as a
 * single DrawQuads. State setters write to m_State; AddQuad transforms a quad, works out its
 * screen box and appends it to a run; Flush then walks the runs in order, with Apply sending the
 * state that differs from m_Applied. Draws that cannot be batched go through BeforeDirectDraw,
 * which empties the runs and brings the state up to date first. Begin has to set m_pInner before
 * any draw or forwarded call, since those use it unchecked, and End flushes, settles the state and
 * restores DISPLAY.
 */
#include "core/global.h"
#include "display/RageDisplay_Batch.h"
#include "core/RageMath.h"
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
typedef RageDisplay_Batch::State State;

// Compares bits, not values, so a matrix holding -0 where the identity has 0 counts as different.
// That only costs AddQuad a needless transform.
bool IsIdentity( const RageMatrix &m )
{
	RageMatrix i;
	RageMatrixIdentity( &i );
	return memcmp( &m, &i, sizeof( m ) ) == 0;
}

bool SameMatrix( const RageMatrix &a, const RageMatrix &b ) { return memcmp( &a, &b, sizeof( a ) ) == 0; }
}

bool State::operator==( const State &o ) const
{
	// iKnown takes part, so a field set to its default is not the same as one never set: Apply
	// forwards the first and leaves the second alone. Quads drawn before and after a first
	// SetTextureWrapping( false ) therefore land in different runs.
	return iKnown == o.iKnown && memcmp( aTextures, o.aTextures, sizeof( aTextures ) ) == 0 && blend == o.blend &&
		iTextureMode == o.iTextureMode && zTest == o.zTest && bZWrite == o.bZWrite && fZBias == o.fZBias &&
		cull == o.cull && bAlphaTest == o.bAlphaTest && bWrap == o.bWrap && bFilter == o.bFilter &&
		bLighting == o.bLighting && bSphereMap == o.bSphereMap && polygon == o.polygon && fLineWidth == o.fLineWidth &&
		pShader == o.pShader && pVesk == o.pVesk;
}

void RageDisplay_Batch::Box::Add( const Box &o )
{
	x0 = std::min( x0, o.x0 );
	y0 = std::min( y0, o.y0 );
	x1 = std::max( x1, o.x1 );
	y1 = std::max( y1, o.y1 );
}

RageDisplay_Batch::RageDisplay_Batch(): RageDisplay( FrontRenderer() ) {}

RageDisplay_Batch::~RageDisplay_Batch()
{
	if( IsActive() )
		End();
}

void RageDisplay_Batch::Begin()
{
	// A batcher behind a batcher would collect the first one's output again, so the cast refuses
	// any RageDisplay_Batch, not just this object.
	if( IsActive() || DISPLAY == nullptr || dynamic_cast<RageDisplay_Batch *>( DISPLAY ) != nullptr )
		return;
	m_pInner = DISPLAY;
	DISPLAY = this;
	// Both states start with no field known. The first value set for a field is thus forwarded
	// even when it equals the default, because nothing is assumed about what the renderer behind
	// holds.
	m_State = m_Applied = State();
	m_iNumRuns = 0;
	m_iIssuedDraws = m_iBatchedQuads = 0;
	m_bPaused = false;
	SaveCamera();
}

void RageDisplay_Batch::End()
{
	if( !IsActive() )
		return;
	// The order matters: the runs may leave older state behind, so m_State is applied after them,
	// and both steps need m_pInner, which is cleared last.
	Flush();
	Apply( m_State );
	DISPLAY = m_pInner;
	m_pInner = nullptr;
}

// Gives the renderer behind every known field that differs from what it was
// last given.
void RageDisplay_Batch::Apply( const State &s )
{
	RageDisplay *d = m_pInner;
	State &a = m_Applied;
	// True when s has the field set and the renderer behind was either never given it or given
	// another value. Known bits are only ever added between Begin and End, and runs are issued in
	// the order they began, so a run lacking a field is issued before that field is first
	// forwarded.
	auto Need = [&]( State::Field f, bool bDiffers ) {
		if( !s.Known( f ) || ( a.Known( f ) && !bDiffers ) )
			return false;
		a.Know( f );
		return true;
	};
	// Each unit has its own known bit, so changing one texture leaves the other units alone. The
	// assignment inside the call records the new value in m_Applied as it is sent.
	for( int u = 0; u < NUM_UNITS; ++u )
		if( Need( State::Field( State::TEXTURE0 + u ), a.aTextures[u] != s.aTextures[u] ) )
			d->SetTexture( u, a.aTextures[u] = s.aTextures[u] );
	if( Need( State::BLEND, a.blend != s.blend ) )
		d->SetBlendMode( a.blend = s.blend );
	if( Need( State::TEXTURE_MODE, a.iTextureMode != s.iTextureMode ) )
	{
		a.iTextureMode = s.iTextureMode;
		if( s.iTextureMode == 1 )
			d->SetTextureModeGlow();
		else if( s.iTextureMode == 2 )
			d->SetTextureModeAdd();
		else
			d->SetTextureModeModulate();
	}
	if( Need( State::ZTEST, a.zTest != s.zTest ) )
		d->SetZTestMode( a.zTest = s.zTest );
	if( Need( State::ZWRITE, a.bZWrite != s.bZWrite ) )
		d->SetZWrite( a.bZWrite = s.bZWrite );
	if( Need( State::ZBIAS, a.fZBias != s.fZBias ) )
		d->SetZBias( a.fZBias = s.fZBias );
	if( Need( State::CULL, a.cull != s.cull ) )
		d->SetCullMode( a.cull = s.cull );
	if( Need( State::ALPHA_TEST, a.bAlphaTest != s.bAlphaTest ) )
		d->SetAlphaTest( a.bAlphaTest = s.bAlphaTest );
	if( Need( State::WRAP, a.bWrap != s.bWrap ) )
		d->SetTextureWrapping( a.bWrap = s.bWrap );
	if( Need( State::FILTER, a.bFilter != s.bFilter ) )
		d->SetTextureFiltering( a.bFilter = s.bFilter );
	if( Need( State::LIGHTING, a.bLighting != s.bLighting ) )
		d->SetLighting( a.bLighting = s.bLighting );
	if( Need( State::SPHERE_MAP, a.bSphereMap != s.bSphereMap ) )
		d->SetSphereEnvironmentMapping( a.bSphereMap = s.bSphereMap );
	if( Need( State::POLYGON, a.polygon != s.polygon ) )
		d->SetPolygonMode( a.polygon = s.polygon );
	if( Need( State::LINE_WIDTH, a.fLineWidth != s.fLineWidth ) )
		d->SetLineWidth( a.fLineWidth = s.fLineWidth );
	// Programs are always known: the renderer behind starts with none.
	if( a.pShader != s.pShader )
	{
		a.pShader = s.pShader;
		if( s.pShader )
			d->SetShader( s.pShader );
		else
			d->ClearShader();
	}
	if( a.pVesk != s.pVesk )
	{
		a.pVesk = s.pVesk;
		if( s.pVesk )
			d->ShaderVesk( s.pVesk );
		else
			d->ClearShaderVesk();
	}
}

void RageDisplay_Batch::SaveCamera()
{
	m_Camera[0] = *GetCurrentCenteringMatrix();
	m_Camera[1] = *GetProjectionTop();
	m_Camera[2] = *GetViewTop();
}

// The world and texture matrices are not compared: AddQuad has already worked them into the stored
// vertices, so quads drawn under different ones can share a run.
bool RageDisplay_Batch::CameraChanged() const
{
	return !SameMatrix( m_Camera[0], *GetCurrentCenteringMatrix() ) || !SameMatrix( m_Camera[1], *GetProjectionTop() ) ||
		!SameMatrix( m_Camera[2], *GetViewTop() );
}

void RageDisplay_Batch::Flush()
{
	if( !IsActive() )
		return;
	if( m_iNumRuns > 0 )
	{
		// The vertices are in world space already, the uv through the
		// texture matrix.
		PushMatrix();
		// The matrix stacks are process-wide, so what is loaded here also holds for the renderer
		// behind. Without the identity the world matrix would count twice: a quad moved by 10
		// would show up moved by 20.
		LoadIdentity();
		TexturePushMatrix();
		TextureLoadIdentity();
		for( size_t i = 0; i < m_iNumRuns; ++i )
		{
			Run &r = m_Runs[i];
			// Runs go out in the order they began; AddQuad relies on this when it decides which
			// run a quad may join.
			Apply( r.state );
			m_pInner->DrawQuads( r.aVerts.data(), (int) r.aVerts.size() );
			++m_iIssuedDraws;
		}
		TexturePopMatrix();
		PopMatrix();
	}
	// Only the count is reset. The Run objects stay in m_Runs with their buffers for AddQuad to
	// fill again.
	m_iNumRuns = 0;
	SaveCamera();
}

// Judges the state of the coming draw, not that of the pending runs, so a run stored here has no
// program, no lighting, no sphere mapping and filled polygons.
bool RageDisplay_Batch::CanBatch() const
{
	const State &s = m_State;
	return !m_bPaused && s.pShader == nullptr && s.pVesk == nullptr && !s.bLighting && !s.bSphereMap &&
		s.polygon == POLYGON_FILL;
}

void RageDisplay_Batch::BeforeDirectDraw()
{
	// Flush comes first to keep the drawing order, and it pops its identity matrices, so the
	// direct draw sees the caller's own. Apply then replaces whatever state the last run left.
	Flush();
	Apply( m_State );
	++m_iIssuedDraws;
}

void RageDisplay_Batch::AddQuad( const RageColorVertex v[4] )
{
	if( m_iNumRuns > 0 && CameraChanged() )
		Flush();

	const RageMatrix &world = *GetWorldTop();
	const RageMatrix &tex = *GetTextureTop();
	const bool bWorld = !IsIdentity( world ), bTex = !IsIdentity( tex );
	const RageMatrix toClip = GetWorldToClipMatrix();

	RageColorVertex q[4];
	// Starts inside out, so the first usable corner sets all four sides.
	Box box = { std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
		-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max() };
	bool bUnbounded = false;
	for( int i = 0; i < 4; ++i )
	{
		q[i] = v[i];
		// Vertices of one run may come from different world matrices, so each is moved here, while
		// the matrix of its own draw is still on the stack.
		if( bWorld )
		{
			RageVec3TransformCoord( &q[i].p, &v[i].p, &world );
			RageVec3TransformNormal( &q[i].n, &v[i].n, &world );
		}
		if( bTex )
		{
			// The uv is transformed as a point with z = 0, so translation in the texture matrix
			// scrolls it; the resulting z is dropped.
			RageVector3 t( v[i].t.x, v[i].t.y, 0 ), t2;
			RageVec3TransformCoord( &t2, &t, &tex );
			q[i].t = RageVector2( t2.x, t2.y );
		}
		const RageVector4 in( v[i].p.x, v[i].p.y, v[i].p.z, 1 );
		RageVector4 c;
		RageVec4TransformCoord( &c, &in, &toClip );
		// Behind the eye, or not a number: it may cover anything.
		if( !( c.w > 1e-6f ) || !std::isfinite( c.x ) || !std::isfinite( c.y ) )
		{
			// One such corner is enough to give up on the whole box, as dividing by a w near or
			// below zero would place it wrongly. The test is written as a negation so that a NaN w
			// ends up here too.
			bUnbounded = true;
			continue;
		}
		// The divide by w gives the position on screen: x = 3 with w = 2 becomes 1.5. Boxes of all
		// runs are compared in these units.
		const float x = c.x / c.w, y = c.y / c.w;
		box.x0 = std::min( box.x0, x );
		box.y0 = std::min( box.y0, y );
		box.x1 = std::max( box.x1, x );
		box.y1 = std::max( box.y1, y );
	}
	// An endless box overlaps every finite one, so this quad cannot move ahead of a run of another
	// state, and no later quad can move ahead of this one.
	if( bUnbounded )
		box = { -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
			std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity() };

	// The latest run of this state that no later run's quad overlaps.
	Run *pJoin = nullptr;
	// Searches from the newest run back. With runs A (texture 1) and B (texture 2), a new texture
	// 1 quad clear of B joins A; if it touches B, the search stops there and a third run begins.
	// The i-- > 0 form ends at run 0 without the unsigned index wrapping.
	for( size_t i = m_iNumRuns; i-- > 0; )
	{
		Run &r = m_Runs[i];
		// State is tested before overlap: quads within a run keep their order, so overlapping a
		// quad of the same run does no harm.
		if( r.state == m_State )
		{
			pJoin = &r;
			break;
		}
		// A quick way past the run: a box that misses the bound misses every quad in it. A hit
		// proves nothing yet. With quads at x 0..1 and 4..5 the bound is 0..5, and a quad at 2..3
		// hits it while touching neither, hence the loop below.
		if( !r.bound.Overlaps( box ) )
			continue;
		bool bOverlap = false;
		for( const Box &b: r.aBoxes )
			if( b.Overlaps( box ) )
			{
				bOverlap = true;
				break;
			}
		if( bOverlap )
			break;
	}
	if( pJoin == nullptr )
	{
		// Grows the pool only when every Run is in use; otherwise an old one is taken over, and
		// clear() empties its vectors without giving up their memory. pJoin is set after
		// emplace_back, which may move the runs.
		if( m_Runs.size() == m_iNumRuns )
			m_Runs.emplace_back();
		pJoin = &m_Runs[m_iNumRuns++];
		pJoin->state = m_State;
		pJoin->aVerts.clear();
		pJoin->aBoxes.clear();
		pJoin->bound = box;
	}
	pJoin->aVerts.insert( pJoin->aVerts.end(), q, q + 4 );
	pJoin->aBoxes.push_back( box );
	pJoin->bound.Add( box );
	++m_iBatchedQuads;
}

void RageDisplay_Batch::DrawQuadsInternal( const RageColorVertex v[], int iNumVerts )
{
	if( !CanBatch() )
	{
		BeforeDirectDraw();
		m_pInner->DrawQuads( v, iNumVerts );
		return;
	}
	// DrawQuads has asserted a multiple of 4, so no vertex is left over.
	for( int i = 0; i + 3 < iNumVerts; i += 4 )
		AddQuad( v + i );
}

void RageDisplay_Batch::DrawQuadStripInternal( const RageColorVertex v[], int iNumVerts )
{
	if( !CanBatch() )
	{
		BeforeDirectDraw();
		m_pInner->DrawQuadStrip( v, iNumVerts );
		return;
	}
	// Pair i and pair i+1 make a quad.  Taken in this order, a quad is split
	// into the same two triangles as the strip's (along v[i]-v[i+3]), so
	// colours and uv are interpolated alike.
	for( int i = 0; i + 3 < iNumVerts; i += 2 )
	{
		// Six vertices give two quads, from vertices 2, 0, 1, 3 and then 4, 2, 3, 5; the middle
		// pair is stored twice.
		const RageColorVertex q[4] = { v[i + 2], v[i], v[i + 1], v[i + 3] };
		AddQuad( q );
	}
}

void RageDisplay_Batch::DrawFanInternal( const RageColorVertex v[], int iNumVerts )
{
	BeforeDirectDraw();
	m_pInner->DrawFan( v, iNumVerts );
}

void RageDisplay_Batch::DrawStripInternal( const RageColorVertex v[], int iNumVerts )
{
	BeforeDirectDraw();
	m_pInner->DrawStrip( v, iNumVerts );
}

void RageDisplay_Batch::DrawTrianglesInternal( const RageColorVertex v[], int iNumVerts )
{
	BeforeDirectDraw();
	m_pInner->DrawTriangles( v, iNumVerts );
}

void RageDisplay_Batch::DrawCompiledGeometryInternal( const RageCompiledGeometry *p, int iMeshIndex )
{
	BeforeDirectDraw();
	// The renderer behind checks the index against the meshes; they were
	// checked here already.
	std::vector<msMesh> vDummy( iMeshIndex + 1 );
	m_pInner->DrawCompiledGeometry( p, iMeshIndex, vDummy );
}

void RageDisplay_Batch::DrawLineStripInternal( const RageColorVertex v[], int iNumVerts, float fLineWidth )
{
	BeforeDirectDraw();
	m_pInner->DrawLineStrip( v, iNumVerts, fLineWidth );
}

void RageDisplay_Batch::DrawCircleInternal( const RageColorVertex &v, float fRadius )
{
	BeforeDirectDraw();
	m_pInner->DrawCircle( v, fRadius );
}

CStdString RageDisplay_Batch::TryVideoMode( const VideoModeParams &p, bool &bNeedReloadTextures )
{
	return "the batching renderer sets no video mode";
}

// State setters: kept for the next draws.
void RageDisplay_Batch::SetBlendMode( BlendMode mode ) { m_State.blend = mode; m_State.Know( State::BLEND ); }
// The numbers in iTextureMode are the ones Apply branches on: 1 and 2 are tested for, and anything
// else means modulate.
void RageDisplay_Batch::SetTextureModeModulate() { m_State.iTextureMode = 0; m_State.Know( State::TEXTURE_MODE ); }
void RageDisplay_Batch::SetTextureModeGlow() { m_State.iTextureMode = 1; m_State.Know( State::TEXTURE_MODE ); }
void RageDisplay_Batch::SetTextureModeAdd() { m_State.iTextureMode = 2; m_State.Know( State::TEXTURE_MODE ); }
void RageDisplay_Batch::SetTextureWrapping( bool b ) { m_State.bWrap = b; m_State.Know( State::WRAP ); }
void RageDisplay_Batch::SetTextureFiltering( bool b ) { m_State.bFilter = b; m_State.Know( State::FILTER ); }
void RageDisplay_Batch::SetZWrite( bool b ) { m_State.bZWrite = b; m_State.Know( State::ZWRITE ); }
void RageDisplay_Batch::SetZTestMode( ZTestMode mode ) { m_State.zTest = mode; m_State.Know( State::ZTEST ); }
void RageDisplay_Batch::SetZBias( float f ) { m_State.fZBias = f; m_State.Know( State::ZBIAS ); }
void RageDisplay_Batch::SetCullMode( CullMode mode ) { m_State.cull = mode; m_State.Know( State::CULL ); }
void RageDisplay_Batch::SetAlphaTest( bool b ) { m_State.bAlphaTest = b; m_State.Know( State::ALPHA_TEST ); }
void RageDisplay_Batch::SetLighting( bool b ) { m_State.bLighting = b; m_State.Know( State::LIGHTING ); }
void RageDisplay_Batch::SetSphereEnvironmentMapping( bool b ) { m_State.bSphereMap = b; m_State.Know( State::SPHERE_MAP ); }
void RageDisplay_Batch::SetPolygonMode( PolygonMode pm ) { m_State.polygon = pm; m_State.Know( State::POLYGON ); }
void RageDisplay_Batch::SetLineWidth( float f ) { m_State.fLineWidth = f; m_State.Know( State::LINE_WIDTH ); }
// There is no known bit for programs. Apply compares the pointers directly, and null makes it
// clear the program.
void RageDisplay_Batch::SetShader( RageShaderProgram *p ) { m_State.pShader = p; }
void RageDisplay_Batch::ShaderVesk( RageShaderProgram *p ) { m_State.pVesk = p; }

void RageDisplay_Batch::SetTexture( int iUnit, unsigned iTexture )
{
	if( iUnit < 0 || iUnit >= NUM_UNITS )
	{
		// A unit this layer does not key by: what is pending goes first.
		Flush();
		m_pInner->SetTexture( iUnit, iTexture );
		return;
	}
	m_State.aTextures[iUnit] = iTexture;
	// The unit number is also the field number, with BLEND following at 4. The range check above
	// keeps a unit of 4 or more from marking another field as known.
	m_State.Know( State::Field( State::TEXTURE0 + iUnit ) );
}

void RageDisplay_Batch::ClearAllTextures()
{
	// Recorded like any other texture change, so pending runs keep their textures and no flush is
	// needed.
	for( int u = 0; u < NUM_UNITS; ++u )
		SetTexture( u, 0 );
}

bool RageDisplay_Batch::IsZTestEnabled() const
{
	// The renderer behind may lag behind the setters, so the recorded value answers once there is
	// one.
	return m_State.Known( State::ZTEST ) ? m_State.zTest != ZTEST_OFF : m_pInner->IsZTestEnabled();
}

bool RageDisplay_Batch::IsZWriteEnabled() const
{
	return m_State.Known( State::ZWRITE ) ? m_State.bZWrite : m_pInner->IsZWriteEnabled();
}

// What acts on the renderer behind at once: what is pending goes first, so
// that it sees the world as it was drawn in.
unsigned RageDisplay_Batch::CreateTexture( PixelFormat pf, RageSurface *pImg, bool bGenerateMipMaps )
{
	Flush();
	return m_pInner->CreateTexture( pf, pImg, bGenerateMipMaps );
}

void RageDisplay_Batch::UpdateTexture( unsigned iTexHandle, RageSurface *pImg, int iXOffset, int iYOffset, int iWidth, int iHeight )
{
	// Runs hold texture handles, not pixels; issued after the update, pending quads would show the
	// new image.
	Flush();
	m_pInner->UpdateTexture( iTexHandle, pImg, iXOffset, iYOffset, iWidth, iHeight );
}

void RageDisplay_Batch::DeleteTexture( unsigned iTexHandle )
{
	Flush();
	m_pInner->DeleteTexture( iTexHandle );
}

unsigned RageDisplay_Batch::CreateRenderTarget( const RenderTargetParam &param, int &iTextureWidthOut, int &iTextureHeightOut )
{
	Flush();
	return m_pInner->CreateRenderTarget( param, iTextureWidthOut, iTextureHeightOut );
}

void RageDisplay_Batch::SetRenderTarget( unsigned iHandle, bool bPreserveTexture )
{
	// Pending quads belong to the target that was current when they were drawn.
	Flush();
	m_pInner->SetRenderTarget( iHandle, bPreserveTexture );
}

RageShaderProgram *RageDisplay_Batch::CreateShaderProgram( const CStdString &sVertex, const CStdString &sVertexOrigin,
	const CStdString &sFragment, const CStdString &sFragmentOrigin )
{
	return m_pInner->CreateShaderProgram( sVertex, sVertexOrigin, sFragment, sFragmentOrigin );
}

void RageDisplay_Batch::ShaderRelease( RageShaderProgram *pProgram )
{
	if( pProgram == m_State.pShader || pProgram == m_Applied.pShader || pProgram == m_State.pVesk || pProgram == m_Applied.pVesk )
		Flush();
	m_pInner->ShaderRelease( pProgram );
}

void RageDisplay_Batch::ClearZBuffer()
{
	// Pending quads may test or write depth, so they have to reach the old contents; issued later,
	// they would leave their depth in the cleared buffer.
	Flush();
	m_pInner->ClearZBuffer();
}

void RageDisplay_Batch::SetMaterial( const RageColor &emissive, const RageColor &ambient, const RageColor &diffuse,
	const RageColor &specular, float fShininess )
{
	// Only lit draws read it, and those go through one by one.
	m_pInner->SetMaterial( emissive, ambient, diffuse, specular, fShininess );
}

void RageDisplay_Batch::SetLightDirectional( int iIndex, const RageColor &ambient, const RageColor &diffuse,
	const RageColor &specular, const RageVector3 &dir )
{
	m_pInner->SetLightDirectional( iIndex, ambient, diffuse, specular, dir );
}

void RageDisplay_Batch::DeleteCompiledGeometry( RageCompiledGeometry *p )
{
	Flush();
	m_pInner->DeleteCompiledGeometry( p );
}

RageSurface *RageDisplay_Batch::CreateScreenshot()
{
	// Without this the pending quads would be absent from the picture.
	Flush();
	return m_pInner->CreateScreenshot();
}
