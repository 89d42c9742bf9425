// The Milkshape 3D ASCII model reader on arbitrary bytes, read from a file of
// the memory driver. Beyond not crashing: a model it accepts must be whole
// (every triangle inside its mesh, the compiled layout matching the meshes),
// and one it refuses must say why and keep no meshes.
#include "core/global.h"
#include "display/RageCompiledGeometry.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageModelGeometry.h"
#include "files/RageFileBasic.h"
#include "files/RageFileDriverMem.h"

#include <cstdint>
#include <memory>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size )
{
	static RageFileDriverMem *s_pMem = new RageFileDriverMem;
	static RageDisplay_Recording *s_pDisplay = [] {
		RageDisplay_Recording *p = new RageDisplay_Recording;
		p->SetCountOnly( true );
		DISPLAY = p;
		return p;
	}();
	(void) s_pDisplay;

	int iError;
	{
		std::unique_ptr<RageFileBasic> pOut( s_pMem->Open( "model.txt", 2, iError ) );
		CHECK( pOut != nullptr );
		CHECK( pOut->Write( data, size ) == (int) size );
	}
	std::unique_ptr<RageFileBasic> pIn( s_pMem->Open( "model.txt", 1, iError ) );
	CHECK( pIn != nullptr );

	RageModelGeometry model;
	const CStdString sError = model.TryLoadMilkshapeAscii( *pIn, "model.txt", true );
	if( !sError.empty() )
	{
		CHECK( model.m_Meshes.empty() );
		return 0;
	}

	const RageCompiledGeometry &g = *model.m_pCompiledGeometry;
	CHECK( g.GetMeshInfo().size() == model.m_Meshes.size() );
	size_t iVertices = 0, iTriangles = 0;
	for( const msMesh &mesh : model.m_Meshes )
	{
		CHECK( strlen( mesh.szName ) < sizeof( mesh.szName ) );
		for( const ModelTriangle &t : mesh.Triangles )
			for( uint16_t i : t.nVertexIndices )
				CHECK( i < mesh.Vertices.size() );
		iVertices += mesh.Vertices.size();
		iTriangles += mesh.Triangles.size();
	}
	CHECK( g.GetTotalVertices() == iVertices );
	CHECK( g.GetTotalTriangles() == iTriangles );
	for( size_t i = 0; i < model.m_Meshes.size(); ++i )
		DISPLAY->DrawCompiledGeometry( &g, (int) i, model.m_Meshes );
	return 0;
}
