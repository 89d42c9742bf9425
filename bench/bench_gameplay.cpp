// The gameplay screen's frame: two autoplayed players on a 2000-note chart
// (quarter beats, 120 BPM), one screen-manager update of 1/120 s per
// iteration, on the recording (null) renderer. Goal: under 0.5 ms of CPU
// per frame.

#include "core/global.h"
#include "../tests/support/GameplayScreen.h"
#include <benchmark/benchmark.h>

namespace
{
struct GameplayBench: GameplayScreen::Fixture
{
	void TestBody() override {}
};
}

static void BM_GameplayFrameTwoPlayers( benchmark::State &state )
{
	GameplayBench stage;
	stage.m_Chart.ClearAll();
	for( int i = 0; i < 2000; ++i )
		stage.AddTap( i % 4, 4 + i * 0.25f );
	stage.m_Song.m_fLastBeat = 4 + 1999 * 0.25f;
	stage.m_Song.m_fMusicLengthSeconds = stage.m_Song.m_fLastBeat / 2 + 2;
	GAMESTATE->m_pCurStyle.Set( GAMEMAN->GameAndStringToStyle( GAMESTATE->m_pCurGame, "versus" ) );
	GAMESTATE->m_bSideIsJoined[PLAYER_2] = true;
	stage.AddSteps( PLAYER_1 );
	stage.AddSteps( PLAYER_2 );
	PREFSMAN->m_iAutoPlay.Set( PC_AUTOPLAY );
	GAMESTATE->m_SongOptions.m_FailType = SongOptions::FAIL_OFF;
	auto Start = [&]() {
		stage.Begin();
		stage.Seconds( 4 ); // into the notes
	};
	Start();
	for( auto _: state )
	{
		if( stage.Screen() == nullptr || stage.Screen()->GetPlayState() != ScreenGameplay::PLAYSTATE_PLAYING )
		{
			state.PauseTiming();
			stage.m_pScreenMan.reset();
			Start();
			state.ResumeTiming();
		}
		stage.Frames( 1 );
	}
	stage.m_pScreenMan.reset();
}
BENCHMARK( BM_GameplayFrameTwoPlayers )->Unit( benchmark::kMicrosecond );
