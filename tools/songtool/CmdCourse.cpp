// songtool course: a ".crs" file as the engine reads it and, on request,
// one of its trails resolved against a song folder.
#include "CoreTool.h"
#include "core/global.h"
#include "ToolHost.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/EngineMain.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongLibrary.h"
#include <cstdio>
#include <memory>

namespace
{
// Loads one course file and prints its entries, then optionally the trail for a given steps type
// and difficulty. CourseCmd() parses the arguments, mounts the host's files, fills a local song
// library and makes it the current one before the course is read, since entries and trails refer
// to its songs. The library and the engine hooks are global state, so they are put back before
// returning.
const char *const COURSE_USAGE = "course FILE [--songs ROOT] [--trail STEPSTYPE DIFFICULTY]";

// The host's files under "/@host" and the song root at "/Songs"; nothing at
// "/"; the engine's caches go to memory.
void MountHost()
{
	if( FILEMAN == nullptr )
	{
		FILEMAN = new RageFileManager( "songtool" );
		FILEMAN->Mount( "dir", "/", "/@host" );
		FILEMAN->Mount( "mem", "", "/Cache" );
	}
}

// The library gets plain pointers while apSongs owns the songs, so apSongs must live as long as
// the library is in use. Folders that fail to load are skipped, and their Song is freed at once.
void LoadSongs( const CStdString &sRoot, SongListLibrary &lib, std::vector<std::unique_ptr<Song>> &apSongs )
{
	FILEMAN->Mount( "dir", sRoot, "/Songs" );
	std::vector<CStdString> asGroups;
	GetDirListing( "/Songs/*", asGroups, true, true );
	for( const CStdString &sGroup: asGroups )
	{
		std::vector<CStdString> asSongs;
		GetDirListing( sGroup + "/*", asSongs, true, true );
		for( const CStdString &sSong: asSongs )
		{
			std::unique_ptr<Song> p( new Song );
			if( !p->LoadFromSongDir( sSong + "/" ) )
				continue;
			lib.AddSong( p.get() );
			apSongs.push_back( std::move( p ) );
		}
	}
}

// Says how the entry picks its song: a fixed folder, any in a group, a rank or any at all.
// m_iRankIndex counts from 0, so index 0 prints "rank 1".
CStdString EntrySong( const CourseEntry &e )
{
	switch( e.m_Type )
	{
	case COURSE_ENTRY_FIXED: return e.m_pSong->GetSongDir();
	case COURSE_ENTRY_RANDOM_WITHIN_GROUP: return e.m_sSongGroup + "/*";
	case COURSE_ENTRY_BEST:
	case COURSE_ENTRY_WORST: return ssprintf( "rank %d", e.m_iRankIndex + 1 );
	default: return "*";
	}
}

// A named difficulty takes precedence over the meter range. With DIFFICULTY_INVALID and limits 5
// and 7 the result is "meter 5..7".
CStdString Chosen( Difficulty dc, int iLow, int iHigh )
{
	return dc != DIFFICULTY_INVALID ? DifficultyToString( dc ) : ssprintf( "meter %d..%d", iLow, iHigh );
}

void PrintCourse( const Course &c )
{
	printf( "title: %s\n", c.GetDisplayFullTitle().c_str() );
	printf( "group: %s\n", c.m_sGroup.c_str() );
	printf( "type: %d, lives: %d, repeat: %d\n", (int) c.GetCourseType(), c.m_iLives, (int) c.m_bRepeat );
	for( size_t i = 0; i < c.m_vEntries.size(); ++i )
	{
		const CourseEntry &e = c.m_vEntries[i];
		printf( "entry %d: %s %s, %s, modifiers \"%s\", attacks %d, gain %.3f%s%s\n", (int) i + 1,
			CourseEntryTypeToString( e.m_Type ).c_str(), EntrySong( e ).c_str(),
			Chosen( e.m_Difficulty, e.m_iLowMeter, e.m_iHighMeter ).c_str(), e.m_sModifiers.c_str(),
			(int) e.m_Attacks.size(), e.m_fGainSeconds, e.m_bSecret ? ", secret" : "",
			e.m_bNoDifficult ? ", nodifficult" : "" );
	}
}

// Unknown names give the usage text, while a valid pair the course has no trail for prints "no
// trail" and returns 1. Both names are checked before the trail is requested.
int PrintTrail( Course &c, const std::string &sStepsType, const std::string &sDifficulty )
{
	const StepsType st = GameManager::StringToStepsTypeOrInvalid( sStepsType );
	const CourseDifficulty cd = StringToCourseDifficulty( sDifficulty );
	if( st == STEPS_TYPE_INVALID || cd == COURSE_DIFFICULTY_INVALID )
		return CoreToolUsage( COURSE_USAGE );
	const Trail *pTrail = c.GetTrail( st, cd );
	if( pTrail == nullptr )
	{
		printf( "no trail\n" );
		return 1;
	}
	// Shows the chart that was picked and, after it, the difficulty or meter range that was asked
	// for.
	for( const TrailEntry &e: pTrail->m_vEntries )
		printf( "song: %s, chart %s %d, %s\n", e.m_pSong->GetSongDir().c_str(),
			DifficultyToString( e.m_pSteps->GetDifficulty() ).c_str(), e.m_pSteps->GetMeter(),
			Chosen( e.m_Difficulty, e.m_iLowMeter, e.m_iHighMeter ).c_str() );
	printf( "meter: %d\n", pTrail->GetMeter() );
	printf( "radar: %s\n", pTrail->GetRadarValues().ToString().c_str() );
	return 0;
}

int CourseCmd( const std::vector<std::string> &args )
{
	if( args.empty() )
		return CoreToolUsage( COURSE_USAGE );
	std::string sSongs, sStepsType, sDifficulty;
	for( size_t i = 1; i < args.size(); ++i )
	{
		// Each option is accepted only if all its values follow, one for --songs and two for
		// --trail; otherwise the usage text is shown.
		if( args[i] == "--songs" && i + 1 < args.size() )
			sSongs = args[++i];
		else if( args[i] == "--trail" && i + 2 < args.size() )
		{
			sStepsType = args[++i];
			sDifficulty = args[++i];
		}
		else
			return CoreToolUsage( COURSE_USAGE );
	}

	MountHost();
	// Trails as the engine builds them: radar values with the entries'
	// transforming modifiers applied.
	ConnectSongLibrarySeams( true );
	SongListLibrary lib;
	std::vector<std::unique_ptr<Song>> apSongs;
	if( !sSongs.empty() )
		LoadSongs( HostAbsolutePath( sSongs ), lib, apSongs );
	// The current library is a pointer to a local object, so every way out below must clear it.
	// Without --songs it is set all the same, but empty.
	SongLibrary::SetLibrary( &lib );

	const CStdString sPath = "/@host" + HostAbsolutePath( args[0] );
	if( !IsAFile( sPath ) )
	{
		fprintf( stderr, "%s: no such file\n", args[0].c_str() );
		SongLibrary::SetLibrary( nullptr );
		ConnectSongLibrarySeams( false );
		return 1;
	}
	Course course;
	course.LoadFromCRSFile( sPath );
	PrintCourse( course );
	// The result is kept so that the cleanup runs whether or not the trail was found.
	const int iRet = sStepsType.empty() ? 0 : PrintTrail( course, sStepsType, sDifficulty );
	SongLibrary::SetLibrary( nullptr );
	ConnectSongLibrarySeams( false );
	return iRet;
}

CoreToolCommand g_Course( "course", COURSE_USAGE, CourseCmd );
}
