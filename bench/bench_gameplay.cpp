// The gameplay screen's frames: two autoplayed players on a 2000-note chart
// (quarter beats, 120 BPM), one screen-manager update of 1/120 s per
// iteration, on the recording (null) renderer. Goal: under 0.5 ms of CPU
// per frame.

#include "core/global.h"
#include "../tests/support/GameplayScreen.h"
#include "gameplay/ScreenGameplayMultiplayer.h"
#include "input/LightsManager.h"
#include <benchmark/benchmark.h>

namespace
{
struct GameplayBench: GameplayScreen::Fixture
{
	void TestBody() override {}
};

// 2000 quarter-beat taps from beat 4.
void LoadLongChart( GameplayBench &stage )
{
	stage.m_Chart.ClearAll();
	for( int i = 0; i < 2000; ++i )
		stage.AddTap( i % 4, 4 + i * 0.25f );
	stage.m_Song.m_fLastBeat = 4 + 1999 * 0.25f;
	stage.m_Song.m_fMusicLengthSeconds = stage.m_Song.m_fLastBeat / 2 + 2;
}

void JoinTwoPlayers( GameplayBench &stage )
{
	GAMESTATE->m_pCurStyle.Set( GAMEMAN->GameAndStringToStyle( GAMESTATE->m_pCurGame, "versus" ) );
	GAMESTATE->m_bSideIsJoined[PLAYER_2] = true;
	stage.AddSteps( PLAYER_1 );
	stage.AddSteps( PLAYER_2 );
}
}

static void BM_GameplayFrameTwoPlayers( benchmark::State &state )
{
	GameplayBench stage;
	LoadLongChart( stage );
	JoinTwoPlayers( stage );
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

// A two-player stage's lights and crossing messages alone: the cabinet
// chart, button blinks and every crossing message of one frame, with the
// lights manager on. Goal: under 0.05 ms of CPU per frame.
static void BM_GameplayLightsAndCrossingMessages( benchmark::State &state )
{
	GameplayBench stage;
	LoadLongChart( stage );
	JoinTwoPlayers( stage );
	// The song's own chart, for the lights chart.
	Steps *pSongSteps = new Steps;
	pSongSteps->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
	pSongSteps->SetDifficulty( DIFFICULTY_MEDIUM );
	pSongSteps->SetNoteData( stage.m_Chart );
	stage.m_Song.AddSteps( pSongSteps );
	PREFSMAN->m_bDebugLights.Set( true );
	LightsManager lights( "" );
	LIGHTSMAN = &lights;
	PREFSMAN->m_iAutoPlay.Set( PC_AUTOPLAY );
	GAMESTATE->m_SongOptions.m_FailType = SongOptions::FAIL_OFF;
	stage.Begin();
	stage.Seconds( 4 );
	ScreenGameplay *pScreen = stage.Screen();
	float fSeconds = 2;
	for( auto _: state )
	{
		// The song moves on a frame each time and wraps to its start.
		fSeconds = fSeconds > stage.m_Song.m_fLastBeat / 2 ? 2 : fSeconds + 1.0f / 120;
		GAMESTATE->UpdateSongPosition( fSeconds, stage.m_Song.m_Timing );
		pScreen->UpdateLights();
		pScreen->SendNoteCrossingMessages();
	}
	stage.m_pScreenMan.reset();
	LIGHTSMAN = nullptr;
}
BENCHMARK( BM_GameplayLightsAndCrossingMessages )->Unit( benchmark::kMicrosecond );

// The sixteen-pad screen's frame on a 2000-note chart (the slots get no
// presses and miss; the leading player plays itself). Goal: under 2 ms of
// CPU per frame.
static void BM_GameplayMultiplayerFrame( benchmark::State &state )
{
	GameplayBench stage;
	LoadLongChart( stage );
	stage.AddSteps( PLAYER_1 );
	stage.SetMetrics( "[ScreenGameplayMultiplayer]\nNextScreen=ScreenAfter\nPrevScreen=ScreenBefore\n" );
	auto Multi = [] { return dynamic_cast<ScreenGameplayMultiplayer *>( SCREENMAN ? SCREENMAN->GetTopScreen() : nullptr ); };
	auto Start = [&]() {
		GAMESTATE->m_pCurSong.Set( &stage.m_Song );
		stage.m_pScreenMan.reset( new ScreenManager );
		SCREENMAN->SetNewScreen( "ScreenGameplayMultiplayer" );
		stage.Seconds( 4 );
	};
	Start();
	for( auto _: state )
	{
		if( Multi() == nullptr )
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
BENCHMARK( BM_GameplayMultiplayerFrame )->Unit( benchmark::kMicrosecond );
