/*
 * Loads a model from a mesh, a material and a bone file, animates it and offers it to Lua. The
 * loaders meet in LoadFiles, which reads materials first, since they decide whether normals are
 * needed, then takes shared geometry from MODELMAN, then the bones. Meshes with per-vertex bones
 * get private copies: MakeBoneRelative moves the vertices into bone space when an animation is
 * selected, and SkinMeshes poses them after each step. The per-mesh texture lists run parallel to
 * the geometry's meshes, and the Lua methods check mesh indices before they call the setters,
 * which do not.
 */
#include "core/global.h"
#include "actors/Model.h"
#include "actors/ActorLuaArgs.h"
#include "actors/ActorUtil.h"
#include "actors/ModelManager.h"
#include "arch/Dialog/Dialog.h"
#include "config/IniFile.h"
#include "config/XmlFile.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "display/MilkshapeLineReader.h"
#include "display/RageCompiledGeometry.h"
#include "display/RageDisplay.h"
#include "display/RageModelGeometry.h"
#include "display/RageTexture.h"
#include "display/RageTextureManager.h"
#include "files/RageFile.h"
#include "files/RageFileHelpers.h"
#include "themes/LuaBinding.h"

const char *const Model::LOAD_ERROR_ID = "MODEL_FILE_ERROR";

Model::Model()
{
	// With the depth buffer on, nearer faces hide farther ones in whatever order the meshes are
	// drawn.
	SetTextureWrapping( true );
	SetUseZBuffer( true );
	SetCullMode( CULL_BACK );
	m_iPolygonMode = 0;
	m_fLineWidth = 1;
}

Model::~Model()
{
	Unload();
}

void Model::ReportLoadError( const CStdString &sError )
{
	if( LOG )
		LOG->Warn( "%s", sError.c_str() );
	Dialog::OK( sError, LOAD_ERROR_ID );
}

namespace
{
// Reported the way the file format's own soft failures are: a warning and
// a dialog without an ID.
void WarnAndShow( const CStdString &sText )
{
	if( LOG )
		LOG->Warn( "%s", sText.c_str() );
	Dialog::OK( sText, "" );
}
}

void Model::Unload()
{
	// The geometry is shared between models, so it goes back to the manager and is not deleted
	// here. Unload leaves everything empty and may run twice in a row, as it does when
	// LoadFromModelFile goes on to LoadFiles.
	if( m_pGeometry != nullptr && MODELMAN != nullptr )
		MODELMAN->UnloadModel( m_pGeometry );
	m_pGeometry = nullptr;
	m_BonePoses.clear();
	m_MaterialList.clear();
	m_Animations.clear();
	// This pointed into the map just cleared.
	m_pActiveAnimation = nullptr;
	// Each slot must give back its reference before the lists are cleared, or the texture would
	// never be released.
	for( RageTexture *&p : m_MeshTexture )
		ResetMeshTexture( p, nullptr );
	for( RageTexture *&p : m_MeshAlphaTexture )
		ResetMeshTexture( p, nullptr );
	m_MeshTexture.clear();
	m_MeshAlphaTexture.clear();
	m_MeshTexTranslateX.clear();
	m_MeshTexTranslateY.clear();
	m_MeshTexScaleX.clear();
	m_MeshTexScaleY.clear();
	m_MeshTexRotate.clear();
	m_BoneRelativeMeshes.clear();
	m_SkinnedMeshes.clear();
	if( m_pSkinnedGeometry != nullptr )
	{
		// Unlike m_pGeometry, this geometry belongs to this model alone.
		if( DISPLAY )
			DISPLAY->DeleteCompiledGeometry( m_pSkinnedGeometry );
		else
			delete m_pSkinnedGeometry;
		m_pSkinnedGeometry = nullptr;
	}
	m_bNeedsNormals = false;
}

