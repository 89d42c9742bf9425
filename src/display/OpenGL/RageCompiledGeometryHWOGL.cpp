/*
 * Keeps model meshes in GL buffer objects on top of the client-memory arrays of the base class.
 * Allocate sizes the arrays and reserves the buffers, Change fills the arrays and uploads them,
 * and Draw points GL at the buffers and draws one mesh's range. Every live object is in a shared
 * set, so ContextLost can rebuild all buffers from the arrays. The scaling program and the query
 * for an active program are shared by all objects and set by the renderer.
 */
#include "core/global.h"
#include "display/OpenGL/RageCompiledGeometryHWOGL.h"
#include "display/OpenGL/GLExtensions.h"
#include "core/RageException.h"
#include <set>

namespace
{
std::set<RageCompiledGeometryHWOGL *> g_setGeometries;
unsigned g_iScalingProgram = 0;
RageCompiledGeometryHWOGL::ProgramActiveFn g_pProgramActive = nullptr;

// Leaves the buffer bound, so callers unbind when done. A null pData reserves the size without
// defined contents.
void BufferData( GLenum iTarget, unsigned iBuffer, size_t iBytes, const void *pData )
{
	GLExt.glBindBufferARB( iTarget, iBuffer );
	GLExt.glBufferDataARB( iTarget, GLsizeiptrARB( iBytes ), pData, GL_STATIC_DRAW_ARB );
}
}

void RageCompiledGeometryHWOGL::SetScalingProgram( unsigned iProgram ) { g_iScalingProgram = iProgram; }
void RageCompiledGeometryHWOGL::SetProgramActiveFn( ProgramActiveFn pfn ) { g_pProgramActive = pfn; }

RageCompiledGeometryHWOGL::RageCompiledGeometryHWOGL()
{
	g_setGeometries.insert( this );
	GenerateBuffers();
}

RageCompiledGeometryHWOGL::~RageCompiledGeometryHWOGL()
{
	g_setGeometries.erase( this );
	FlushGLErrors();
	GLExt.glDeleteBuffersARB( NUM_BUFFERS, m_iBuffers );
}

void RageCompiledGeometryHWOGL::GenerateBuffers()
{
	FlushGLErrors();
	GLExt.glGenBuffersARB( NUM_BUFFERS, m_iBuffers );
}

// Bytes per element: 12 for three floats, 8 for two floats, 6 for a triangle's three 16-bit
// indices.
void RageCompiledGeometryHWOGL::AllocateBuffers()
{
	const size_t iVerts = GetTotalVertices(), iTris = GetTotalTriangles();
	BufferData( GL_ARRAY_BUFFER_ARB, m_iBuffers[POSITIONS], iVerts * 12, nullptr );
	BufferData( GL_ARRAY_BUFFER_ARB, m_iBuffers[TEXCOORDS], iVerts * 8, nullptr );
	BufferData( GL_ARRAY_BUFFER_ARB, m_iBuffers[NORMALS], iVerts * 12, nullptr );
	BufferData( GL_ELEMENT_ARRAY_BUFFER_ARB, m_iBuffers[TRIANGLES], iTris * 6, nullptr );
	BufferData( GL_ARRAY_BUFFER_ARB, m_iBuffers[SCALES], iVerts * 8, nullptr );
	// With a buffer still bound, GL would read a later client-memory pointer as an offset into
	// that buffer.
	GLExt.glBindBufferARB( GL_ARRAY_BUFFER_ARB, 0 );
	GLExt.glBindBufferARB( GL_ELEMENT_ARRAY_BUFFER_ARB, 0 );
}

void RageCompiledGeometryHWOGL::Upload()
{
	BufferData( GL_ARRAY_BUFFER_ARB, m_iBuffers[POSITIONS], m_vPosition.size() * sizeof( float ), m_vPosition.data() );
	BufferData( GL_ARRAY_BUFFER_ARB, m_iBuffers[TEXCOORDS], m_vTexture.size() * sizeof( float ), m_vTexture.data() );
	BufferData( GL_ARRAY_BUFFER_ARB, m_iBuffers[NORMALS], m_vNormal.size() * sizeof( float ), m_vNormal.data() );
	BufferData( GL_ELEMENT_ARRAY_BUFFER_ARB, m_iBuffers[TRIANGLES], m_vTriangles.size() * sizeof( uint16_t ), m_vTriangles.data() );
	// Draw reads the scales just for meshes that carry the flag, so without such a mesh the upload
	// can be left out.
	if( AnyNeedsTextureMatrixScale() )
		BufferData( GL_ARRAY_BUFFER_ARB, m_iBuffers[SCALES], m_vTexMatrixScale.size() * sizeof( float ), m_vTexMatrixScale.data() );
	GLExt.glBindBufferARB( GL_ARRAY_BUFFER_ARB, 0 );
	GLExt.glBindBufferARB( GL_ELEMENT_ARRAY_BUFFER_ARB, 0 );
}

