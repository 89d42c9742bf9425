// charttool lua/counts: the Lua view and the counters of a chart.
#include "CoreTool.h"
#include "core/global.h"
#include "ChartToolArgs.h"
#include "songs/Song.h"
#include "songs/SongUtil.h"
#include <cstdio>
#include <cstdlib>

namespace
{
const char *const LUA_USAGE = "lua --name NAME [--tracks N] [--from ROW] [--to ROW] [--seconds] [TIMING] NOTE...";
const char *const COUNTS_USAGE = "counts [--tracks N] NOTE...";

// Takes "--tracks N" out of the arguments (4 when missing).
int TakeNumTracks( std::vector<std::string> &args )
{
	// Must run before ParseChartToolInput, which needs the track count to check notes. Only the
	// first pair is taken out; a "--tracks" with no value stays in the list and ends as a usage
	// error in both commands.
	for( size_t i = 0; i + 1 < args.size(); ++i )
	{
		if( args[i] != "--tracks" )
			continue;
		// Text that is not a number gives 0, which both callers refuse.
		const int iTracks = atoi( args[i + 1].c_str() );
		args.erase( args.begin() + i, args.begin() + i + 2 );
		return iTracks;
	}
	return 4;
}

int Lua( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	const int iTracks = TakeNumTracks( args );
	ChartToolInput in;
	if( iTracks <= 0 || !ParseChartToolInput( args, iTracks, in ) )
		return CoreToolUsage( LUA_USAGE );

	CStdString sName;
	// -1 stands for a bound that was not given and is passed on as such.
	int iFrom = -1, iTo = -1;
	bool bSeconds = false;
	// Notes and timing options are already gone from aRest, so a word not known here is an error.
	for( size_t i = 0; i < in.aRest.size(); ++i )
	{
		const std::string &a = in.aRest[i];
		const bool bHasValue = i + 1 < in.aRest.size();
		if( a == "--name" && bHasValue )
			sName = in.aRest[++i];
		else if( a == "--from" && bHasValue )
			iFrom = atoi( in.aRest[++i].c_str() );
		else if( a == "--to" && bHasValue )
			iTo = atoi( in.aRest[++i].c_str() );
		else if( a == "--seconds" )
			bSeconds = true;
		else
			return CoreToolUsage( LUA_USAGE );
	}
	if( sName.empty() )
		return CoreToolUsage( LUA_USAGE );
	// The song serves only to carry the timing. It is passed on with --seconds; otherwise the
	// pointer is null.
	Song song;
	song.m_Timing = in.timing;
	printf( "%s\n", SongUtil::NotesToLuaText( in.notes, sName, iFrom, iTo, bSeconds ? &song : nullptr ).c_str() );
	return 0;
}

int Counts( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	const int iTracks = TakeNumTracks( args );
	ChartToolInput in;
	// This command has no options of its own beyond --tracks, so a leftover word is an error.
	if( iTracks <= 0 || !ParseChartToolInput( args, iTracks, in ) || !in.aRest.empty() )
		return CoreToolUsage( COUNTS_USAGE );
	const NoteData &nd = in.notes;
	printf( "taps %d\nrows %d\njumps %d\nhands %d\nquads %d\nholds %d\nrolls %d\nmines %d\nlastrow %d\n",
		nd.GetNumTapNotes(), nd.GetNumRowsWithTapOrHoldHead(), nd.GetNumJumps(), nd.GetNumHands(), nd.GetNumQuads(),
		nd.GetNumHoldNotes(), nd.GetNumRolls(), nd.GetNumMines(), nd.GetLastRow() );
	return 0;
}
}

static CoreToolCommand g_Lua( "lua", LUA_USAGE, Lua );
static CoreToolCommand g_Counts( "counts", COUNTS_USAGE, Counts );
