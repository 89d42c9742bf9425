#ifndef RAGE_MODEL_GEOMETRY_H
#define RAGE_MODEL_GEOMETRY_H

// The meshes of a model read from a Milkshape 3D ASCII file, their bounding
// box and the renderer's compiled copy.  Materials, bones and animations of
// the same file are the Model actor's.  Needs DISPLAY, which makes and
// deletes the compiled geometry.

#include "core/global.h"
#include "core/RageTypes.h"
#include "display/ModelTypes.h"

class RageCompiledGeometry;
class RageFileBasic;

class RageModelGeometry
{
public:
	RageModelGeometry();
	~RageModelGeometry();
	RageModelGeometry( const RageModelGeometry & ) = delete;
	RageModelGeometry &operator=( const RageModelGeometry & ) = delete;

	// Any failure is fatal.
	void LoadMilkshapeAscii( const CStdString &sPath, bool bNeedsNormals );
	// "" when loaded; otherwise the error text, and the geometry is left
	// without meshes.  Model files come with downloaded themes, so nothing
	// in them is trusted: counts, indices and names are all checked.
	CStdString TryLoadMilkshapeAscii( const CStdString &sPath, bool bNeedsNormals );
	// The same on an opened file; sPath names it in the error text.
	CStdString TryLoadMilkshapeAscii( RageFileBasic &f, const CStdString &sPath, bool bNeedsNormals );

	// A mesh whose vertices all share one bone takes it as the mesh's bone.
	void OptimizeBones();
	bool HasAnyPerVertexBones() const;

	int m_iRefCount = 1;
	std::vector<msMesh> m_Meshes;
	RageCompiledGeometry *m_pCompiledGeometry;
	// FLT_MAX and -FLT_MAX until a vertex is read.
	RageVector3 m_vMins, m_vMaxs;

private:
	CStdString ReadMilkshapeAscii( RageFileBasic &f, const CStdString &sPath );
};

#endif
