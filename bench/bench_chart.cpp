// Beat <-> seconds conversions over tempo maps of growing size: the cost
// should grow with the logarithm of the number of segments.
#include "core/global.h"
#include "charts/TimingData.h"
#include <benchmark/benchmark.h>

static TimingData MakeTiming( int iSegments )
{
	TimingData t;
	for( int i = 0; i < iSegments; ++i )
	{
		t.AddBPMSegment( BPMSegment( i * 192, 120.0f + (i % 7) * 10 ) );
		t.AddStopSegment( StopSegment( i * 192 + 96, 0.1f ) );
	}
	return t;
}

static void BM_TimeFromBeat( benchmark::State &state )
{
	const int iSegments = (int) state.range( 0 );
	const TimingData t = MakeTiming( iSegments );
	float fBeat = 0;
	for( auto _ : state )
	{
		benchmark::DoNotOptimize( t.GetElapsedTimeFromBeat( fBeat ) );
		fBeat += 3.37f;
		if( fBeat > iSegments * 4 )
			fBeat = 0;
	}
}
BENCHMARK( BM_TimeFromBeat )->Arg( 10 )->Arg( 100 )->Arg( 1000 );

static void BM_BeatFromTime( benchmark::State &state )
{
	const int iSegments = (int) state.range( 0 );
	const TimingData t = MakeTiming( iSegments );
	const float fEnd = t.GetElapsedTimeFromBeat( iSegments * 4.0f );
	float fSeconds = 0;
	for( auto _ : state )
	{
		benchmark::DoNotOptimize( t.GetBeatFromElapsedTime( fSeconds ) );
		fSeconds += 1.13f;
		if( fSeconds > fEnd )
			fSeconds = 0;
	}
}
BENCHMARK( BM_BeatFromTime )->Arg( 10 )->Arg( 100 )->Arg( 1000 );