void Model::Load( const CStdString &sPath )
{
	if( sPath.empty() )
		return;
	// An extension other than these two, in any letter case, loads nothing and leaves the model as
	// it was.
	CStdString sExt = GetExtension( sPath );
	sExt.MakeLower();
	if( sExt == "txt" )
		LoadMilkshapeAscii( sPath );
	else if( sExt == "model" )
		LoadFromModelFile( sPath );
}

void Model::LoadFromNode( const CStdString &sDir, const XmlNode *pNode )
{
	Actor::LoadFromNode( sDir, pNode );

	CStdString sMeshes, sMaterials, sBones;
	pNode->GetAttrValue( "Meshes", sMeshes );
	pNode->GetAttrValue( "Materials", sMaterials );
	pNode->GetAttrValue( "Bones", sBones );
	// Each test counts as 0 or 1. None given is fine, as a script can load the parts later; one or
	// two are reported as an error.
	const int iGiven = !sMeshes.empty() + !sMaterials.empty() + !sBones.empty();
	if( iGiven == 0 )
		return;
	if( iGiven != 3 )
	{
		ReportLoadError( ssprintf( "The Model in \"%s\" names only some of Meshes, Materials and Bones; it needs all three.", sDir.c_str() ) );
		return;
	}
	// No separator is added, so sDir has to end in a slash.
	LoadFiles( sDir + sMeshes, sDir + sMaterials, sDir + sBones );
}

void Model::LoadFromModelFile( const CStdString &sPath )
{
	// Done before reading, so a file that fails leaves an empty model and not the previous one.
	Unload();

	IniFile ini;
	if( !ini.ReadFile( sPath ) )
	{
		WarnAndShow( ssprintf( "Model::LoadFromModelFile: Could not open \"%s\": %s", sPath.c_str(), ini.GetError().c_str() ) );
		return;
	}

	const char *const szKeys[] = { "Meshes", "Materials", "Bones" };
	CStdString sFiles[3];
	for( int i = 0; i < 3; ++i )
	{
		if( !ini.GetValue( "Model", szKeys[i], sFiles[i] ) )
		{
			WarnAndShow( ssprintf( "The model file '%s' is missing the value [Model] %s.", sPath.c_str(), szKeys[i] ) );
			return;
		}
		// The names are relative to the folder of the model file itself.
		sFiles[i] = Dirname( sPath ) + sFiles[i];
		SimplifyPath( sFiles[i] );
	}
	LoadFiles( sFiles[0], sFiles[1], sFiles[2] );
}

void Model::LoadFiles( const CStdString &sMeshesPath, const CStdString &sMaterialsPath, const CStdString &sBonesPath )
{
	Unload();

	// A material file that cannot be opened still counts as success, and the model loads without
	// materials; only a malformed one stops here.
	if( !LoadMilkshapeAsciiMaterials( sMaterialsPath ) )
	{
		Unload();
		return;
	}
	// One material that needs normals is enough to ask for them for the whole model.
	m_bNeedsNormals = false;
	for( const auto &pMat : m_MaterialList )
		m_bNeedsNormals |= pMat->NeedsNormals();

	if( MODELMAN == nullptr )
	{
		ReportLoadError( ssprintf( "Model \"%s\" cannot be loaded: there is no model manager.", sMeshesPath.c_str() ) );
		Unload();
		return;
	}
	CStdString sError;
	m_pGeometry = MODELMAN->LoadMilkshapeAscii( sMeshesPath, m_bNeedsNormals, sError );
	if( m_pGeometry == nullptr )
	{
		ReportLoadError( sError );
		Unload();
		return;
	}

	// Every list gets one entry per mesh, which is what lets a mesh index be used on all of them.
	// The starting values change nothing: no shift, scale 1, no rotation.
	for( const msMesh &mesh : m_pGeometry->m_Meshes )
	{
		m_MeshTexture.push_back( nullptr );
		m_MeshAlphaTexture.push_back( nullptr );
		m_MeshTexTranslateX.push_back( 0 );
		m_MeshTexTranslateY.push_back( 0 );
		m_MeshTexScaleX.push_back( 1 );
		m_MeshTexScaleY.push_back( 1 );
		m_MeshTexRotate.push_back( 0 );
		// Drawn with the default material instead (see DrawAllMeshes).
		if( mesh.nMaterialIndex >= (int) m_MaterialList.size() && LOG )
			LOG->Warn( "Model \"%s\" mesh \"%s\" references material index %i, but there are only %i materials",
				sMeshesPath.c_str(), mesh.szName, mesh.nMaterialIndex, (int) m_MaterialList.size() );
	}

	// MakeBoneRelative writes into this copy and does nothing while it is empty, so it must exist
	// before an animation is first selected. Without per-vertex bones the shared meshes are used
	// directly.
	if( m_pGeometry->HasAnyPerVertexBones() )
		m_BoneRelativeMeshes = m_pGeometry->m_Meshes;

	if( !LoadMilkshapeAsciiBones( "default", sBonesPath ) )
	{
		Unload();
		return;
	}
	PlayAnimation( "default", 1.0f );

	// Until this geometry exists SkinMeshes returns at once, so the next animation step is the
	// first to write posed vertices into it. The vertex lists must match m_BoneRelativeMeshes in
	// size, because SkinMeshes fills them by index.
	if( m_pGeometry->HasAnyPerVertexBones() && DISPLAY )
	{
		m_SkinnedMeshes = m_BoneRelativeMeshes;
		m_pSkinnedGeometry = DISPLAY->CreateCompiledGeometry();
		m_pSkinnedGeometry->Set( m_SkinnedMeshes, m_bNeedsNormals );
	}
}

