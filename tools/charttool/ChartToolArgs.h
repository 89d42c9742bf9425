#ifndef CHART_TOOL_ARGS_H
#define CHART_TOOL_ARGS_H

// Charts and timings described on the command line of charttool.
//   notes:  tap:TRACK:BEAT  hold:TRACK:BEAT:BEATS  roll:TRACK:BEAT:BEATS  mine:TRACK:BEAT
//   timing: --bpm BPM[@BEAT]  --stop SECONDS@BEAT  --offset SECONDS  --global SECONDS
// Without --bpm the timing is 120 BPM from beat 0.

#include "charts/NoteData.h"
#include "charts/TimingData.h"
#include <string>
#include <vector>

struct ChartToolInput
{
	NoteData notes;
	TimingData timing;
	std::vector<std::string> aRest; // what was not a note or timing option
};

// false (after a message) on a malformed argument.
bool ParseChartToolInput( const std::vector<std::string> &args, int iNumTracks, ChartToolInput &out );
// "VALUE@BEAT"; the beat is 0 when left out.
bool ParseValueAtBeat( const std::string &s, float &fValue, float &fBeat );

#endif
