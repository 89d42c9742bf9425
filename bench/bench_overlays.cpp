// The overlay screens' frame: the system layer, the sync overlay and the
// debug overlay over a gameplay-type screen, one screen-manager update and
// draw per iteration into the recording renderer, idle and with the debug
// menu held open. Goals: 20 us idle, 0.5 ms with the menu, of CPU a frame.

#include "core/global.h"
#include "../tests/engine/ModalTestSupport.h"
#include "engine/ScreenDebugOverlay.h"
#include "gamestate/GameState.h"
#include "songs/Song.h"
#include <benchmark/benchmark.h>

namespace
{
class ScreenFakeGameplay: public ScreenRecording
{
public:
	using ScreenRecording::ScreenRecording;
	ScreenType GetScreenType() const override { return SCREEN_TYPE_GAMEPLAY; }
};
REGISTER_SCREEN_CLASS( ScreenFakeGameplay );

struct OverlayBench: ModalFixture
{
	std::unique_ptr<GameState> m_pGS;
	Song m_Song;
	std::unique_ptr<ScopedScreenInput> m_pKeys;
	void TestBody() override {}
	void Begin()
	{
		m_Song.m_Timing.m_BPMSegments = { BPMSegment( 0, 120 ) };
		ScreenDebugOverlay::ResetState();
		Start( "ScreenSystemLayer,ScreenSyncOverlay,ScreenDebugOverlay" );
		m_pGS.reset( new GameState );
		m_pGS->m_pCurSong.Set( &m_Song );
		*m_pGS->m_pTimingDataOriginal = m_Song.m_Timing;
		m_pKeys.reset( new ScopedScreenInput );
		SCREENMAN->SetNewScreen( "ScreenGameplayTest" );
		Frame();
	}
	void End()
	{
		m_pKeys.reset();
		m_pScreenMan.reset();
		m_pGS.reset();
		ScreenDebugOverlay::ResetState();
	}
};

void RunFrames( benchmark::State &state, bool bMenuShown )
{
	OverlayBench bench;
	bench.Begin();
	if( bMenuShown )
		bench.m_pKeys->Set( DeviceInput( DEVICE_KEYBOARD, (DeviceButton) 135 /* F3 */ ), true );
	bench.Frame( 1 / 60.f );
	for( auto _: state )
	{
		bench.Frame( 1 / 60.f );
		ScreenEvents().clear();
	}
	if( bMenuShown )
		bench.m_pKeys->Set( DeviceInput( DEVICE_KEYBOARD, (DeviceButton) 135 ), false );
	bench.End();
}
}

static void BM_OverlaysIdle( benchmark::State &state ) { RunFrames( state, false ); }
static void BM_OverlaysDebugMenuShown( benchmark::State &state ) { RunFrames( state, true ); }
BENCHMARK( BM_OverlaysIdle )->Unit( benchmark::kMicrosecond );
BENCHMARK( BM_OverlaysDebugMenuShown )->Unit( benchmark::kMicrosecond );
