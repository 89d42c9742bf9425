// The music wheel on an in-memory library of groups of 100 songs (two
// charts each, artists and genres repeating) and 200 courses, at 5 000 and
// 50 000 songs: Load (the list of the sort it opens on, and the mode
// menu's) and each sort's first change with its switch work on a wheel
// just loaded (the list built for the new sort, the selection found, the
// rows reloaded; the tweens are not run). Goals at 50 000 songs: Load at most
// 100 ms, a sort change at most 50 ms; per-song cost at 50 000 within 1.5x
// of that at 5 000. "peak_MB" is the process's peak resident size so far;
// read it at BM_Load: the sort changes' sounds pile up copies (the sort
// sound is still playing at the next change), which a game frees as they end.
#include "core/global.h"
#include "../tests/support/MusicWheelWorld.h"
#include "widgets/MusicWheel.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>

namespace
{
int g_iSongs = 0;
std::unique_ptr<MusicWheelWorld> g_pWorld;

void WriteLibrary()
{
	// The 200 courses written here, not three generated ones per group: the
	// generated courses' random entries would make the first course list a
	// measure of trail building over the whole library.
	PREFSMAN->m_bAutogenGroupCourses.Set( false );
	for( int g = 0; g < g_iSongs / 100; ++g )
		MusicWheelWorld::WriteGroup( ssprintf( "G%03d", g ), 100, false );
	MusicWheelWorld::WriteCourses( "G000", 200, 100 );
}

// One world at a time: the benchmarks of one size run together.
void UseLibrary( int iSongs )
{
	if( g_iSongs == iSongs && g_pWorld )
		return;
	g_pWorld.reset();
	g_iSongs = iSongs;
	g_pWorld.reset( new MusicWheelWorld( WriteLibrary ) );
	// The world goes before the engine's own statics (the font list among
	// them), which a destructor run at exit may already have torn down.
	static const bool bAtExit = ( std::atexit( []() { g_pWorld.reset(); } ), true );
	(void) bAtExit;
	if( SONGMAN->GetNumSongs() != iSongs )
	{
		fprintf( stderr, "the library holds %d songs, not %d\n", SONGMAN->GetNumSongs(), iSongs );
		exit( 1 );
	}
}

double PeakMB()
{
	rusage ru;
	getrusage( RUSAGE_SELF, &ru );
	return ru.ru_maxrss / 1024.0;
}

void Reset()
{
	GAMESTATE->m_PreferredSortOrder = SORT_GROUP;
	GAMESTATE->m_SortOrder = SORT_GROUP;
}

void BM_Load( benchmark::State &state )
{
	UseLibrary( (int) state.range( 0 ) );
	// The first Load also builds every course's trail; the rest find them.
	Reset();
	const auto start = std::chrono::steady_clock::now();
	{
		MusicWheel w;
		w.Load( "MusicWheel" );
		state.SetLabel( "took: " + w.GetBuildTimes() );
	}
	state.counters["first_load_ms"] = std::chrono::duration<double, std::milli>( std::chrono::steady_clock::now() - start ).count();
	for( auto _: state )
	{
		state.PauseTiming();
		Reset();
		std::unique_ptr<MusicWheel> w( new MusicWheel );
		state.ResumeTiming();
		w->Load( "MusicWheel" );
		state.PauseTiming();
		w.reset();
		state.ResumeTiming();
	}
	state.counters["songs"] = g_iSongs;
	state.counters["peak_MB"] = PeakMB();
}

void BM_ChangeSort( benchmark::State &state )
{
	UseLibrary( (int) state.range( 0 ) );
	const SortOrder so = (SortOrder) state.range( 1 );
	for( auto _: state )
	{
		// A sort's list is built when the sort is first shown: each round
		// changes to it on a wheel that has not shown it yet.
		state.PauseTiming();
		Reset();
		std::unique_ptr<MusicWheel> w( new MusicWheel );
		w->Load( "MusicWheel" );
		state.ResumeTiming();
		if( !w->ChangeSort( so ) )
		{
			state.SkipWithError( "ChangeSort refused" );
			break;
		}
		w->UpdateSwitch();
		state.PauseTiming();
		w.reset();
		state.ResumeTiming();
	}
	state.SetLabel( SortOrderToString( so ) );
	state.counters["songs"] = g_iSongs;
	state.counters["peak_MB"] = PeakMB();
}

const int g_iRegistered = []() {
	for( int iSongs: { 5000, 50000 } )
	{
		benchmark::RegisterBenchmark( "BM_Load", BM_Load )->Arg( iSongs )->Unit( benchmark::kMillisecond );
		for( int so = SORT_TITLE; so < NUM_SORT_ORDERS; ++so )
			if( so != SORT_MODE_MENU )
				benchmark::RegisterBenchmark( "BM_ChangeSort", BM_ChangeSort )->Args( { iSongs, so } )->Unit( benchmark::kMillisecond );
	}
	return 0;
}();
}