bool Model::LoadMilkshapeAsciiMaterials( const CStdString &sPath )
{
	CStdString sFixedPath = sPath;
	sFixedPath.Replace( '\\', '/' );
	const CStdString sDir = Dirname( sFixedPath );

	RageFile f;
	if( !f.Open( sFixedPath, RageFile::READ ) )
	{
		WarnAndShow( ssprintf( "Model File '%s' materials could not be opened.", sFixedPath.c_str() ) );
		// Not fatal: the materials already held stay. False is kept for a file that opens but is
		// malformed.
		return true;
	}

	// Read whole before anything is replaced, so that a broken file leaves
	// no half list.
	std::vector<std::unique_ptr<ModelMaterial>> vNew;
	// The names wait here, beside the materials, because no texture is loaded before the whole
	// file has been read.
	struct TextureNames { CStdString sDiffuse, sAlpha; };
	std::vector<TextureNames> vTextures;
	bool bFound = false;
	MilkshapeLineReader in( f, sFixedPath );
	while( in.Next() )
	{
		if( in.IsOuterLineToSkip() )
			continue;
		// Lines that do not open a material section are passed over. If there are several sections
		// the last one wins, as each clears what was read before, and "Materials: 0" replaces the
		// old list with an empty one.
		int iNumMaterials;
		if( sscanf( in.Line(), "Materials: %d", &iNumMaterials ) != 1 )
			continue;
		if( iNumMaterials < 0 )
		{
			ReportLoadError( in.Error() );
			return false;
		}
		bFound = true;
		vNew.clear();
		vTextures.clear();
		for( int i = 0; i < iNumMaterials; ++i )
		{
			std::unique_ptr<ModelMaterial> pMat( new ModelMaterial );
			TextureNames names;
			// One material is a quoted name, four colours of four numbers each, shininess,
			// transparency, and the diffuse and alpha texture names. Every step is guarded by bOK,
			// so nothing more is read once one has failed.
			bool bOK = in.ReadQuoted( pMat->sName, 255 );
			RageColor *aColors[] = { &pMat->Ambient, &pMat->Diffuse, &pMat->Specular, &pMat->Emissive };
			for( RageColor *c : aColors )
				bOK = bOK && in.Next() && sscanf( in.Line(), "%f %f %f %f", &c->r, &c->g, &c->b, &c->a ) == 4;
			bOK = bOK && in.Next() && sscanf( in.Line(), "%f", &pMat->fShininess ) == 1;
			bOK = bOK && in.Next() && sscanf( in.Line(), "%f", &pMat->fTransparency ) == 1;
			bOK = bOK && in.Next();
			// The line has to be there, but the result of parsing it is not tested. An empty name
			// later means that there is no such texture.
			if( bOK )
				MilkshapeLineReader::ParseQuoted( in.Line(), names.sDiffuse, 255 );
			bOK = bOK && in.Next();
			if( bOK )
				MilkshapeLineReader::ParseQuoted( in.Line(), names.sAlpha, 255 );
			if( !bOK )
			{
				ReportLoadError( in.Error() );
				return false;
			}
			vNew.push_back( std::move( pMat ) );
			vTextures.push_back( names );
		}
	}
	if( !bFound )
		return true;

	// The old materials give back their textures before the new load theirs.
	m_MaterialList = std::move( vNew );
	// vTextures was filled together with the materials, so the same index fits both.
	for( size_t i = 0; i < m_MaterialList.size(); ++i )
	{
		ModelMaterial &mat = *m_MaterialList[i];
		const CStdString *aNames[] = { &vTextures[i].sDiffuse, &vTextures[i].sAlpha };
		AnimatedTexture *aTextures[] = { &mat.diffuse, &mat.alpha };
		for( int k = 0; k < 2; ++k )
		{
			if( aNames[k]->empty() )
				continue;
			CStdString sTexPath = sDir + *aNames[k];
			sTexPath.Replace( '\\', '/' );
			SimplifyPath( sTexPath );
			// A missing or unreadable texture is reported, but the material stays and the load
			// still succeeds.
			if( !IsAFile( sTexPath ) )
			{
				WarnAndShow( ssprintf( "'%s' references a texture '%s' that does not exist", sFixedPath.c_str(), sTexPath.c_str() ) );
				continue;
			}
			const CStdString sError = aTextures[k]->Load( sTexPath );
			if( !sError.empty() )
				ReportLoadError( sError );
		}
	}
	return true;
}

