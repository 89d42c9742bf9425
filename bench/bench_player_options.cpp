// Per-frame and per-text costs of the player options: moving eight awake
// slots' current records toward their targets (goal: under 1% of a 60 Hz
// frame, with no allocation) and reading a ten-item modifier text (goal:
// under 20 µs).

#include "core/global.h"
#include "core/RageLog.h"
#include "gamestate/PlayerOptions.h"
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <new>

// Every allocation of the program is counted, to show that a frame makes none.
static std::atomic<long> g_iAllocations{ 0 };
void *operator new( size_t n )
{
	++g_iAllocations;
	if( void *p = malloc( n ? n : 1 ) )
		return p;
	throw std::bad_alloc();
}
void operator delete( void *p ) noexcept { free( p ); }
void operator delete( void *p, size_t ) noexcept { free( p ); }

namespace
{
// A target with every level and speed set away from its default.
PlayerOptions FullTarget( int iSeed )
{
	PlayerOptions po;
	int i = iSeed;
	auto Set = [&i]( float *pLevels, float *pSpeeds, int n ) {
		for( int k = 0; k < n; ++k, ++i )
		{
			pLevels[k] = 0.25f + (float) (i % 7);
			pSpeeds[k] = 0.5f + (float) (i % 3);
		}
	};
	Set( po.m_fAccels, po.m_SpeedfAccels, PlayerOptions::NUM_ACCELS );
	Set( po.m_fEffects, po.m_SpeedfEffects, PlayerOptions::NUM_EFFECTS );
	Set( po.m_fAppearances, po.m_SpeedfAppearances, PlayerOptions::NUM_APPEARANCES );
	Set( po.m_fScrolls, po.m_SpeedfScrolls, PlayerOptions::NUM_SCROLLS );
	Set( po.m_fFieldTransforms, po.m_SpeedfFieldTransforms, PlayerOptions::NUM_FIELD_TRANSFORMS );
	Set( po.m_fFieldZooms, po.m_SpeedfFieldZooms, PlayerOptions::NUM_FIELD_ZOOMS );
	Set( po.m_fSplineTypes, po.m_SpeedfSplineTypes, PlayerOptions::NUM_SPLINE_TYPES );
	Set( &po.m_fColumns[0][0], &po.m_SpeedfColumns[0][0], PlayerOptions::NUM_COLUMN_ARRAYS * PlayerOptions::MAX_COLUMNS );
	Set( &po.m_fSplines[0][0], &po.m_SpeedfSplines[0][0], PlayerOptions::NUM_SPLINES * PlayerOptions::SPLINE_TABLE_SIZE );
	po.m_fScrollSpeed = 2;
	po.m_fDark = po.m_fBlind = po.m_fViewTilt = 0.5f;
	return po;
}
}

static void BM_ApproachEightSlots( benchmark::State &state )
{
	PlayerOptions cur[8], target[8];
	for( int i = 0; i < 8; ++i )
		target[i] = FullTarget( i );
	g_iAllocations = 0;
	for( auto _: state )
	{
		for( int i = 0; i < 8; ++i )
			cur[i].Approach( target[i], 1 / 60.f );
		benchmark::DoNotOptimize( cur );
		// Start over now and then so the levels keep moving.
		if( cur[0].m_fScrollSpeed == target[0].m_fScrollSpeed )
			for( PlayerOptions &c: cur )
				c.Init();
	}
	state.counters["allocations"] = (double) g_iAllocations;
}
BENCHMARK( BM_ApproachEightSlots );

static void BM_FromStringTenItems( benchmark::State &state )
{
	std::unique_ptr<RageLog> pLog( new RageLog );
	LOG = pLog.get();
	const CStdString sText = "1.5x, *2 50% drunk, boost, 25% tipsy, mirror, reverse, hidden, 80% dark, "
		"spline2rotz3x4, fadetop|1|0.5|0";
	for( auto _: state )
	{
		PlayerOptions po;
		po.FromString( sText );
		benchmark::DoNotOptimize( po );
	}
	LOG = nullptr;
}
BENCHMARK( BM_FromStringTenItems );
