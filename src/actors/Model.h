#ifndef MODEL_H
#define MODEL_H
// An actor drawing a textured 3D model from Milkshape 3D ASCII files:
// meshes shared through MODELMAN, materials with animated textures, named
// keyframed skeletons skinned on the CPU, per-mesh texture replacements and
// texture matrices, cel shading with an outline pass, and a glow pass.
// Model files come with downloaded themes and songs: a broken one leaves
// the model empty, with a warning and a dialog, and the program goes on.
#include "actors/Actor.h"
#include "actors/ModelAnimation.h"
#include "actors/ModelMaterial.h"
#include "display/ModelTypes.h"
#include <map>
#include <memory>
#include <vector>

class RageModelGeometry;
class RageCompiledGeometry;
class RageTexture;

class Model: public Actor
{
public:
	Model();
	~Model() override;
	Model( const Model & ) = delete;

	bool EarlyAbortDraw() const override;
	void DrawPrimitives() override;
	void Update( float fDelta ) override;
	void PushSelf( lua_State *L ) override;
	int GetNumStates() const override;
	void SetState( int iNewState ) override;
	float GetAnimationLengthSeconds() const override;
	void SetSecondsIntoAnimation( float fSeconds ) override;
	virtual void SetStateOfMaterial( int iState, int iMaterial );
	virtual void SetAllTexturesAnimating( bool b );
	virtual void SetMaterialTexturesAnimating( bool b, int iMaterial );

	// "txt" (any case) and "model" files; anything else loads nothing.
	void Load( const CStdString &sPath );
	void LoadMilkshapeAscii( const CStdString &sPath ) { LoadFiles( sPath, sPath, sPath ); }
	void LoadFromModelFile( const CStdString &sPath );
	void LoadFromNode( const CStdString &sDir, const XmlNode *pNode ) override;
	void LoadFiles( const CStdString &sMeshesPath, const CStdString &sMaterialsPath, const CStdString &sBonesPath );
	// Replaces the material list; the old textures are released first.
	// False (after the warning) when the file is broken; a file that cannot
	// be opened is only reported.
	bool LoadMilkshapeAsciiMaterials( const CStdString &sPath );
	// False (after the warning) when the file is broken; the animation of
	// that name is then left out.
	bool LoadMilkshapeAsciiBones( const CStdString &sAniName, const CStdString &sPath );
	void Unload();

	void PlayAnimation( const CStdString &sAniName, float fPlayRate = 1 ) { m_fAnimFrame = 0; SelectAnimation( sAniName, fPlayRate ); }
	void PlayAnimationFrame( const CStdString &sAniName, float fPlayRate, float fFrame ) { m_fAnimFrame = fFrame; SelectAnimation( sAniName, fPlayRate ); }
	void SelectAnimation( const CStdString &sAniName, float fPlayRate = 1 );
	void StepAnimation( float fDelta );
	void SkinMeshes();

	void SetAnimationRate( float f ) { m_fAnimRate = f; }
	float GetAnimationRate() const { return m_fAnimRate; }
	float GetCurrentFrame() const { return m_fAnimFrame; }
	void SetCurrentFrame( float f ) { m_fAnimFrame = f; }
	// 0 without an active animation.
	int GetTotalFrames() const { return m_pActiveAnimation ? m_pActiveAnimation->nTotalFrames : 0; }
	const ModelAnimation *GetActiveAnimation() const { return m_pActiveAnimation; }
	const std::vector<BonePose> &GetBonePoses() const { return m_BonePoses; }

	const RageModelGeometry *GetGeometry() const { return m_pGeometry; }
	int GetNumMeshes() const;
	// The meshes as drawn: the skinned copy when there is one, else the
	// shared meshes.
	const std::vector<msMesh> &GetDrawnMeshes() const;
	const std::vector<msMesh> &GetSkinnedMeshes() const { return m_SkinnedMeshes; }
	const RageCompiledGeometry *GetSkinnedGeometry() const { return m_pSkinnedGeometry; }
	int GetNumMaterials() const { return (int) m_MaterialList.size(); }
	const ModelMaterial &GetMaterial( int i ) const { return *m_MaterialList[i]; }
	ModelMaterial &GetMaterial( int i ) { return *m_MaterialList[i]; }

