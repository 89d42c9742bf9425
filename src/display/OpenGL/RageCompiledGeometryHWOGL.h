#ifndef RAGE_COMPILED_GEOMETRY_HW_OGL_H
#define RAGE_COMPILED_GEOMETRY_HW_OGL_H

// Model meshes in static vertex buffers, drawn with one range-limited indexed
// call per mesh.  The client-memory copies stay, so a new GL context can be
// given the buffers again.

#include "display/OpenGL/RageCompiledGeometrySWOGL.h"

class RageCompiledGeometryHWOGL: public RageCompiledGeometrySWOGL
{
public:
	RageCompiledGeometryHWOGL();
	~RageCompiledGeometryHWOGL() override;
	void Allocate( const std::vector<msMesh> &vMeshes ) override;
	void Change( const std::vector<msMesh> &vMeshes ) override;
	void Draw( int iMeshIndex ) const override;

	// After a new GL context: the old buffer names died with the old
	// context, so every live geometry takes new ones and uploads again.
	static void ContextLost();

	// The renderer's texture-matrix scaling program (0: none) and whether a
	// program of its own or the override is current, read at each draw.
	static void SetScalingProgram( unsigned iProgram );
	typedef bool (*ProgramActiveFn)();
	static void SetProgramActiveFn( ProgramActiveFn pfn );

	enum { POSITIONS, TEXCOORDS, NORMALS, TRIANGLES, SCALES, NUM_BUFFERS };
	unsigned GetBuffer( int i ) const { return m_iBuffers[i]; }

private:
	void GenerateBuffers();
	void AllocateBuffers();
	void Upload();

	unsigned m_iBuffers[NUM_BUFFERS] = {};
};

#endif