bool Model::LoadMilkshapeAsciiBones( const CStdString &sAniName, const CStdString &sPath )
{
	// The active animation may be the one replaced.
	if( m_pActiveAnimation != nullptr && m_pActiveAnimation->m_sName == sAniName )
	{
		// Clearing the pointer also makes SelectAnimation bind the vertices to the new bones: it
		// returns early for an animation that is already active, even if its contents have been
		// replaced. The animation therefore stands still until it is played again.
		m_pActiveAnimation = nullptr;
		m_BonePoses.clear();
	}
	ModelAnimation anim;
	const CStdString sError = anim.LoadMilkshapeAsciiBones( sAniName, sPath );
	if( !sError.empty() )
	{
		// A failed load also removes an older animation of the same name. The pointer to it, if it
		// was active, was dropped above.
		ReportLoadError( sError );
		m_Animations.erase( sAniName );
		return false;
	}
	m_Animations[sAniName] = std::move( anim );
	return true;
}

int Model::GetNumMeshes() const
{
	return m_pGeometry ? (int) m_pGeometry->m_Meshes.size() : 0;
}

const std::vector<msMesh> &Model::GetDrawnMeshes() const
{
	static const std::vector<msMesh> s_Empty;
	// The skinned copy has the same meshes in the same order as the shared geometry, so a mesh
	// index means the same in both. The static empty list gives the reference something to refer
	// to when no model is loaded.
	if( m_pSkinnedGeometry != nullptr )
		return m_SkinnedMeshes;
	return m_pGeometry ? m_pGeometry->m_Meshes : s_Empty;
}

void Model::ResetMeshTexture( RageTexture *&pSlot, RageTexture *pNew )
{
	if( pSlot != nullptr && TEXTUREMAN )
		TEXTUREMAN->UnloadTexture( pSlot );
	// The slot holds a reference of its own, separate from the caller's. A null pNew just empties
	// the slot.
	pSlot = ( pNew && TEXTUREMAN ) ? TEXTUREMAN->AddReference( pNew ) : nullptr;
}

