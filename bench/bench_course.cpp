// Building trails over 50 000 in-memory songs: the Regular trail of the
// generated "All Songs" endless course (one random entry per song), a
// course of four random entries, and a trail the cache already holds.
#include "core/global.h"
#include "charts/Steps.h"
#include "core/RageUtil.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongLibrary.h"
#include "songs/SongServices.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{
int g_iSeed = 1;

struct Library
{
	SongListLibrary lib;
	std::vector<std::unique_ptr<Song>> apSongs;
	Library()
	{
		for( int i = 0; i < 50000; ++i )
		{
			apSongs.emplace_back( new Song );
			Song *p = apSongs.back().get();
			p->m_sGroupName = ssprintf( "Group%d", i % 100 );
			p->m_sSongDir = "/Songs/" + p->m_sGroupName + ssprintf( "/Song%d/", i );
			p->m_sMainTitle = ssprintf( "Song %d", i );
			for( Difficulty dc: { DIFFICULTY_EASY, DIFFICULTY_MEDIUM, DIFFICULTY_HARD } )
			{
				Steps *pSteps = new Steps;
				pSteps->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
				pSteps->SetDifficulty( dc );
				pSteps->SetMeter( 2 + 3 * (int) dc );
				p->AddSteps( pSteps );
			}
			lib.AddSong( p );
		}
		SongLibrary::SetLibrary( &lib );
		SongServices::SetStageSeedFn( []() { return g_iSeed; } );
	}
};

Library &GetLibrary()
{
	static Library s_Library;
	return s_Library;
}

// A new stage seed each round, so the random courses pick again.
void BuildTrails( benchmark::State &state, Course &course )
{
	for( auto _: state )
	{
		++g_iSeed;
		benchmark::DoNotOptimize( course.GetTrail( STEPS_TYPE_DANCE_SINGLE ) );
	}
}
}

static void BM_AllSongsEndlessTrail( benchmark::State &state )
{
	GetLibrary();
	Course course;
	course.AutogenEndlessFromGroup( "", DIFFICULTY_MEDIUM );
	BuildTrails( state, course );
}
BENCHMARK( BM_AllSongsEndlessTrail )->Unit( benchmark::kMillisecond );

static void BM_FourRandomEntries( benchmark::State &state )
{
	GetLibrary();
	Course course;
	course.m_sTitle = "Four";
	CourseEntry e;
	e.m_Type = COURSE_ENTRY_RANDOM;
	e.m_Difficulty = DIFFICULTY_MEDIUM;
	course.m_vEntries.assign( 4, e );
	BuildTrails( state, course );
}
BENCHMARK( BM_FourRandomEntries )->Unit( benchmark::kMicrosecond );

static void BM_CachedTrail( benchmark::State &state )
{
	GetLibrary();
	Course course;
	course.AutogenEndlessFromGroup( "", DIFFICULTY_MEDIUM );
	course.GetTrail( STEPS_TYPE_DANCE_SINGLE );
	for( auto _: state )
		benchmark::DoNotOptimize( course.GetTrail( STEPS_TYPE_DANCE_SINGLE ) );
}
BENCHMARK( BM_CachedTrail );
