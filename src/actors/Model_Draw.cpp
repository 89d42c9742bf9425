// Drawing of the model actor: lit material passes with two texture layers,
// the glow pass, and cel shading as an outline pass plus a fill pass.
#include "core/global.h"
#include "actors/Model.h"
#include "config/PrefsManager.h"
#include "display/RageCompiledGeometry.h"
#include "display/RageDisplay.h"
#include "display/RageModelGeometry.h"
#include "display/RageShaderProgram.h"
#include "display/RageTexture.h"

namespace
{
// No texture becomes handle 0, which unbinds the unit.
unsigned Handle( const RageTexture *p ) { return p ? p->GetTextureHandle() : 0; }

RageColor Modulate( const RageColor &a, const RageColor &b )
{
	return RageColor( a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a );
}
}

// The drawing code reads m_pGeometry without a null check, so an empty model has to be stopped
// here.
bool Model::EarlyAbortDraw() const
{
	return m_pGeometry == nullptr || m_pGeometry->m_Meshes.empty();
}

// Without cel shading the meshes are drawn once. With it, DrawAllMeshes runs twice, and the glow
// and diffuse alpha set before each run select which of its passes takes effect.
void Model::DrawPrimitives()
{
	const PolygonMode pm = m_iPolygonMode == 1 ? POLYGON_LINE : POLYGON_FILL;
	if( !m_bCelShaded )
	{
		const bool bWireFrame = PREFSMAN != nullptr && PREFSMAN->m_bWireFrame.Get();
		DISPLAY->SetPolygonMode( bWireFrame ? POLYGON_LINE : pm );
		if( m_iPolygonMode == 1 )
			DISPLAY->SetLineWidth( m_fLineWidth );
		DrawAllMeshes();
		return;
	}

	// Diffuse alpha 0 switches off the lit pass, so what remains is the glow pass, drawn as lines
	// in the outline colour. Depth writes are off so that the outline cannot hide the fill. When
	// the model itself is drawn as lines, the outline is 4 wider, or it would vanish beneath them.
	auto OutlinePass = [&]() {
		SetGlow( m_OutlineColor );
		SetDiffuseAlpha( 0 );
		DISPLAY->SetPolygonMode( POLYGON_LINE );
		DISPLAY->SetLineWidth( m_iPolygonMode == 1 ? m_fLineWidth + 4 : m_fLineWidth );
		SetZWrite( false );
		DrawAllMeshes();
	};
	// The reverse of the outline: glow alpha 0 drops the glow pass, and diffuse alpha 1 brings the
	// lit pass back.
	auto FillPass = [&]() {
		SetGlow( RageColor( 1, 1, 1, 0 ) );
		SetDiffuseAlpha( 1 );
		DISPLAY->SetPolygonMode( pm );
		DISPLAY->SetLineWidth( m_fLineWidth );
		SetZWrite( true );
		DrawAllMeshes();
	};
	if( m_bOutlinesOnTop )
	{
		FillPass();
		OutlinePass();
	}
	else
	{
		OutlinePass();
		FillPass();
	}
}