void RageCompiledGeometryHWOGL::Allocate( const std::vector<msMesh> &vMeshes )
{
	RageCompiledGeometrySWOGL::Allocate( vMeshes );
	AllocateBuffers();
}

void RageCompiledGeometryHWOGL::Change( const std::vector<msMesh> &vMeshes )
{
	// The base class must fill the arrays first, since Upload copies from them.
	RageCompiledGeometrySWOGL::Change( vMeshes );
	Upload();
}

void RageCompiledGeometryHWOGL::ContextLost()
{
	for( RageCompiledGeometryHWOGL *p : g_setGeometries )
	{
		// Not deleted: those names belonged to the context that is gone.
		for( unsigned &i : p->m_iBuffers )
			i = 0;
		p->GenerateBuffers();
		p->AllocateBuffers();
		p->Upload();
	}
}

void RageCompiledGeometryHWOGL::Draw( int iMeshIndex ) const
{
	FlushGLErrors();
	const MeshInfo &r = m_vMeshInfo[iMeshIndex];
	if( r.iVertexCount == 0 || r.iTriangleCount == 0 )
		return;

	glEnableClientState( GL_VERTEX_ARRAY );
	GLExt.glBindBufferARB( GL_ARRAY_BUFFER_ARB, m_iBuffers[POSITIONS] );
	glVertexPointer( 3, GL_FLOAT, 0, nullptr );
	glDisableClientState( GL_COLOR_ARRAY );
	glEnableClientState( GL_TEXTURE_COORD_ARRAY );
	GLExt.glBindBufferARB( GL_ARRAY_BUFFER_ARB, m_iBuffers[TEXCOORDS] );
	glTexCoordPointer( 2, GL_FLOAT, 0, nullptr );

	// Normals are sent when something can use them: a program, lighting or generated texture
	// coordinates.
	const bool bProgram = g_pProgramActive && g_pProgramActive();
	if( bProgram || glIsEnabled( GL_LIGHTING ) || glIsEnabled( GL_TEXTURE_GEN_S ) || glIsEnabled( GL_TEXTURE_GEN_T ) )
	{
		glEnableClientState( GL_NORMAL_ARRAY );
		GLExt.glBindBufferARB( GL_ARRAY_BUFFER_ARB, m_iBuffers[NORMALS] );
		glNormalPointer( GL_FLOAT, 0, nullptr );
	}
	else
		glDisableClientState( GL_NORMAL_ARRAY );

	bool bScalingProgram = false;
	if( r.m_bNeedsTextureMatrixScale )
	{
		// The scales go in as vertex attribute 1. If the caller's own program is current it stays
		// bound and receives the attribute; otherwise the scaling program is bound for this draw
		// and removed after it.
		if( g_iScalingProgram )
		{
			GLExt.glEnableVertexAttribArrayARB( 1 );
			GLExt.glBindBufferARB( GL_ARRAY_BUFFER_ARB, m_iBuffers[SCALES] );
			GLExt.glVertexAttribPointerARB( 1, 2, GL_FLOAT, GL_FALSE, 0, nullptr );
			if( !bProgram )
			{
				GLExt.glUseProgramObjectARB( g_iScalingProgram );
				FlushGLErrors();
				bScalingProgram = true;
			}
		}
		else
		{
			// No program to scale per vertex: drop the matrix's translation,
			// which is what scrolls the texture of the parts that must not move.
			GLfloat m[16];
			glGetFloatv( GL_TEXTURE_MATRIX, m );
			// GL matrices are stored by column, so elements 12 to 14 hold the translation.
			m[12] = m[13] = m[14] = 0;
			glMatrixMode( GL_TEXTURE );
			glLoadMatrixf( m );
			glMatrixMode( GL_MODELVIEW );
		}
	}

	GLExt.glBindBufferARB( GL_ELEMENT_ARRAY_BUFFER_ARB, m_iBuffers[TRIANGLES] );
	ASSERT( GLExt.glDrawRangeElements );
	// The vertex range is inclusive: start 100 with 50 vertices gives 100 to 149. The stored
	// indices already include the vertex start. The last argument is a byte offset into the bound
	// index buffer, so triangle 10 begins at byte 60.
	GLExt.glDrawRangeElements( GL_TRIANGLES, r.iVertexStart, r.iVertexStart + r.iVertexCount - 1,
		r.iTriangleCount * 3, GL_UNSIGNED_SHORT, reinterpret_cast<const void *>( uintptr_t( r.iTriangleStart ) * 6 ) );

	if( r.m_bNeedsTextureMatrixScale && g_iScalingProgram )
	{
		GLExt.glDisableVertexAttribArrayARB( 1 );
		if( bScalingProgram )
			GLExt.glUseProgramObjectARB( 0 );
	}
}
