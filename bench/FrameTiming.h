// Frame times of the OpenGL benchmarks, with the renderer's draw calls.
#ifndef BENCH_FRAME_TIMING_H
#define BENCH_FRAME_TIMING_H

#include "display/OpenGL/RageDisplay_OGL.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct FrameTiming
{
	std::vector<double> vMs;
	unsigned long iCalls = 0;
	double Median() const { return vMs[vMs.size() / 2]; }
	double P95() const { return vMs[vMs.size() * 95 / 100]; }
	void Time( const std::function<void()> &frame )
	{
		const unsigned long iBefore = RageDisplay_OGL::GetDrawCallCount();
		const auto t0 = std::chrono::steady_clock::now();
		frame();
		vMs.push_back( std::chrono::duration<double, std::milli>( std::chrono::steady_clock::now() - t0 ).count() );
		iCalls += RageDisplay_OGL::GetDrawCallCount() - iBefore;
	}
	// The floor's own GL calls go past the renderer's count: no draws then.
	void Report( benchmark::State &state, const std::string &sPrefix, bool bDraws = true )
	{
		std::sort( vMs.begin(), vMs.end() );
		state.counters[sPrefix + "median_ms"] = Median();
		state.counters[sPrefix + "p95_ms"] = P95();
		if( bDraws )
			state.counters[sPrefix + "gl_draws_per_frame"] = double( iCalls ) / vMs.size();
	}
};

#endif