void Model::DrawAllMeshes()
{
	SetGlobalRenderStates();
	if( m_bCelShaded )
		DISPLAY->SetCullMode( GetCullMode() );

	const TweenState &s = PeekDestTweenState(); // the state being drawn
	const RageColor D = s.diffuse[0];
	const RageColor G = s.glow;
	if( D.a < 0.001f && G.a < 0.001f )
		return;

	if( !m_bCelShaded || m_bInvertCelPass )
		DISPLAY->Scale( 1, -1, 1 );

	const int iNumMeshes = (int) m_pGeometry->m_Meshes.size();
	auto MaterialOf = [&]( int i ) -> ModelMaterial * {
		// An index beyond the list draws like no material at all.
		const int m = m_pGeometry->m_Meshes[i].nMaterialIndex;
		return m >= 0 && m < (int) m_MaterialList.size() ? m_MaterialList[m].get() : nullptr;
	};

	// The lit pass, skipped at diffuse alpha 0, as in the outline pass.
	if( D.a > 0 )
	{
		DISPLAY->SetTextureModeModulate();
		for( int i = 0; i < iNumMeshes; ++i )
		{
			ModelMaterial *pMat = MaterialOf( i );
			if( pMat == nullptr )
			{
				// The colours are emissive, ambient, diffuse and specular, followed by the
				// shininess. A mesh without a material gets a plain grey.
				DISPLAY->SetMaterial( RageColor( 0, 0, 0, 0 ), RageColor( 0.2f, 0.2f, 0.2f, 1 ),
					RageColor( 0.7f, 0.7f, 0.7f, 1 ), RageColor( 0.2f, 0.2f, 0.2f, 1 ), 1 );
				// Textures and sphere mapping of the previous mesh would otherwise carry over.
				DISPLAY->ClearAllTextures();
				DISPLAY->SetSphereEnvironmentMapping( false );
				DrawOneMesh( i );
				continue;
			}

			const ModelMaterial &M = *pMat;
			// The actor's colour tints all but the specular part: a material diffuse of 0.8 under
			// an actor diffuse of 0.5 gives 0.4.
			DISPLAY->SetMaterial( Modulate( M.Emissive, D ), Modulate( M.Ambient, D ), Modulate( M.Diffuse, D ), M.Specular, M.fShininess );
			// Paired with the pop at the end of the loop body, so one mesh's scroll, scale and
			// rotation do not reach the next.
			DISPLAY->TexturePushMatrix();
			const RageVector2 vScroll = M.diffuse.GetTextureTranslate();
			// The material's own scrolling belongs to its own textures, so a replacement on either
			// layer turns it off. The per-mesh translation below applies in both cases.
			if( ( vScroll.x != 0 || vScroll.y != 0 ) && m_MeshTexture[i] == nullptr && m_MeshAlphaTexture[i] == nullptr )
				DISPLAY->TextureTranslate( vScroll.x, vScroll.y, 0 );
			DISPLAY->TextureTranslate( m_MeshTexTranslateX[i], m_MeshTexTranslateY[i], 0 );
			DISPLAY->TextureScale( m_MeshTexScaleX[i], m_MeshTexScaleY[i], 1 );
			DISPLAY->TextureRotate( m_MeshTexRotate[i] );

			RageTexture *T0 = m_MeshTexture[i] ? m_MeshTexture[i] : M.diffuse.GetCurrentTexture();
			RageTexture *A0 = m_MeshAlphaTexture[i] ? m_MeshAlphaTexture[i] : M.alpha.GetCurrentTexture();
			// The material's own alpha texture decides whether there is a second layer; a
			// replacement changes which texture is drawn in it.
			const bool bAlphaLayer = M.alpha.GetCurrentTexture() != nullptr;

			// With a single texture unit the mesh is drawn twice, the alpha layer being added over
			// the first result. With two or more, both layers go into one draw.
			if( DISPLAY->GetNumTextureUnits() < 2 )
			{
				DISPLAY->SetTexture( 0, Handle( T0 ) );
				SetTextureRenderStates();
				DISPLAY->SetSphereEnvironmentMapping( M.diffuse.m_bSphereMapped );
				DrawOneMesh( i );
				if( bAlphaLayer )
				{
					DISPLAY->SetTexture( 0, Handle( A0 ) );
					SetTextureRenderStates();
					DISPLAY->SetSphereEnvironmentMapping( M.alpha.m_bSphereMapped );
					DISPLAY->SetBlendMode( BLEND_ADD );
					DISPLAY->SetTextureFiltering( m_bTextureFiltering );
					DrawOneMesh( i );
				}
			}
			else
			{
				DISPLAY->SetTexture( 0, Handle( T0 ) );
				SetTextureRenderStates();
				DISPLAY->SetSphereEnvironmentMapping( M.diffuse.m_bSphereMapped );
				if( bAlphaLayer )
				{
					DISPLAY->SetTexture( 1, Handle( A0 ) );
					SetTextureRenderStates();
					DISPLAY->SetSphereEnvironmentMapping( M.alpha.m_bSphereMapped );
					DISPLAY->SetTextureModeAdd();
					DISPLAY->SetTextureFiltering( m_bTextureFiltering );
				}
				else
				{
					// Unit 1 may still hold the alpha texture of an earlier mesh, as the cleanup
					// after the draw empties unit 0 alone.
					DISPLAY->SetTexture( 1, 0 );
					DISPLAY->SetTexture( 0, Handle( T0 ) );
				}
				DrawOneMesh( i );
				DISPLAY->SetTexture( 0, 0 );
				DISPLAY->SetSphereEnvironmentMapping( false );
			}
			DISPLAY->TexturePopMatrix();
		}
		DISPLAY->SetSphereEnvironmentMapping( false );
		DISPLAY->SetBlendMode( BLEND_NORMAL );
	}

	// The glow colour takes the diffuse slot and the other colours are zero, so the actor's
	// diffuse colour plays no part here.
	if( G.a > 0.0001f )
	{
		DISPLAY->SetTextureModeGlow();
		for( int i = 0; i < iNumMeshes; ++i )
		{
			DISPLAY->SetMaterial( RageColor( 0, 0, 0, 0 ), RageColor( 0, 0, 0, 0 ), G, RageColor( 0, 0, 0, 0 ), 1 );
			DISPLAY->ClearAllTextures();
			if( const ModelMaterial *pMat = MaterialOf( i ) )
			{
				DISPLAY->SetTexture( 0, Handle( pMat->diffuse.GetCurrentTexture() ) );
				SetTextureRenderStates();
			}
			DrawOneMesh( i );
		}
	}

	// Back to filled polygons, so that line mode does not spill into whatever is drawn next.
	DISPLAY->SetPolygonMode( POLYGON_FILL );
}

// Draws one mesh under its bone's posed transform, if it has one. The matrix push and pop hang on
// the same flag and must stay paired.
void Model::DrawOneMesh( int iMesh )
{
	const msMesh &mesh = m_pGeometry->m_Meshes[iMesh];
	// A bone the active animation lacks (or no animation at all) leaves
	// the mesh where the file put it.
	const bool bBound = mesh.nBoneIndex >= 0 && mesh.nBoneIndex < (int) m_BonePoses.size();
	if( bBound )
	{
		DISPLAY->PushMatrix();
		// The bone's transform applies to the mesh first, then the actor's.
		DISPLAY->PostMultMatrix( m_BonePoses[mesh.nBoneIndex].mFinal );
	}

	RageShaderProgram *pShader = GetShaderProgram();
	if( pShader != nullptr && pShader->IsCompiled() )
	{
		// The uniform receives the mesh index, not the index of the mesh's material.
		pShader->SetUniform1i( "materialId", iMesh );
		DISPLAY->SetShader( pShader );
	}

	// The compiled geometry and the mesh list passed with it must describe the same copy, skinned
	// or shared.
	const RageCompiledGeometry *pGeom = m_pSkinnedGeometry ? m_pSkinnedGeometry : m_pGeometry->m_pCompiledGeometry;
	DISPLAY->DrawCompiledGeometry( pGeom, iMesh, GetDrawnMeshes() );

	DISPLAY->ClearShader();
	if( bBound )
		DISPLAY->PopMatrix();
}
