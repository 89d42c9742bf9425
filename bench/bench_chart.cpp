// Beat <-> seconds conversions over tempo maps of growing size: the cost
// should grow with the logarithm of the number of segments; and loading such
// maps.
#include "core/global.h"
#include "charts/TimingData.h"
#include "config/MsdFile.h"
#include "songs/Song.h"
#include "songs/formats/NotesLoaderJX.h"
#include <string>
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

// Loading a chart's tempo map: n tempo changes and n stops read from JX
// text, then n conversions each way. Should grow as n log n.
static std::string TempoMapText( int n )
{
	std::string s = "#BPMS:";
	for( int i = 0; i < n; ++i )
		s += (i ? "," : "") + std::to_string( i ) + "=" + std::to_string( 120 + i % 7 * 10 );
	s += ";\n#STOPS:";
	for( int i = 0; i < n; ++i )
		s += (i ? "," : "") + std::to_string( i ) + ".5=0.01";
	return s + ";\n";
}

static void BM_LoadAndConvertTempoMap( benchmark::State &state )
{
	const int n = (int) state.range( 0 );
	const std::string sText = TempoMapText( n );
	for( auto _ : state )
	{
		MsdFile msd;
		msd.ReadFromString( sText, MsdFile::ESCAPES_KEPT );
		Song song;
		JXLoader::LoadFromMsd( msd, "bench.jx", song, false );
		const TimingData &t = song.m_Timing;
		double fSum = 0;
		for( int i = 0; i < n; ++i )
			fSum += t.GetElapsedTimeFromBeat( i + 0.25f ) + t.GetBeatFromElapsedTime( i * 0.3f );
		benchmark::DoNotOptimize( fSum );
	}
	state.SetComplexityN( n );
}
BENCHMARK( BM_LoadAndConvertTempoMap )->Arg( 10000 )->Arg( 100000 )->Arg( 200000 )->Unit( benchmark::kMillisecond )->Complexity( benchmark::oNLogN );