// The index is not checked here; callers must make sure it is below GetNumMeshes, as SetTextureOf
// and MODEL_MESH do.
void Model::SetMeshTexture( int iMesh, RageTexture *pTexture ) { ResetMeshTexture( m_MeshTexture[iMesh], pTexture ); }
void Model::SetMeshAlphaTexture( int iMesh, RageTexture *pTexture ) { ResetMeshTexture( m_MeshAlphaTexture[iMesh], pTexture ); }

// Animation

void Model::SelectAnimation( const CStdString &sAniName, float fPlayRate )
{
	// An unknown name changes nothing, so the current animation plays on. For the animation
	// already active only the rate changes, and it does not start over.
	const auto it = m_Animations.find( sAniName );
	if( it == m_Animations.end() )
		return;
	m_fAnimRate = fPlayRate;
	if( m_pActiveAnimation == &it->second )
		return;

	// The order matters: InitPoses has to fill m_BonePoses before MakeBoneRelative reads
	// mAbsolute, and UpdateBones has to pose the bones before SkinMeshes reads mFinal. The frame
	// counter is not reset here.
	m_pActiveAnimation = &it->second;
	m_pActiveAnimation->InitPoses( m_BonePoses );
	MakeBoneRelative();
	m_pActiveAnimation->UpdateBones( m_fAnimFrame, m_BonePoses );
	SkinMeshes();
}

void Model::MakeBoneRelative()
{
	if( m_pGeometry == nullptr || m_BoneRelativeMeshes.empty() )
		return;
	// From the shared vertices every time, so that a second switch does not
	// shift them again.
	const std::vector<msMesh> &vSource = m_pGeometry->m_Meshes;
	for( size_t i = 0; i < vSource.size() && i < m_BoneRelativeMeshes.size(); ++i )
		for( size_t j = 0; j < vSource[i].Vertices.size(); ++j )
		{
			const RageMeshVertex &src = vSource[i].Vertices[j];
			RageMeshVertex &dst = m_BoneRelativeMeshes[i].Vertices[j];
			dst.p = src.p;
			const int b = src.bone;
			if( b < 0 || b >= (int) m_BonePoses.size() )
				continue; // a bone the animation lacks: left unbound
			// Undoes the bone's placement: first its position is subtracted, then its rotation is
			// reversed. The transpose equals the inverse only for a pure rotation, so the bone
			// matrices must carry no scale. For an unrotated bone at (10, 0, 0), a vertex at (12,
			// 3, 0) becomes (2, 3, 0).
			const RageMatrix &abs = m_BonePoses[b].mAbsolute;
			RageVector3 v( src.p.x - abs.m[3][0], src.p.y - abs.m[3][1], src.p.z - abs.m[3][2] );
			RageMatrix inv;
			RageMatrixTranspose( &inv, &abs );
			RageVec3TransformNormal( &dst.p, &v, &inv );
		}
}

void Model::StepAnimation( float fDelta )
{
	if( m_pGeometry == nullptr || m_pGeometry->m_Meshes.empty() || m_pActiveAnimation == nullptr )
		return;
	// Animations run at 30 frames a second at rate 1, so half a second moves 15 frames. The sum is
	// made in double and rounded to float once.
	m_fAnimFrame = float( m_fAnimFrame + double( m_fAnimRate ) * fDelta * 30 );
	const float fTotal = (float) m_pActiveAnimation->nTotalFrames;
	// Subtracting the length, not setting 0, keeps the fraction and so the smoothness of the loop:
	// with 60 frames, 60.5 goes on at 0.5.
	if( m_fAnimFrame >= fTotal )
		m_fAnimFrame -= fTotal;
	m_pActiveAnimation->UpdateBones( m_fAnimFrame, m_BonePoses );
	SkinMeshes();
}

