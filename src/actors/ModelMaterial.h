#ifndef MODEL_MATERIAL_H
#define MODEL_MATERIAL_H
// One material of a model: lighting colours and two texture layers.
#include "actors/AnimatedTexture.h"
#include "core/RageTypes.h"

struct ModelMaterial
{
	CStdString sName;
	RageColor Ambient{ 0, 0, 0, 0 };
	RageColor Diffuse{ 0, 0, 0, 0 };
	RageColor Specular{ 0, 0, 0, 0 };
	RageColor Emissive{ 0, 0, 0, 0 };
	float fShininess = 0;
	float fTransparency = 0; // read and kept; drawing does not use it
	AnimatedTexture diffuse;
	AnimatedTexture alpha;

	bool NeedsNormals() const { return diffuse.m_bSphereMapped || alpha.m_bSphereMapped; }
};

#endif
