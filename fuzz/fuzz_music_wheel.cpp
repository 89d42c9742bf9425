// The music wheel under any sequence of operations on a small library
// (groups of 5, 4 and 3 songs with a beginner-only and an edits song, a
// nonstop and an oni course). The first byte picks
// "RouletteSlowDownSwitches" (0-8); each following byte an operation, some
// with the next byte as argument: moves, selects, sort changes, roulette,
// random, open sections, tweens and updates. After every operation the shown
// list is not empty, the selection lies in it and ring row i shows record
// wrap(first + i).
#include "FuzzFiles.h"
#include "../tests/support/MusicWheelWorld.h"
#include "core/RandomGenerator.h"
#include "widgets/MusicWheel.h"
#include <cstdio>
#include <cstdlib>

namespace
{
MusicWheelWorld *g_pWorld = nullptr;
// Holds the rows' fonts and textures, so each input's wheel finds them loaded.
MusicWheel *g_pKeeper = nullptr;
void EndWorld()
{
	delete g_pKeeper;
	delete g_pWorld;
}
unsigned FixedSeed() { return 5; }

void WriteLibrary()
{
	MusicWheelWorld::WriteGroup( "A", 5, true );
	MusicWheelWorld::WriteGroup( "B", 4, false );
	MusicWheelWorld::WriteGroup( "C", 3, false );
	MusicWheelWorld::WriteCourses( "A", 2, 5 );
}

// One wheel group per switch count, each over the default theme's wheel.
std::string Metrics()
{
	std::string s;
	for( int i = 0; i <= 8; ++i )
		s += ssprintf( "[MusicWheel%d]\nFallback=MusicWheel\nRouletteSlowDownSwitches=%d\n", i, i );
	return s;
}

void Check( const MusicWheel &w, const char *szAfter )
{
	const std::vector<WheelItemData *> &v = w.GetShownList();
	const int n = (int) v.size();
	if( n == 0 || w.GetCurrentIndex() < 0 || w.GetCurrentIndex() >= n )
	{
		fprintf( stderr, "after %s: %d shown, selection %d\n", szAfter, n, w.GetCurrentIndex() );
		abort();
	}
	const int iFirst = w.FirstShownIndex();
	for( int i = 0; i < w.GetNumRows(); ++i )
		if( w.GetMusicRow( i )->GetMusicData() != v[( ( iFirst + i ) % n + n ) % n] )
		{
			fprintf( stderr, "after %s: row %d of %d shows another record than %d\n", szAfter, i, w.GetNumRows(), iFirst + i );
			abort();
		}
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	if( iSize == 0 )
		return 0;
	FuzzInitLog();
	const int iSwitches = pData[0] % 9;
	if( g_pWorld == nullptr )
	{
		g_pWorld = new MusicWheelWorld( WriteLibrary, Metrics() );
		atexit( EndWorld );
		if( SONGMAN->GetNumSongs() != 12 || SONGMAN->GetNumCourses() < 2 )
		{
			fprintf( stderr, "the fixture library did not load: %d songs, %d courses\n", SONGMAN->GetNumSongs(), SONGMAN->GetNumCourses() );
			abort();
		}
		MusicWheel::SetShuffleSeedFn( FixedSeed );
		g_pKeeper = new MusicWheel;
		g_pKeeper->Load( "MusicWheel" );
	}
	g_RandomNumberGenerator.Seed( 1 );
	GAMESTATE->m_SortOrder = SORT_INVALID;
	GAMESTATE->m_PreferredSortOrder = SORT_GROUP;
	GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
	GAMESTATE->m_pCurSong.Set( nullptr );
	GAMESTATE->m_pPreferredSong = nullptr;

	MusicWheel w;
	w.Load( ssprintf( "MusicWheel%d", iSwitches ) );
	Check( w, "Load" );
	static const char *const OPS[] = { "move", "change", "select", "sort", "next", "roulette", "random", "open", "tween", "update" };
	for( size_t i = 1; i < iSize; ++i )
	{
		const int iOp = pData[i] % 10;
		const int iArg = i + 1 < iSize ? pData[i + 1] : 0;
		switch( iOp )
		{
		case 0: w.Move( iArg % 3 - 1 ); ++i; break;
		case 1: w.ChangeMusicUnlessLocked( iArg % 7 - 3 ); ++i; break;
		case 2: w.Select(); break;
		case 3: w.ChangeSort( (SortOrder) ( iArg % NUM_SORT_ORDERS ) ); ++i; break;
		case 4: w.NextSort(); break;
		case 5: w.StartRoulette(); break;
		case 6: w.StartRandom(); break;
		case 7:
		{
			static const char *const GROUPS[] = { "", "A", "B", "C", "Z" };
			w.SetOpenGroup( GROUPS[iArg % 5] );
			++i;
			break;
		}
		case 8:
			if( iArg % 2 )
				w.TweenOnScreen( iArg % 4 == 3 );
			else
				w.TweenOffScreen( iArg % 4 == 2 );
			++i;
			break;
		case 9:
			// Up to 1.5 s in frames of 1/20 s: coarse, to keep inputs quick.
			for( int k = 0; k < iArg % 31; ++k )
			{
				MusicWheelWorld::Clock() += 1 / 20.f;
				w.Update( 1 / 20.f );
			}
			++i;
			break;
		}
		Check( w, OPS[iOp] );
	}
	return 0;
}
