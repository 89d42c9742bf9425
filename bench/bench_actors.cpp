// The per-frame cost of an actor tree: frames of ten children, half of the
// leaves tweening and a tenth running an effect, updated and drawn once per
// frame into the recording renderer in count-only mode. Sizes 1 000, 10 000
// and 100 000 show whether the cost per actor stays flat (the Cold cases
// measure every size out of the cache; the line-floor cases measure the
// machine under such walks).  The text cases
// make every leaf a 16-character text in the default theme's font.
#include "core/global.h"
#include "actors/ActorFrame.h"
#include "core/RageUtil.h"
#include "actors/BitmapText.h"
#include "actors/FontManager.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageTextureManager.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "core/RandomGenerator.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
enum LeafKind { PLAIN_LEAVES, TEXT_LEAVES };

// The default font under /Fonts, for the text leaves: the file system,
// textures and fonts they load through.  Made once, kept for the run.
// One count-only renderer for every case: the fonts' textures live in it.
RageDisplay_Recording &CountingDisplay()
{
	static RageDisplay_Recording s_Display;
	s_Display.SetCountOnly( true );
	return s_Display;
}

void StartFonts()
{
	static bool s_bStarted = false;
	if( s_bStarted )
		return;
	s_bStarted = true;
	if( LOG == nullptr )
		LOG = new RageLog; // the font reader logs
	FILEMAN = new RageFileManager( "bench" );
	FILEMAN->Mount( "dir", TREVALION_SOURCE_DIR "/Themes/default/Fonts", "/Fonts" );
	DISPLAY = &CountingDisplay();
	TEXTUREMAN = new RageTextureManager;
	FONT = new FontManager;
}

Actor *MakeLeaf( LeafKind kind, int iLeaf )
{
	if( kind == PLAIN_LEAVES )
		return new Actor;
	BitmapText *p = new BitmapText;
	p->LoadFromFont( "/Fonts/Common default" );
	p->SetText( ssprintf( "Player %02d %6d", iLeaf % 100, iLeaf ) ); // 16 characters
	return p;
}

struct Tree
{
	std::vector<std::unique_ptr<Actor>> apActors;
	std::unique_ptr<ActorFrame> pRoot{ new ActorFrame };

