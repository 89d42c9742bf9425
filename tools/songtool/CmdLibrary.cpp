// songtool library / catalog: the song manager over a library folder
// ("Songs/", "Courses/"), as the engine loads it; the cache and the catalog
// go to the user data folder.
#include "CoreTool.h"
#include "core/global.h"
#include "ToolHost.h"
#include "archutils/PlatformHelpers.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "engine/EngineMain.h"
#include "files/RageFileManager.h"
#include "songs/BannerCache.h"
#include "songs/CatalogXml.h"
#include "songs/SongCacheIndex.h"
#include "songs/SongManager.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace
{
// Loads a whole song library through SongManager and either prints its counts and load time or
// saves the catalog. Both commands follow the same path: check arguments, MountLibrary(), create
// SONGMAN, InitAll(), use the result, Shutdown(). The managers are globals, so the order in which
// they are made and deleted matters. When MountLibrary() fails, none has been created and there is
// nothing to shut down.
const char *const LIBRARY_USAGE = "library ROOT [--threads N]  (groups, song and course counts, load time)";
const char *const CATALOG_USAGE = "catalog ROOT  (writes \"Data/Catalog.xml\" in the user data folder)";

// The user data folder at "/", the library's folders over it.
bool MountLibrary( const std::string &sRoot )
{
	struct stat st;
	const CStdString sHostRoot = HostAbsolutePath( sRoot );
	// Tested on the host's file system, before any manager exists. A plain file is refused as well
	// as a missing path.
	if( stat( sHostRoot.c_str(), &st ) == -1 || !S_ISDIR( st.st_mode ) )
	{
		fprintf( stderr, "%s: not a folder\n", sHostRoot.c_str() );
		return false;
	}
	const CStdString sUser = GetUserDataDir();
	// Made before the mount, and with its parents, so that a first run has somewhere to write the
	// cache.
	std::filesystem::create_directories( (sUser + "Cache").c_str() );
	FILEMAN = new RageFileManager( "songtool" );
	FILEMAN->Mount( "dir", sUser, "/" );
	for( const char *sz: { "Songs", "Courses" } )
		FILEMAN->Mount( "dir", sHostRoot + "/" + sz, CStdString( "/" ) + sz );
	PREFSMAN = new PrefsManager;
	SONGINDEX = new SongCacheIndex;
	BANNERCACHE = new BannerCache;
	// The course cache the engine reads back holds trail radar values made
	// with the courses' modifiers, as the engine makes them.
	ConnectSongLibrarySeams( true );
	return true;
}

// Both indexes are written at the song manager's end.
void Shutdown()
{
	// The exact reverse of the order of creation. SONGMAN goes first because its end writes the
	// indexes, which needs the index objects and the file manager still alive.
	SAFE_DELETE( SONGMAN );
	ConnectSongLibrarySeams( false );
	SAFE_DELETE( BANNERCACHE );
	SAFE_DELETE( SONGINDEX );
	SAFE_DELETE( PREFSMAN );
	SAFE_DELETE( FILEMAN );
}

int Library( const std::vector<std::string> &args )
{
	// Zero means no --threads was given, and the song manager keeps its own choice.
	int iThreads = 0;
	if( args.size() == 3 && args[1] == "--threads" )
	{
		char *pEnd = nullptr;
		const long l = strtol( args[2].c_str(), &pEnd, 10 );
		// The whole text must be a number from 1 to 64. "4x" stops at the x and is refused; an
		// empty text reads as 0 and fails the lower limit.
		if( *pEnd != '\0' || l < 1 || l > 64 )
			return CoreToolUsage( LIBRARY_USAGE );
		iThreads = (int) l;
	}
	else if( args.size() != 1 )
		return CoreToolUsage( LIBRARY_USAGE );
	if( !MountLibrary( args[0] ) )
		return 1;

	SONGMAN = new SongManager;
	// Must come before InitAll(), which does the loading.
	if( iThreads > 0 )
		SONGMAN->SetLoadThreads( iThreads );
	const auto start = std::chrono::steady_clock::now();
	SONGMAN->InitAll( nullptr );
	// Measures InitAll() alone, on a clock that changes to the system time do not affect.
	const double fSeconds = std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();

	std::vector<CStdString> asGroups;
	SONGMAN->GetSongGroupNames( asGroups );
	for( const CStdString &sGroup: asGroups )
	{
		std::vector<Song *> vSongs;
		SONGMAN->GetSongsOfGroup( sGroup, vSongs );
		printf( "group \"%s\" %d\n", sGroup.c_str(), (int) vSongs.size() );
	}
	std::vector<CStdString> asCourseGroups;
	SONGMAN->GetCourseGroupNames( asCourseGroups );
	for( const CStdString &sGroup: asCourseGroups )
		printf( "course group \"%s\"\n", sGroup.c_str() );
	std::vector<Course *> vFixed;
	SONGMAN->GetAllCourses( vFixed, false );
	printf( "groups: %d\nsongs: %d\ncourses: %d (%d from files)\nthreads: %d\nload time: %.3f s\n",
		SONGMAN->GetNumGroups(), SONGMAN->GetNumSongs(), SONGMAN->GetNumCourses(), (int) vFixed.size(),
		SONGMAN->GetLoadThreads(), fSeconds );
	Shutdown();
	return 0;
}

int Catalog( const std::vector<std::string> &args )
{
	if( args.size() != 1 )
		return CoreToolUsage( CATALOG_USAGE );
	if( !MountLibrary( args[0] ) )
		return 1;
	SONGMAN = new SongManager;
	SONGMAN->InitAll( nullptr );
	// Saved while the song manager is still loaded. The outcome is held until after Shutdown(), so
	// a failed write still lets the indexes be written.
	const bool bSaved = CatalogXml::Save( nullptr );
	const CStdString sFile = GetUserDataDir() + CatalogXml::CATALOG_XML_FILE;
	Shutdown();
	if( !bSaved )
	{
		fprintf( stderr, "%s: could not be written\n", sFile.c_str() );
		return 1;
	}
	printf( "%s\n", sFile.c_str() );
	return 0;
}

CoreToolCommand g_Library( "library", LIBRARY_USAGE, Library );
CoreToolCommand g_Catalog( "catalog", CATALOG_USAGE, Catalog );
}
