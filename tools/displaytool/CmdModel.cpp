// displaytool model: what the engine reads from a Milkshape 3D ASCII model.
#include "CoreTool.h"
#include "ToolHost.h"
#include "core/global.h"
#include "display/RageCompiledGeometry.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageModelGeometry.h"
#include "files/RageFileManager.h"
#include <cstdio>

namespace
{
const char *const MODEL_USAGE = "model FILE";

int Model( const std::vector<std::string> &args )
{
	if( args.size() != 1 )
		return CoreToolUsage( MODEL_USAGE );

	// The host root is mounted at the same path, so an absolute host path also works as an engine
	// path.
	FILEMAN = new RageFileManager( "displaytool" );
	FILEMAN->Mount( "dir", "/", "/" );
	RageDisplay_Recording display;
	DISPLAY = &display;

	int iRet = 0;
	{
		// The model lives in this inner scope so that it is destroyed while DISPLAY and FILEMAN
		// still exist; both go away just below.
		RageModelGeometry model;
		const CStdString sError = model.TryLoadMilkshapeAscii( HostAbsolutePath( args[0] ), false );
		if( !sError.empty() )
		{
			fprintf( stderr, "%s\n", sError.c_str() );
			iRet = 1;
		}
		else
		{
			for( size_t i = 0; i < model.m_Meshes.size(); ++i )
			{
				const msMesh &mesh = model.m_Meshes[i];
				printf( "mesh %d \"%s\" material %d vertices %d triangles %d bone %d\n", (int) i, mesh.szName,
					mesh.nMaterialIndex, (int) mesh.Vertices.size(), (int) mesh.Triangles.size(), mesh.nBoneIndex );
			}
			// The compiled geometry is read after a successful load only; on an error the branch
			// above has already printed the message and set the exit code.
			const RageCompiledGeometry &g = *model.m_pCompiledGeometry;
			printf( "totals vertices %d triangles %d\n", (int) g.GetTotalVertices(), (int) g.GetTotalTriangles() );
			// Without a vertex there is nothing to bound, so "none" is printed in place of
			// whatever the minimum and maximum hold.
			if( model.m_Meshes.empty() || g.GetTotalVertices() == 0 )
				printf( "bounds none\n" );
			else
				printf( "bounds (%g,%g,%g) (%g,%g,%g)\n", model.m_vMins.x, model.m_vMins.y, model.m_vMins.z,
					model.m_vMaxs.x, model.m_vMaxs.y, model.m_vMaxs.z );
			printf( "per-vertex bones %s\n", model.HasAnyPerVertexBones() ? "yes" : "no" );
		}
	}
	DISPLAY = nullptr;
	SAFE_DELETE( FILEMAN );
	return iRet;
}

const CoreToolCommand g_Model( "model", MODEL_USAGE, Model );
}
