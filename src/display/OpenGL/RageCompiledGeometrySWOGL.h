#ifndef RAGE_COMPILED_GEOMETRY_SW_OGL_H
#define RAGE_COMPILED_GEOMETRY_SW_OGL_H

// Model meshes in client-memory arrays, drawn with one indexed call per mesh.
// Nothing lives in the GL context, so a new context loses nothing.

#include "display/RageCompiledGeometry.h"

class RageCompiledGeometrySWOGL: public RageCompiledGeometry
{
public:
	void Allocate( const std::vector<msMesh> &vMeshes ) override;
	void Change( const std::vector<msMesh> &vMeshes ) override;
	void Draw( int iMeshIndex ) const override;

protected:
	std::vector<float> m_vPosition, m_vTexture, m_vNormal, m_vTexMatrixScale;
	std::vector<uint16_t> m_vTriangles;
};

#endif
