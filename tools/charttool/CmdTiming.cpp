// charttool timing: conversions and edits of a tempo map.
#include "CoreTool.h"
#include "core/global.h"
#include "ChartToolArgs.h"
#include <cstdio>
#include <cstdlib>

namespace
{
const char *const TIMING_USAGE =
	"timing [TIMING] [--setbpm BPM@BEAT] [--setstop S@BEAT] [--shift ROW:ROWS] [--scale F:BEGIN:END] "
	"beat SECONDS | beatbps SECONDS | time BEAT | bpmat BEAT | dump";

// Applies one edit; false when the option is not an edit.
bool ApplyEdit( const std::string &sOpt, const std::string &sValue, TimingData &timing )
{
	// A known option with a malformed value matches none of the branches and also returns false,
	// so the caller prints the usage for both cases.
	float fValue, fBeat, fScale;
	int iRow, iRows, iBegin, iEnd;
	if( (sOpt == "--setbpm" || sOpt == "--setstop") && ParseValueAtBeat( sValue, fValue, fBeat ) )
	{
		// A refused value leaves the timing as it was; the engine has warned.
		if( sOpt == "--setbpm" )
			timing.SetBPMAtBeat( fBeat, fValue );
		else
			timing.SetStopAtBeat( fBeat, fValue );
		return true;
	}
	// "48:96" gives iRow 48 and iRows 96.
	if( sOpt == "--shift" && sscanf( sValue.c_str(), "%d:%d", &iRow, &iRows ) == 2 )
	{
		timing.ShiftRows( iRow, iRows );
		return true;
	}
	// The factor must be above zero; 0, negative numbers and NaN are refused.
	if( sOpt == "--scale" && sscanf( sValue.c_str(), "%f:%d:%d", &fScale, &iBegin, &iEnd ) == 3 && fScale > 0 )
	{
		timing.ScaleRegion( fScale, iBegin, iEnd );
		return true;
	}
	return false;
}

int Timing( const std::vector<std::string> &args )
{
	ChartToolInput in;
	// One track is enough, as the notes are not used here. The --bpm, --stop and --offset options
	// are applied during this call wherever they stand, so every edit below works on the finished
	// base timing.
	if( !ParseChartToolInput( args, 1, in ) )
		return CoreToolUsage( TIMING_USAGE );
	TimingData &timing = in.timing;

	std::vector<std::string> &rest = in.aRest;
	size_t i = 0;
	// Edits run in the order given, each on the result of the one before, so swapping --setbpm and
	// --shift can change the outcome. The loop leaves i on the operation.
	for( ; i + 1 < rest.size() && rest[i].compare( 0, 2, "--" ) == 0; i += 2 )
		if( !ApplyEdit( rest[i], rest[i + 1], timing ) )
			return CoreToolUsage( TIMING_USAGE );

	// "dump" is the one operation without a number, so it must be the last word.
	if( i + 1 == rest.size() && rest[i] == "dump" )
	{
		for( const BPMSegment &s : timing.m_BPMSegments )
			printf( "bpm %d %.3f\n", s.m_iStartRow, s.GetBPM() );
		for( const StopSegment &s : timing.m_StopSegments )
			printf( "stop %d %.3f\n", s.m_iStartRow, s.m_fStopSeconds );
		return 0;
	}
	// Any other operation needs exactly two words, its name and its number.
	if( i + 2 != rest.size() )
		return CoreToolUsage( TIMING_USAGE );
	const std::string &sOp = rest[i];
	const float fArg = (float) atof( rest[i + 1].c_str() );
	if( sOp == "beat" )
		printf( "%.3f\n", timing.GetBeatFromElapsedTime( fArg ) );
	else if( sOp == "time" )
		printf( "%.3f\n", timing.GetElapsedTimeFromBeat( fArg ) );
	else if( sOp == "bpmat" )
		printf( "%.3f\n", timing.GetBPMAtBeat( fArg ) );
	else if( sOp == "beatbps" )
	{
		float fBeat, fBPS;
		bool bFreeze;
		timing.GetBeatAndBPSFromElapsedTime( fArg, fBeat, fBPS, bFreeze );
		printf( "beat %.3f bps %.3f stop %d\n", fBeat, fBPS, bFreeze ? 1 : 0 );
	}
	else
		return CoreToolUsage( TIMING_USAGE );
	return 0;
}
}

static CoreToolCommand g_Timing( "timing", TIMING_USAGE, Timing );
