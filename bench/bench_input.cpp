// From a device record to its event in the input filter's queue: how long the
// driver's thread takes to hand it on, and how far the event's stamp is from
// the record's time. A pipe stands in for the kernel's device node.

#include "core/global.h"
#include "arch/InputHandler/InputHandler_DInput.h"
#include "archutils/EvdevDevice_Pipe.h"
#include "config/PrefsManager.h"
#include "input/InputFilter.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <time.h>

namespace
{
EvdevDeviceList g_Devices;
EvdevDeviceList BenchDevices() { return g_Devices; }

int64_t MonotonicUS()
{
	timespec ts;
	clock_gettime( CLOCK_MONOTONIC, &ts );
	return int64_t( ts.tv_sec ) * 1000000 + ts.tv_nsec / 1000;
}

double Percentile( std::vector<double> v, double p )
{
	if( v.empty() )
		return 0;
	std::sort( v.begin(), v.end() );
	return v[std::min( v.size() - 1, size_t( p * ( v.size() - 1 ) + 0.5 ) )];
}
}

static void BM_RecordToFilterQueue( benchmark::State &state )
{
	PrefsManager prefs;
	PREFSMAN = &prefs;
	INPUTFILTER = new InputFilter;
	auto pPad = std::make_shared<EvdevDevice_Pipe>( "Bench Pad", 1, 1 );
	pPad->AddKey( BTN_JOYSTICK );
	g_Devices = { pPad };
	SetEvdevEnumerator( BenchDevices );
	InputHandler_DInput *pDriver = new InputHandler_DInput;

	std::vector<double> aLatency, aStampError;
	bool bDown = false;
	std::vector<InputEvent> v;
	for( auto _: state )
	{
		bDown = !bDown;
		const int64_t iSent = MonotonicUS();
		const timeval tv { time_t( iSent / 1000000 ), suseconds_t( iSent % 1000000 ) };
		pPad->Write( EV_KEY, BTN_JOYSTICK, bDown ? 1 : 0, &tv );
		do
			INPUTFILTER->GetInputEvents( v );
		while( v.empty() );
		const int64_t iGot = MonotonicUS();
		aLatency.push_back( double( iGot - iSent ) );
		aStampError.push_back( std::abs( double( v[0].m_DeviceInput.ts.GetMonotonicMicroseconds() - iSent ) ) );
	}
	state.counters["latency_median_us"] = Percentile( aLatency, 0.5 );
	state.counters["latency_p99_us"] = Percentile( aLatency, 0.99 );
	state.counters["stamp_error_median_us"] = Percentile( aStampError, 0.5 );
	state.counters["stamp_error_p99_us"] = Percentile( aStampError, 0.99 );

	delete pDriver;
	SetEvdevEnumerator( nullptr );
	g_Devices.clear();
	SAFE_DELETE( INPUTFILTER );
	PREFSMAN = nullptr;
}
BENCHMARK( BM_RecordToFilterQueue )->Iterations( 2000 )->UseRealTime();
