/*
 * Works out where each mesh's vertices and triangles fall when all meshes are laid end to end,
 * then hands the meshes to the renderer's overrides to size and fill its buffers. The totals are
 * read from the last mesh's entry, so they follow the latest Set.
 */
#include "display/RageCompiledGeometry.h"

RageCompiledGeometry::~RageCompiledGeometry() = default;

void RageCompiledGeometry::Set( const std::vector<msMesh> &vMeshes, bool bNeedsNormals )
{
	m_bNeedsNormals = bNeedsNormals;
	m_bAnyNeedsTextureMatrixScale = false;
	m_vMeshInfo.assign( vMeshes.size(), MeshInfo() );

	int iVertices = 0, iTriangles = 0;
	for( size_t i = 0; i < vMeshes.size(); ++i )
	{
		const msMesh &mesh = vMeshes[i];
		MeshInfo &info = m_vMeshInfo[i];
		// Meshes of 4 and 6 vertices start at 0 and 4, for a total of 10.
		info.iVertexStart = iVertices;
		info.iVertexCount = (int) mesh.Vertices.size();
		info.iTriangleStart = iTriangles;
		info.iTriangleCount = (int) mesh.Triangles.size();
		for( const RageMeshVertex &v : mesh.Vertices )
			if( v.TextureMatrixScale.x != 1 || v.TextureMatrixScale.y != 1 )
			{
				info.m_bNeedsTextureMatrixScale = true;
				m_bAnyNeedsTextureMatrixScale = true;
				break;
			}
		iVertices += info.iVertexCount;
		iTriangles += info.iTriangleCount;
	}

	// The layout is complete by now, so both overrides can read m_vMeshInfo and the totals.
	Allocate( vMeshes );
	Change( vMeshes );
}

size_t RageCompiledGeometry::GetTotalVertices() const
{
	if( m_vMeshInfo.empty() )
		return 0;
	return m_vMeshInfo.back().iVertexStart + m_vMeshInfo.back().iVertexCount;
}

size_t RageCompiledGeometry::GetTotalTriangles() const
{
	if( m_vMeshInfo.empty() )
		return 0;
	return m_vMeshInfo.back().iTriangleStart + m_vMeshInfo.back().iTriangleCount;
}
