// The per-sprite cost of the display: a world push, a transform and a quad
// through the checked wrappers, as every actor draws each frame. On the
// recording renderer in count-only mode, so the renderer itself costs
// nothing and the wrappers and matrix stacks are what is measured; and with
// recording on, for tests that draw whole screens.
#include "core/global.h"
#include "display/RageDisplay_Recording.h"
#include <benchmark/benchmark.h>

namespace
{
void DrawSprites( benchmark::State &state, bool bCountOnly )
{
	RageDisplay_Recording display;
	display.SetCountOnly( bCountOnly );
	RageColorVertex v[4];
	for( int i = 0; i < 4; ++i )
		v[i].p = RageVector3( i & 1 ? 64.0f : 0.0f, i & 2 ? 64.0f : 0.0f, 0 );
	int iSprite = 0;
	for( auto _ : state )
	{
		display.PushMatrix();
		display.Translate( float( iSprite % 640 ), float( iSprite % 480 ), 0 );
		display.RotateZ( 15 );
		display.DrawQuads( v, 4 );
		display.PopMatrix();
		if( ++iSprite % 1000 == 0 )
			display.Clear();
	}
	state.SetItemsProcessed( state.iterations() );
}

void BM_SpriteCountOnly( benchmark::State &state ) { DrawSprites( state, true ); }
void BM_SpriteRecorded( benchmark::State &state ) { DrawSprites( state, false ); }
}

BENCHMARK( BM_SpriteCountOnly );
BENCHMARK( BM_SpriteRecorded );
