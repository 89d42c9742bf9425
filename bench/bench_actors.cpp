// The per-frame cost of an actor tree: frames of ten children, half of the
// leaves tweening and a tenth running an effect, updated and drawn once per
// frame into the recording renderer in count-only mode. Sizes 1 000, 10 000
// and 100 000 show whether the cost per actor stays flat.
#include "core/global.h"
#include "actors/ActorFrame.h"
#include "display/RageDisplay_Recording.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
struct Tree
{
	std::vector<std::unique_ptr<Actor>> apActors;
	std::unique_ptr<ActorFrame> pRoot{ new ActorFrame };

	explicit Tree( int iActors )
	{
		std::vector<ActorFrame *> apFrames{ pRoot.get() };
		int iLeaves = 0;
		// Frames of ten children; the last level holds the leaves.
		while( (int) apActors.size() + 1 < iActors )
		{
			std::vector<ActorFrame *> apNext;
			for( ActorFrame *pParent: apFrames )
				for( int i = 0; i < 10 && (int) apActors.size() + 1 < iActors; ++i )
				{
					const bool bLeafLevel = (int) apFrames.size() * 10 * 10 > iActors;
					Actor *p;
					if( bLeafLevel )
					{
						p = new Actor;
						if( iLeaves % 2 == 0 )
						{
							p->BeginTweening( 1e6f );
							p->SetX( 1000 );
						}
						if( iLeaves % 10 == 0 )
							p->SetEffectDiffuseShift();
						++iLeaves;
					}
					else
					{
						ActorFrame *pFrame = new ActorFrame;
						apNext.push_back( pFrame );
						p = pFrame;
					}
					p->SetXY( float( i ), float( i ) );
					pParent->AddChild( p );
					apActors.emplace_back( p );
				}
			if( apNext.empty() )
				break;
			apFrames = apNext;
		}
	}
};

void BM_ActorTreeUpdate( benchmark::State &state )
{
	Tree tree( (int) state.range( 0 ) );
	for( auto _ : state )
		tree.pRoot->Update( 1.0f / 60 );
	state.SetItemsProcessed( state.iterations() * state.range( 0 ) );
}

void BM_ActorTreeDraw( benchmark::State &state )
{
	RageDisplay_Recording display;
	display.SetCountOnly( true );
	RageDisplay *pOld = DISPLAY;
	DISPLAY = &display;
	Tree tree( (int) state.range( 0 ) );
	tree.pRoot->Update( 1.0f / 60 );
	for( auto _ : state )
	{
		tree.pRoot->Draw();
		display.Clear();
	}
	DISPLAY = pOld;
	state.SetItemsProcessed( state.iterations() * state.range( 0 ) );
}
}

BENCHMARK( BM_ActorTreeUpdate )->Arg( 1000 )->Arg( 10000 )->Arg( 100000 )->Unit( benchmark::kMicrosecond );
BENCHMARK( BM_ActorTreeDraw )->Arg( 1000 )->Arg( 10000 )->Arg( 100000 )->Unit( benchmark::kMicrosecond );
