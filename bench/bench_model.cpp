// One animation step of a skinned model: 20 000 vertices on 30 bones in a
// chain, every bone keyed, posed and skinned each frame (the renderer is the
// recording one, whose upload only copies the meshes).  Goal: at most 1 ms
// of CPU per step.
#include "core/global.h"
#include "core/RageUtil.h"
#include "actors/Model.h"
#include "actors/ModelManager.h"
#include "display/RageDisplay_Recording.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include <benchmark/benchmark.h>

namespace
{
const int NUM_VERTICES = 20000, NUM_BONES = 30;

CStdString MakeModel()
{
	CStdString s = "Frames: 60\nFrame: 1\nMeshes: 1\n\"body\" 0 -1\n";
	s += ssprintf( "%d\n", NUM_VERTICES );
	for( int i = 0; i < NUM_VERTICES; ++i )
		s += ssprintf( "0 %g %g %g 0 0 %d\n", i % 100 * 0.1, i / 100 * 0.1, ( i % 7 ) * 0.1, i % NUM_BONES );
	s += "1\n0 0 1\n";
	s += ssprintf( "%d\n", NUM_VERTICES / 3 );
	for( int i = 0; i + 2 < NUM_VERTICES; i += 3 )
		s += ssprintf( "0 %d %d %d 0 0 0 1\n", i, i + 1, i + 2 );
	s += "Materials: 0\n";
	s += ssprintf( "Bones: %d\n", NUM_BONES );
	for( int b = 0; b < NUM_BONES; ++b )
	{
		s += ssprintf( "\"b%d\"\n", b );
		s += b == 0 ? CStdString( "\"\"\n" ) : ssprintf( "\"b%d\"\n", b - 1 );
		s += "8 0 1 0 0 0 0.1\n";
		s += "2\n0 0 0 0\n60 1 0 0\n";
		s += "2\n0 0 0 0\n60 0.5 0.2 0.1\n";
	}
	return s;
}

void BM_ModelStepAnimation( benchmark::State &state )
{
	FILEMAN = new RageFileManager( "bench" );
	FILEMAN->Mount( "mem", "", "/" );
	RageDisplay_Recording display;
	DISPLAY = &display;
	MODELMAN = new ModelManager;
	{
		RageFile f;
		f.Open( "/model.txt", RageFile::WRITE );
		f.Write( MakeModel() );
	}
	{
		Model m;
		m.LoadMilkshapeAscii( "/model.txt" );
		if( m.GetSkinnedGeometry() == nullptr )
			state.SkipWithError( "the model did not load" );
		for( auto _ : state )
			m.StepAnimation( 1.0f / 60 );
		state.SetItemsProcessed( state.iterations() * NUM_VERTICES );
	}
	SAFE_DELETE( MODELMAN );
	DISPLAY = nullptr;
	SAFE_DELETE( FILEMAN );
}
}

BENCHMARK( BM_ModelStepAnimation )->Unit( benchmark::kMicrosecond );