void Model::SkinMeshes()
{
	if( m_pGeometry == nullptr || m_pSkinnedGeometry == nullptr )
		return;
	for( size_t i = 0; i < m_BoneRelativeMeshes.size() && i < m_SkinnedMeshes.size(); ++i )
	{
		const std::vector<RageMeshVertex> &vIn = m_BoneRelativeMeshes[i].Vertices;
		std::vector<RageMeshVertex> &vOut = m_SkinnedMeshes[i].Vertices;
		for( size_t j = 0; j < vIn.size(); ++j )
		{
			const RageMeshVertex &in = vIn[j];
			RageMeshVertex &out = vOut[j];
			const int b = in.bone;
			// MakeBoneRelative left such a vertex in model space, so it is copied as it is.
			if( b < 0 || b >= (int) m_BonePoses.size() )
			{
				out.p = in.p;
				out.n = in.n;
				continue;
			}
			// A position takes the bone's rotation and translation; a normal is a direction and
			// must take the rotation alone.
			const RageMatrix &m = m_BonePoses[b].mFinal;
			RageVec3TransformCoord( &out.p, &in.p, &m );
			RageVec3TransformNormal( &out.n, &in.n, &m );
		}
	}
	// Handed over once, after all meshes are posed, since Change takes the whole list.
	m_pSkinnedGeometry->Change( m_SkinnedMeshes );
}

void Model::Update( float fDelta )
{
	Actor::Update( fDelta );
	StepAnimation( fDelta );
	// Runs even when StepAnimation returned early, so textures animate on a model without an
	// active bone animation.
	for( const auto &pMat : m_MaterialList )
	{
		pMat->diffuse.Update( fDelta );
		pMat->alpha.Update( fDelta );
	}
}

// Material textures

int Model::GetNumStates() const
{
	// Only the diffuse textures count, so an alpha texture with more states does not raise the
	// number. Without materials the result is 0.
	int iMax = 0;
	for( const auto &pMat : m_MaterialList )
		iMax = std::max( iMax, pMat->diffuse.GetNumStates() );
	return iMax;
}

void Model::SetState( int iNewState )
{
	// Diffuse and alpha get the same state number, which keeps the two in step.
	for( const auto &pMat : m_MaterialList )
	{
		pMat->diffuse.SetState( iNewState );
		pMat->alpha.SetState( iNewState );
	}
}

float Model::GetAnimationLengthSeconds() const
{
	// The longest diffuse animation decides; alpha textures are left out, as in GetNumStates.
	float fMax = 0;
	for( const auto &pMat : m_MaterialList )
		fMax = std::max( fMax, pMat->diffuse.GetAnimationLengthSeconds() );
	return fMax;
}

void Model::SetSecondsIntoAnimation( float fSeconds )
{
	for( const auto &pMat : m_MaterialList )
	{
		pMat->diffuse.SetSecondsIntoAnimation( fSeconds );
		pMat->alpha.SetSecondsIntoAnimation( fSeconds );
	}
}

void Model::SetStateOfMaterial( int iState, int iMaterial )
{
	// A bad index is quietly ignored here, while the Lua methods report it before they get this
	// far.
	if( iMaterial < 0 || iMaterial >= (int) m_MaterialList.size() )
		return;
	m_MaterialList[iMaterial]->diffuse.SetState( iState );
	m_MaterialList[iMaterial]->alpha.SetState( iState );
}

void Model::SetAllTexturesAnimating( bool b )
{
	for( const auto &pMat : m_MaterialList )
	{
		// Only the flags change; the state now shown stays.
		pMat->diffuse.m_bAnimating = b;
		pMat->alpha.m_bAnimating = b;
	}
}

void Model::SetMaterialTexturesAnimating( bool b, int iMaterial )
{
	if( iMaterial < 0 || iMaterial >= (int) m_MaterialList.size() )
		return;
	m_MaterialList[iMaterial]->diffuse.m_bAnimating = b;
	m_MaterialList[iMaterial]->alpha.m_bAnimating = b;
}

// Lua

void Model::PushSelf( lua_State *L )
{
	LuaBinding<Model>::PushSelf( L, this );
}

