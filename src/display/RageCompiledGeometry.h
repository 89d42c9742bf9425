#ifndef RAGE_COMPILED_GEOMETRY_H
#define RAGE_COMPILED_GEOMETRY_H

// A renderer's prepared copy of model meshes for repeated drawing: where each
// mesh lies in the concatenation of all vertices and triangles, and whether
// it needs the per-vertex texture-matrix scale.

#include "core/global.h"
#include "display/ModelTypes.h"

class RageCompiledGeometry
{
public:
	virtual ~RageCompiledGeometry();

	// Lays out the meshes, then Allocate and Change.
	void Set( const std::vector<msMesh> &vMeshes, bool bNeedsNormals );

	// Sizes the renderer's buffers for the meshes.
	virtual void Allocate( const std::vector<msMesh> &vMeshes ) = 0;
	// Copies vertex and triangle data of the same meshes into them.
	virtual void Change( const std::vector<msMesh> &vMeshes ) = 0;
	virtual void Draw( int iMeshIndex ) const = 0;

	size_t GetTotalVertices() const;
	size_t GetTotalTriangles() const;

	struct MeshInfo
	{
		int iVertexStart = 0, iVertexCount = 0;
		int iTriangleStart = 0, iTriangleCount = 0;
		bool m_bNeedsTextureMatrixScale = false;
	};
	const std::vector<MeshInfo> &GetMeshInfo() const { return m_vMeshInfo; }
	bool NeedsNormals() const { return m_bNeedsNormals; }
	bool AnyNeedsTextureMatrixScale() const { return m_bAnyNeedsTextureMatrixScale; }

protected:
	std::vector<MeshInfo> m_vMeshInfo;
	bool m_bNeedsNormals = false;
	bool m_bAnyNeedsTextureMatrixScale = false;
};

#endif