	explicit Tree( int iActors, LeafKind kind = PLAIN_LEAVES )
	{
		if( kind == TEXT_LEAVES )
			StartFonts();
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
						p = MakeLeaf( kind, iLeaves );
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
	Tree tree( (int) state.range( 0 ), LeafKind( state.range( 1 ) ) );
	for( auto _ : state )
		tree.pRoot->Update( 1.0f / 60 );
	state.SetItemsProcessed( state.iterations() * state.range( 0 ) );
}

// Draws the root NextRoot() gives, once per iteration, into the counting
// renderer.
template<class NextRoot>
void DrawEachIteration( benchmark::State &state, NextRoot nextRoot )
{
	RageDisplay_Recording &display = CountingDisplay();
	RageDisplay *pOld = DISPLAY;
	DISPLAY = &display;
	for( auto _ : state )
	{
		nextRoot().Draw();
		display.Clear();
	}
	DISPLAY = pOld;
	state.SetItemsProcessed( state.iterations() * state.range( 0 ) );
}

void BM_ActorTreeDraw( benchmark::State &state )
{
	Tree tree( (int) state.range( 0 ), LeafKind( state.range( 1 ) ) );
	tree.pRoot->Update( 1.0f / 60 );
	DrawEachIteration( state, [&tree]() -> ActorFrame & { return *tree.pRoot; } );
}

// The same frames with every tree out of the cache, as a screen's tree is
// after the rest of a frame's work: trees totalling 100 000 actors, one
// updated (or drawn) per iteration in turn. A small tree kept warm across
// iterations fits in a core's cache while the 100 000 tree cannot, so
// only these cases compare the per-actor cost of sizes like with like.
const int COLD_TOTAL_ACTORS = 100000;

struct ColdTrees
{
	std::vector<std::unique_ptr<Tree>> apTrees;
	size_t iNext = 0;
	ColdTrees( int iActors, LeafKind kind )
	{
		for( int i = 0; i < COLD_TOTAL_ACTORS / iActors; ++i )
			apTrees.emplace_back( new Tree( iActors, kind ) );
	}
	ActorFrame &Next()
	{
		ActorFrame &root = *apTrees[iNext]->pRoot;
		iNext = (iNext + 1) % apTrees.size();
		return root;
	}
};

void BM_ActorTreeUpdateCold( benchmark::State &state )
{
	ColdTrees trees( (int) state.range( 0 ), LeafKind( state.range( 1 ) ) );
	for( auto _ : state )
		trees.Next().Update( 1.0f / 60 );
	state.SetItemsProcessed( state.iterations() * state.range( 0 ) );
}

void BM_ActorTreeDrawCold( benchmark::State &state )
{
	ColdTrees trees( (int) state.range( 0 ), LeafKind( state.range( 1 ) ) );
	for( const std::unique_ptr<Tree> &p: trees.apTrees )
		p->pRoot->Update( 1.0f / 60 );
	DrawEachIteration( state, [&trees]() -> ActorFrame & { return trees.Next(); } );
}

// The machine's floor for such walks: one cache line read and written per
// heap object of an actor's size, the objects visited in the order they
// were made (1) or in a shuffled order (0), as a tree's children may lie.
// At 100 000 objects the per-object cost against 1 000 shows what a walk
// that touches a line per actor must pay here, whatever the actors do.
void BM_LineFloor( benchmark::State &state )
{
	struct Object
	{
		float fLine[16];
		char rest[sizeof( Actor ) - sizeof( fLine )];
	};
	const int iObjects = (int) state.range( 0 );
	std::vector<std::unique_ptr<Object>> apObjects;
	std::vector<Object *> apVisit;
	for( int i = 0; i < iObjects; ++i )
	{
		apObjects.emplace_back( new Object() );
		apVisit.push_back( apObjects.back().get() );
	}
	if( state.range( 1 ) == 0 )
	{
		RandomGenerator rng( 1 );
		for( int i = iObjects - 1; i > 0; --i )
			std::swap( apVisit[i], apVisit[rng( i + 1 )] );
	}
	float fSum = 0;
	for( auto _ : state )
	{
		for( Object *p: apVisit )
		{
			fSum += p->fLine[3];
			p->fLine[5] = fSum;
		}
		benchmark::DoNotOptimize( fSum );
	}
	state.SetItemsProcessed( state.iterations() * iObjects );
}
}

// Arguments: actors, leaf kind (0 plain, 1 text).
BENCHMARK( BM_ActorTreeUpdate )->ArgsProduct( { { 1000, 10000, 100000 }, { PLAIN_LEAVES, TEXT_LEAVES } } )->Unit( benchmark::kMicrosecond );
BENCHMARK( BM_ActorTreeDraw )->ArgsProduct( { { 1000, 10000, 100000 }, { PLAIN_LEAVES, TEXT_LEAVES } } )->Unit( benchmark::kMicrosecond );
BENCHMARK( BM_ActorTreeUpdateCold )->ArgsProduct( { { 1000, 10000, 100000 }, { PLAIN_LEAVES, TEXT_LEAVES } } )->Unit( benchmark::kMicrosecond );
BENCHMARK( BM_ActorTreeDrawCold )->ArgsProduct( { { 1000, 10000, 100000 }, { PLAIN_LEAVES, TEXT_LEAVES } } )->Unit( benchmark::kMicrosecond );
// Arguments: objects, order (0 shuffled, 1 as made).
BENCHMARK( BM_LineFloor )->ArgsProduct( { { 1000, 10000, 100000 }, { 0, 1 } } )->Unit( benchmark::kMicrosecond );
