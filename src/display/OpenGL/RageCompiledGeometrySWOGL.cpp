/*
 * Packs all meshes of a model into shared client-memory arrays and draws one mesh from its slice.
 * Allocate must size the arrays before Change writes to them; the start offsets in m_vMeshInfo
 * tell both Change and Draw where a mesh lies.
 */
#include "core/global.h"
#include "display/OpenGL/RageCompiledGeometrySWOGL.h"
#include <GL/gl.h>

void RageCompiledGeometrySWOGL::Allocate( const std::vector<msMesh> & )
{
	const size_t iVerts = GetTotalVertices(), iTris = GetTotalTriangles();
	m_vPosition.resize( iVerts * 3 );
	m_vTexture.resize( iVerts * 2 );
	m_vNormal.resize( iVerts * 3 );
	m_vTexMatrixScale.resize( iVerts * 2 );
	m_vTriangles.resize( iTris * 3 );
}

void RageCompiledGeometrySWOGL::Change( const std::vector<msMesh> &vMeshes )
{
	// Meshes beyond the known mesh infos are ignored. The vertex and triangle counts must still
	// fit the layout the arrays were sized for.
	for( size_t i = 0; i < vMeshes.size() && i < m_vMeshInfo.size(); ++i )
	{
		const MeshInfo &r = m_vMeshInfo[i];
		const msMesh &mesh = vMeshes[i];
		for( size_t j = 0; j < mesh.Vertices.size(); ++j )
		{
			const RageMeshVertex &v = mesh.Vertices[j];
			const size_t k = r.iVertexStart + j;
			m_vPosition[k * 3 + 0] = v.p.x;
			m_vPosition[k * 3 + 1] = v.p.y;
			m_vPosition[k * 3 + 2] = v.p.z;
			m_vTexture[k * 2 + 0] = v.t.x;
			m_vTexture[k * 2 + 1] = v.t.y;
			m_vNormal[k * 3 + 0] = v.n.x;
			m_vNormal[k * 3 + 1] = v.n.y;
			m_vNormal[k * 3 + 2] = v.n.z;
			m_vTexMatrixScale[k * 2 + 0] = v.TextureMatrixScale.x;
			m_vTexMatrixScale[k * 2 + 1] = v.TextureMatrixScale.y;
		}
		// A mesh counts its indices from its own first vertex, the shared array from the model's:
		// with iVertexStart 100, index 2 is stored as 102. The sum is kept in 16 bits.
		for( size_t j = 0; j < mesh.Triangles.size(); ++j )
			for( int c = 0; c < 3; ++c )
				m_vTriangles[( r.iTriangleStart + j ) * 3 + c] = uint16_t( mesh.Triangles[j].nVertexIndices[c] + r.iVertexStart );
	}
}

void RageCompiledGeometrySWOGL::Draw( int iMeshIndex ) const
{
	const MeshInfo &r = m_vMeshInfo[iMeshIndex];
	if( r.iVertexCount == 0 || r.iTriangleCount == 0 )
		return;
	glEnableClientState( GL_VERTEX_ARRAY );
	glVertexPointer( 3, GL_FLOAT, 0, m_vPosition.data() );
	glDisableClientState( GL_COLOR_ARRAY );
	glEnableClientState( GL_TEXTURE_COORD_ARRAY );
	glTexCoordPointer( 2, GL_FLOAT, 0, m_vTexture.data() );
	glEnableClientState( GL_NORMAL_ARRAY );
	glNormalPointer( GL_FLOAT, 0, m_vNormal.data() );
	glDrawElements( GL_TRIANGLES, r.iTriangleCount * 3, GL_UNSIGNED_SHORT, m_vTriangles.data() + r.iTriangleStart * 3 );
}