namespace
{
using namespace ActorLuaArgs;

// The mesh index argument; outside the list a Lua error (raised by the
// thunk once the method's frame is gone).
bool MeshArg( Model *p, lua_State *L, int i, int &iMesh )
{
	// The index is stored even when it is refused, so the caller can name it in the error. Three
	// meshes accept 0 to 2, and a model without geometry accepts none.
	iMesh = I( L, i );
	return iMesh >= 0 && iMesh < p->GetNumMeshes();
}
bool MaterialArg( Model *p, lua_State *L, int i, int &iMaterial )
{
	iMaterial = I( L, i );
	return iMaterial >= 0 && iMaterial < p->GetNumMaterials();
}

bool Bool( lua_State *L, int i )
{
	// The type is checked first because lua_toboolean alone takes any value, and counts the number
	// 0 as true.
	luaL_checktype( L, i, LUA_TBOOLEAN );
	return lua_toboolean( L, i ) != 0;
}

#define MODEL_METHOD( name, ... ) { name, []( Model *p, lua_State *L ) -> int { __VA_ARGS__; return 0; } }
// The pasted body can use iMesh, already checked, and finds its own arguments from index 2 on.
#define MODEL_MESH( name, ... ) { name, []( Model *p, lua_State *L ) -> int { int iMesh; \
	if( !MeshArg( p, L, 1, iMesh ) ) { return LuaBindingError( L, "Mesh %d does not exist", iMesh ); } \
	__VA_ARGS__; return 0; } }

int SetTextureOf( Model *p, lua_State *L, bool bAlpha )
{
	int iMesh;
	const bool bOK = MeshArg( p, L, 1, iMesh );
	// Runs before the mesh error is returned, so when both arguments are wrong the one
	// CheckTexture raises comes first.
	RageTexture *pTexture = CheckTexture( L, 2 );
	if( !bOK )
		return LuaBindingError( L, "Mesh %d does not exist", iMesh );
	if( pTexture == nullptr )
		return LuaBindingError( L, "Argument 2 of %s must be a texture", bAlpha ? "SetAlphaTexture" : "SetTexture" );
	if( bAlpha )
		p->SetMeshAlphaTexture( iMesh, pTexture );
	else
		p->SetMeshTexture( iMesh, pTexture );
	return 0;
}

