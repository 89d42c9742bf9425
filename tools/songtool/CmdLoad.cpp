// songtool load: what loading a song folder chose, and its notes in time.
#include "CoreTool.h"
#include "core/global.h"
#include "SongToolHost.h"
#include "charts/GameManager.h"
#include "charts/NoteData.h"
#include "charts/NoteTypes.h"
#include "charts/Steps.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include <algorithm>
#include <cstdio>

namespace
{
// Loads one song folder and prints the files, preview and lengths the loader settled on, then with
// --notes the notes of each chart that is not autogen. Load() starts the caches before it reads
// the folder. PrintNotes() gathers a chart's notes from all tracks and puts them in playing order,
// and NoteTypeName() supplies the word for each.
const char *const LOAD_USAGE = "load DIR [--notes]";

// A roll is no type of its own but a hold head with a subtype, so the subtype is looked at only
// there.
const char *NoteTypeName( const TapNote &tn )
{
	switch( tn.type )
	{
	case TapNote::tap: return "tap";
	case TapNote::hold_head: return tn.subType == TapNote::hold_head_roll ? "roll" : "hold";
	case TapNote::hold_tail: return "hold_tail";
	case TapNote::mine: return "mine";
	case TapNote::attack: return "attack";
	case TapNote::autoKeysound: return "keysound";
	default: return "empty";
	}
}

// One line per note in row order, then track order; times through the
// chart's song timing, its offset included.
void PrintNotes( const Song &song, const Steps &steps )
{
	printf( "chart %s %s %d \"%s\"\n", GameManager::StepsTypeToString( steps.m_StepsType ).c_str(),
		DifficultyToString( steps.GetDifficulty() ).c_str(), steps.GetMeter(), steps.GetDescription().c_str() );
	NoteData nd;
	steps.GetNoteData( nd );
	// Notes are stored by track, so they are collected as (row, track) pairs and sorted by row
	// first. (48,2), (0,3) and (48,0) come out as (0,3), (48,0), (48,2).
	std::vector<std::pair<int, int>> cells;
	for( int t = 0; t < nd.GetNumTracks(); ++t )
		for( NoteData::const_iterator it = nd.begin( t ); it != nd.end( t ); ++it )
			if( it->second.type != TapNote::empty )
				cells.emplace_back( it->first, t );
	std::sort( cells.begin(), cells.end() );
	for( const auto &c : cells )
	{
		// The pair holds the row first, but GetTapNote() takes the track first.
		const TapNote &tn = nd.GetTapNote( c.second, c.first );
		const float fBeat = NoteRowToBeat( c.first );
		printf( "%d %.3f %.3f %d %s", c.first, fBeat, song.m_Timing.GetElapsedTimeFromBeat( fBeat ), c.second, NoteTypeName( tn ) );
		if( tn.type == TapNote::hold_head )
		{
			// The duration is in rows from the head: a head at row 96 lasting 48 ends at row 144.
			// The end is turned into seconds separately, so tempo changes inside the hold count.
			const int iEnd = c.first + tn.iDuration;
			printf( " end %d %.3f", iEnd, song.m_Timing.GetElapsedTimeFromBeat( NoteRowToBeat( iEnd ) ) );
		}
		printf( "\n" );
	}
}

int Load( const std::vector<std::string> &args )
{
	if( args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--notes") )
		return CoreToolUsage( LOAD_USAGE );
	SongToolStartCaches();
	CStdString sDir = SongToolPath( args[0] );
	Song song;
	// The fields below are printed even when loading fails, to show how far it got; the failure
	// shows in the first line and the exit code.
	const bool bLoaded = song.LoadFromSongDir( sDir );
	printf( "loaded: %s\n", bLoaded ? "yes" : "no" );
	printf( "cache used: %s\n", song.WasLoadedFromCache() ? "yes" : "no" );
	printf( "music: %s\n", song.m_sMusicFile.c_str() );
	printf( "banner: %s\n", song.m_sBannerFile.c_str() );
	printf( "background: %s\n", song.m_sBackgroundFile.c_str() );
	printf( "cd title: %s\n", song.m_sCDTitleFile.c_str() );
	printf( "music length: %.3f\n", song.m_fMusicLengthSeconds );
	printf( "preview: %.3f %.3f\n", song.m_fMusicSampleStartSeconds, song.m_fMusicSampleLengthSeconds );
	printf( "song file: %s\n", song.m_sSongFileName.c_str() );
	// Two arguments can only mean --notes here, as the check at the top refused anything else.
	if( args.size() == 2 )
		for( const Steps *pSteps : song.GetAllSteps() )
			if( !pSteps->IsAutogen() )
				PrintNotes( song, *pSteps );
	return bLoaded ? 0 : 1;
}

CoreToolCommand g_Load( "load", LOAD_USAGE, Load );
}
