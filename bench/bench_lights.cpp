// One frame of the lights manager with the three built-in drivers, in the
// modes the screens use outside the test modes; "allocs_per_frame" counts
// every heap allocation the frames made (it should be 0).
#include "core/global.h"
#include "charts/GameManager.h"
#include "config/PrefsManager.h"
#include "input/InputHooks.h"
#include "input/LightsManager.h"
#include "themes/MessageManager.h"
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long> g_iAllocs( 0 );
}

void *operator new( size_t n )
{
	++g_iAllocs;
	if( void *p = malloc( n ? n : 1 ) )
		return p;
	throw std::bad_alloc();
}
void operator delete( void *p ) noexcept { free( p ); }
void operator delete( void *p, size_t ) noexcept { free( p ); }

static void BM_LightsUpdate( benchmark::State &state )
{
	static const LightsMode aModes[] = { LIGHTSMODE_ATTRACT, LIGHTSMODE_JOINING, LIGHTSMODE_MENU, LIGHTSMODE_GAMEPLAY, LIGHTSMODE_STAGE };
	PrefsManager prefs;
	PREFSMAN = &prefs;
	GameManager games;
	GAMEMAN = &games;
	MessageManager messages;
	float fBeat = 0;
	InputHooks &h = INPUTHOOKS();
	h.GetCurrentGame = [] { return GameManager::StringToGame( "dance" ); };
	h.IsSideJoined = []( PlayerNumber pn ) { return pn == PLAYER_1; };
	h.GetLightsBeat = [&fBeat] { return fBeat; };
	LightsManager lm( "" );
	lm.SetLightsMode( aModes[state.range( 0 )] );
	lm.Update( 0.016f ); // the first frame makes the driver order and names
	int64_t iFrame = 0;
	const long iBefore = g_iAllocs;
	for( auto _: state )
	{
		fBeat += 0.05f;
		if( ++iFrame % 30 == 0 )
			lm.BlinkCabinetLight( LIGHT_BASS_LEFT );
		lm.Update( 0.016f );
	}
	state.counters["allocs_per_frame"] = double( g_iAllocs - iBefore ) / double( std::max<int64_t>( iFrame, 1 ) );
	state.SetLabel( LightsModeName( aModes[state.range( 0 )] ) );
	INPUTHOOKS() = InputHooks();
	GAMEMAN = nullptr;
	PREFSMAN = nullptr;
}
BENCHMARK( BM_LightsUpdate )->DenseRange( 0, 4 );
