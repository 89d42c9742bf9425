#ifndef MODEL_TYPES_H
#define MODEL_TYPES_H

// The meshes of a 3D model, as read from a model file and handed to the
// renderers' compiled geometry.

#include "core/global.h"
#include "core/RageTypes.h"

// The first 32 bytes (position, normal, texture coordinate) are the vertex
// stream some renderers take as it is, so the layout is fixed.
struct RageMeshVertex
{
	RageVector3 p;
	RageVector3 n;
	RageVector2 t;
	int8_t bone = -1;
	RageVector2 TextureMatrixScale = RageVector2( 1, 1 );
};
static_assert( sizeof( RageMeshVertex ) == 44, "mesh vertex layout" );

struct ModelTriangle
{
	uint16_t nVertexIndices[3] = {};
};

struct ModelMesh
{
	char szName[32] = {};
	int8_t nMaterialIndex = -1;
	std::vector<RageMeshVertex> Vertices;
	int8_t nBoneIndex = -1; // -1: the vertices carry their own bones
	std::vector<ModelTriangle> Triangles;
};
typedef ModelMesh msMesh;

#endif
