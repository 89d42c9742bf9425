// The player's frame: Player::Update of eight autoplayed playfields on a
// 2000-note chart with 100 holds, one frame per millisecond of music (1000
// Hz). Goal: under 20 µs per playfield per frame.

#include "core/global.h"
#include "../tests/support/PlayerReplay.h"
#include "gamestate/PlayerState.h"
#include <benchmark/benchmark.h>
#include <memory>

namespace
{
struct PlayerBench: PlayerReplay::Fixture
{
	void TestBody() override {}
};
}

static void BM_PlayerUpdateEightFields( benchmark::State &state )
{
	PlayerBench stage;
	NoteData &chart = stage.m_Chart;
	// Quarter-beat rows over 500 beats: every 19th note a one-beat hold.
	for( int i = 0; i < 2000; ++i )
	{
		const int iRow = BeatToNoteRow( 4 + i * 0.25f ), iCol = i % 4;
		// Holds fall at i = 19, 39 up to 1999, 100 in all, each in column 3; i = 19 gives a hold
		// and i = 39 a roll.
		if( i % 20 == 19 )
		{
			TapNote tn = TAP_ORIGINAL_HOLD_HEAD;
			tn.subType = ( i / 20 ) % 2 ? TapNote::hold_head_roll : TapNote::hold_head_hold;
			// Ending one row short of a beat keeps the hold clear of the next note in its column,
			// four notes later.
			chart.AddHoldNote( iCol, iRow, iRow + BeatToNoteRow( 1 ) - 1, tn );
		}
		else
			chart.SetTapNote( iCol, iRow, TAP_ORIGINAL_TAP );
	}
	stage.m_Song.m_fMusicLengthSeconds = 260;
	// Beats become seconds at two a second: the last note starts at beat 503.75, so the run ends
	// near 253 s, within the music length set above.
	const double fEndSeconds = chart.GetLastBeat() / 2 + 1;

	enum { NUM_FIELDS = 8 };
	std::unique_ptr<Player> players[NUM_FIELDS];
	PlayerStageStats pss[NUM_FIELDS];
	// Rewinds the clock and feeds the music before rebuilding the players, so each pass starts
	// with fresh stats.
	auto Load = [&]() {
		PlayerReplay::ClockUS() = 1000000;
		stage.FeedMusic();
		for( int i = 0; i < NUM_FIELDS; ++i )
		{
			PlayerState &ps = *GAMESTATE->m_pPlayerState[i];
			ps.m_bAwake = true;
			ps.m_PlayerController = PC_AUTOPLAY;
			players[i].reset( new Player );
			pss[i] = PlayerStageStats();
			players[i]->Init( "Player", &ps, &pss[i], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr );
			players[i]->Load( chart );
		}
	};
	Load();
	int64_t k = 0;
	for( auto _: state )
	{
		++k;
		PlayerReplay::ClockUS() = 1000000 + k * 1000;
		if( k / 1000.0 > fEndSeconds )
		{
			state.PauseTiming();
			Load();
			k = 0;
			state.ResumeTiming();
			// This iteration updates no field; the next resumes at k = 1.
			continue;
		}
		stage.FeedMusic();
		for( auto &p: players )
			p->Update( 0.001f );
	}
	state.counters["us_per_playfield"] = benchmark::Counter( (double) state.iterations() * NUM_FIELDS,
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert );
	// Players hold pointers into pss, which would otherwise be destroyed first, being declared
	// later.
	for( auto &p: players )
		p.reset();
}
BENCHMARK( BM_PlayerUpdateEightFields )->Unit( benchmark::kMicrosecond );