	// Per mesh; the index must be below GetNumMeshes.  A stored texture
	// holds a texture-manager reference of its own, given back when it is
	// reset or replaced, and at Unload.
	void SetMeshTexture( int iMesh, RageTexture *pTexture );
	void SetMeshAlphaTexture( int iMesh, RageTexture *pTexture );
	RageTexture *GetMeshTexture( int iMesh ) const { return m_MeshTexture[iMesh]; }
	RageTexture *GetMeshAlphaTexture( int iMesh ) const { return m_MeshAlphaTexture[iMesh]; }
	void SetMeshTexTranslate( int iMesh, float x, float y ) { m_MeshTexTranslateX[iMesh] = x; m_MeshTexTranslateY[iMesh] = y; }
	void SetMeshTexTranslateX( int iMesh, float x ) { m_MeshTexTranslateX[iMesh] = x; }
	void SetMeshTexTranslateY( int iMesh, float y ) { m_MeshTexTranslateY[iMesh] = y; }
	void SetMeshTexScaleX( int iMesh, float x ) { m_MeshTexScaleX[iMesh] = x; }
	void SetMeshTexScaleY( int iMesh, float y ) { m_MeshTexScaleY[iMesh] = y; }
	void SetMeshTexRotate( int iMesh, float f ) { m_MeshTexRotate[iMesh] = f; }

	void SetOutlineColor( const RageColor &c ) { m_OutlineColor = c; }
	const RageColor &GetOutlineColor() const { return m_OutlineColor; }
	void SetOutlinesOnTop( bool b ) { m_bOutlinesOnTop = b; }
	void SetCelShaded( bool b ) { m_bCelShaded = b; }
	void SetInvertCelPass( bool b ) { m_bInvertCelPass = b; }

	static const char *const LOAD_ERROR_ID; // the dialog of broken model files

private:
	void DrawAllMeshes();
	void DrawOneMesh( int iMesh );
	// Rest-pose removal into this model's own copy of the meshes.
	void MakeBoneRelative();
	void ResetMeshTexture( RageTexture *&pSlot, RageTexture *pNew );
	// Warns and shows the dialog; the load is over and the model stays empty,
	// so a broken file never ends the program.
	void ReportLoadError( const CStdString &sError );

	bool m_bOutlinesOnTop = false;
	bool m_bCelShaded = false;
	bool m_bInvertCelPass = false;
	std::vector<RageTexture *> m_MeshTexture;
	std::vector<RageTexture *> m_MeshAlphaTexture;
	std::vector<float> m_MeshTexTranslateX, m_MeshTexTranslateY;
	std::vector<float> m_MeshTexScaleX, m_MeshTexScaleY;
	std::vector<float> m_MeshTexRotate;
	RageColor m_OutlineColor{ 0, 0, 0, 1 };
	// Pointers, so that textures never move when the list grows.
	std::vector<std::unique_ptr<ModelMaterial>> m_MaterialList;
	std::map<CStdString, ModelAnimation> m_Animations;
	ModelAnimation *m_pActiveAnimation = nullptr;
	float m_fAnimFrame = 0;
	float m_fAnimRate = 1;
	RageModelGeometry *m_pGeometry = nullptr;
	std::vector<BonePose> m_BonePoses;
	// This model's meshes relative to their bones' rest frames; the shared
	// geometry is never written.  Empty unless some vertex has a bone.
	std::vector<msMesh> m_BoneRelativeMeshes;
	RageCompiledGeometry *m_pSkinnedGeometry = nullptr;
	std::vector<msMesh> m_SkinnedMeshes;
	bool m_bNeedsNormals = false;
};

#endif
