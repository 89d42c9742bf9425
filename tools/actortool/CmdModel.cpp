// actortool model: loads a Milkshape 3D ASCII model (or a ".model" file) as
// the model actor does, and prints its meshes, materials, bones and total
// frames; at --frame F also each bone's final matrix at that frame.
#include "ActorToolServices.h"
#include "CoreTool.h"
#include "ToolHost.h"
#include "core/global.h"
#include "actors/Model.h"
#include "actors/ModelManager.h"
#include "arch/Dialog/Dialog.h"
#include "core/RageUtil.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageModelGeometry.h"
#include "display/RageTexture.h"
#include "display/RageTextureManager.h"
#include "files/RageFileManager.h"
#include <cstdio>
#include <cstdlib>

namespace
{
const char *const MODEL_USAGE = "model FILE [--frame F]";

int RunModel( const std::vector<std::string> &args )
{
	std::string sFile;
	// Kept apart from the number because frame 0 is a valid request: --frame 0 prints matrices,
	// leaving the option out prints none.
	bool bFrame = false;
	float fFrame = 0;
	for( size_t i = 0; i < args.size(); ++i )
	{
		if( args[i] == "--frame" && i + 1 < args.size() ) { bFrame = true; fFrame = (float) atof( args[++i].c_str() ); }
		else if( args[i].compare( 0, 2, "--" ) != 0 && sFile.empty() ) sFile = args[i];
		else return CoreToolUsage( MODEL_USAGE );
	}
	if( sFile.empty() )
		return CoreToolUsage( MODEL_USAGE );

	int iRet = 0;
	{
		ActorToolServices services;
		// Declared after the services, so the model is destroyed while the texture and model
		// managers still exist.
		Model m;
		m.Load( HostAbsolutePath( sFile ) );
		// Missing geometry is how a failed load is recognised here; the details are left to the
		// log, and the exit code becomes 1.
		if( m.GetGeometry() == nullptr )
		{
			fprintf( stderr, "actortool: %s: no model loaded (see the log)\n", sFile.c_str() );
			iRet = 1;
		}
		else
		{
			const std::vector<msMesh> &meshes = m.GetGeometry()->m_Meshes;
			printf( "meshes %d\n", (int) meshes.size() );
			for( const msMesh &mesh : meshes )
				printf( "  \"%s\" material=%d bone=%d vertices=%d triangles=%d\n", mesh.szName, mesh.nMaterialIndex,
					mesh.nBoneIndex, (int) mesh.Vertices.size(), (int) mesh.Triangles.size() );
			printf( "materials %d\n", m.GetNumMaterials() );
			for( int i = 0; i < m.GetNumMaterials(); ++i )
			{
				const ModelMaterial &mat = m.GetMaterial( i );
				// May be null for a material without a texture, which prints as "none". In the
				// call below, the quoted file name is a temporary that lives until the printf has
				// finished, so its c_str() stays valid.
				const RageTexture *pTex = mat.diffuse.GetCurrentTexture();
				printf( "  \"%s\" diffuse=%g,%g,%g,%g texture=%s frames=%d sphere=%d\n", mat.sName.c_str(),
					mat.Diffuse.r, mat.Diffuse.g, mat.Diffuse.b, mat.Diffuse.a,
					pTex ? ( "\"" + pTex->GetID().filename + "\"" ).c_str() : "none",
					mat.diffuse.GetNumStates(), mat.diffuse.m_bSphereMapped );
			}
			// Null when the model has no active animation. The bone count is then 0, and --frame
			// prints nothing.
			const ModelAnimation *pAnim = m.GetActiveAnimation();
			printf( "bones %d\n", pAnim ? (int) pAnim->Bones.size() : 0 );
			if( pAnim )
				for( const AnimationBone &b : pAnim->Bones )
					printf( "  \"%s\" parent=\"%s\" position=%g,%g,%g rotation=%g,%g,%g keys=%d,%d\n", b.sName.c_str(), b.sParentName.c_str(),
						b.Position.x, b.Position.y, b.Position.z, b.Rotation.x, b.Rotation.y, b.Rotation.z,
						(int) b.PositionKeys.size(), (int) b.RotationKeys.size() );
			printf( "total frames %d\n", m.GetTotalFrames() );
			if( bFrame && pAnim )
			{
				// The animation is first put at the wanted frame, then stepped by zero time, so
				// that the poses are read for that frame and not for a later one.
				m.PlayAnimationFrame( "default", 1, fFrame );
				m.StepAnimation( 0 );
				printf( "frame %g\n", fFrame );
				// The index is shared between the poses and pAnim->Bones, so pose i has to belong
				// to bone i and there must be no more poses than bones.
				for( size_t i = 0; i < m.GetBonePoses().size(); ++i )
				{
					const RageMatrix &f = m.GetBonePoses()[i].mFinal;
					printf( "  \"%s\"", pAnim->Bones[i].sName.c_str() );
					// Each bracket is one row of the matrix, so a bone prints four groups of four
					// numbers after its name.
					for( int r = 0; r < 4; ++r )
						printf( " [%g %g %g %g]", f.m[r][0], f.m[r][1], f.m[r][2], f.m[r][3] );
					printf( "\n" );
				}
			}
		}
	}
	fflush( stdout );
	return iRet;
}
}

// Registers RunModel under the name "model". The option list here is separate from MODEL_USAGE, so
// both need changing together.
static CoreToolCommand g_Model( "model", "model FILE [--frame F]"
	"  (loads a Milkshape 3D ASCII or .model file as the model actor does; prints meshes, materials, bones, total frames, and at a frame the bones' final matrices)", RunModel );