// Loading bones does not start them: a script has to call "playanimation" afterwards, also when it
// replaces the animation now playing.
const LuaMethod<Model> g_ModelMethods[] = {
	MODEL_METHOD( "playanimation", const char *s = luaL_checkstring( L, 1 ); const float r = F( L, 2 ); p->PlayAnimation( s, r ) ),
	MODEL_METHOD( "playanimationframe", const char *s = luaL_checkstring( L, 1 ); const float r = F( L, 2 ), f = F( L, 3 ); p->PlayAnimationFrame( s, r, f ) ),
	MODEL_METHOD( "SetAnimationRate", p->SetAnimationRate( F( L, 1 ) ) ),
	{ "GetCurrentFrame", []( Model *p, lua_State *L ) -> int { lua_pushnumber( L, p->GetCurrentFrame() ); return 1; } },
	{ "GetTotalFrames", []( Model *p, lua_State *L ) -> int { lua_pushnumber( L, p->GetTotalFrames() ); return 1; } },
	{ "SetTexture", []( Model *p, lua_State *L ) -> int { return SetTextureOf( p, L, false ); } },
	{ "SetAlphaTexture", []( Model *p, lua_State *L ) -> int { return SetTextureOf( p, L, true ); } },
	MODEL_MESH( "ResetTexture", p->SetMeshTexture( iMesh, nullptr ) ),
	MODEL_MESH( "ResetAlphaTexture", p->SetMeshAlphaTexture( iMesh, nullptr ) ),
	MODEL_MESH( "SetTextureTranslateX", p->SetMeshTexTranslateX( iMesh, F( L, 2 ) ) ),
	MODEL_MESH( "SetTextureTranslateY", p->SetMeshTexTranslateY( iMesh, F( L, 2 ) ) ),
	MODEL_MESH( "SetTextureScaleX", p->SetMeshTexScaleX( iMesh, F( L, 2 ) ) ),
	MODEL_MESH( "SetTextureScaleY", p->SetMeshTexScaleY( iMesh, F( L, 2 ) ) ),
	MODEL_MESH( "SetTextureScale", const float x = F( L, 2 ), y = F( L, 3 ); p->SetMeshTexScaleX( iMesh, x ); p->SetMeshTexScaleY( iMesh, y ) ),
	MODEL_MESH( "SetTextureRotate", p->SetMeshTexRotate( iMesh, F( L, 2 ) ) ),
	MODEL_METHOD( "SetPolygonMode", p->m_iPolygonMode = I( L, 1 ) ),
	MODEL_METHOD( "SetLineWidth", p->m_fLineWidth = F( L, 1 ) ),
	MODEL_METHOD( "SetLineColor", p->SetOutlineColor( Color( L, 1 ) ) ),
	MODEL_METHOD( "SetUseZBuffer", p->SetUseZBuffer( Bool( L, 1 ) ) ),
	MODEL_METHOD( "setstate", p->SetState( I( L, 1 ) ) ),
	{ "setstateone", []( Model *p, lua_State *L ) -> int {
		// Here the state comes first and the material second, unlike the mesh methods, whose index
		// is argument 1.
		const int iState = I( L, 1 );
		int iMaterial;
		if( !MaterialArg( p, L, 2, iMaterial ) )
			return LuaBindingError( L, "Material %d does not exist", iMaterial );
		p->SetStateOfMaterial( iState, iMaterial );
		return 0;
	} },
	MODEL_METHOD( "animate", p->SetAllTexturesAnimating( Bool( L, 1 ) ) ),
	{ "animateone", []( Model *p, lua_State *L ) -> int {
		const bool b = Bool( L, 1 );
		int iMaterial;
		if( !MaterialArg( p, L, 2, iMaterial ) )
			return LuaBindingError( L, "Material %d does not exist", iMaterial );
		p->SetMaterialTexturesAnimating( b, iMaterial );
		return 0;
	} },
	MODEL_METHOD( "SetOutlinesOnTop", p->SetOutlinesOnTop( Bool( L, 1 ) ) ),
	MODEL_METHOD( "SetCelShaded", p->SetCelShaded( Bool( L, 1 ) ) ),
	MODEL_METHOD( "SetInvertCelPass", p->SetInvertCelPass( Bool( L, 1 ) ) ),
	MODEL_METHOD( "LoadMilkshapeAsciiBones", const char *n = luaL_checkstring( L, 1 ); const char *s = luaL_checkstring( L, 2 ); p->LoadMilkshapeAsciiBones( n, s ) ),
	MODEL_METHOD( "LoadMilkshapeAsciiMaterials", p->LoadMilkshapeAsciiMaterials( luaL_checkstring( L, 1 ) ) ),
	MODEL_METHOD( "LoadMilkshapeAscii", p->LoadMilkshapeAscii( luaL_checkstring( L, 1 ) ) ),
	{ nullptr, nullptr }
};

// The caller owns the new actor. A failed load is not passed on: the files are reported while
// loading, and the actor comes back without geometry.
Actor *CreateModel( const CStdString &sDir, const XmlNode *pNode )
{
	Model *p = new Model;
	p->LoadFromNode( sDir, pNode );
	return p;
}

Actor *MakeModelFromPath( const CStdString &sPath )
{
	Model *p = new Model;
	p->Load( sPath );
	return p;
}

// Installs the function during static initialisation, so that a path recognised as a model gives a
// Model actor.
const bool g_bModelFromPath = ( ActorUtil::SetMakeFromPathFn( ActorUtil::FT_Model, &MakeModelFromPath ), true );
}

// Naming Actor as the base gives scripts the general actor methods on a model as well.
REGISTER_LUA_DERIVED_CLASS( Model, Actor, g_ModelMethods )
REGISTER_ACTOR_CLASS_WITH_NAME( "Model", &CreateModel )
