/*
 * Builds the engine globals songtool needs, each only while it is still null: the file manager
 * with its host and cache mounts, then the preferences, song index and banner cache.
 */
#include "core/global.h"
#include "SongToolHost.h"
#include "ToolHost.h"
#include "archutils/PlatformHelpers.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "files/RageFileManager.h"
#include "songs/BannerCache.h"
#include "songs/SongCacheIndex.h"
#include <filesystem>

CStdString SongToolPath( const std::string &sHostPath )
{
	if( FILEMAN == nullptr )
	{
		FILEMAN = new RageFileManager( "songtool" );
		FILEMAN->Mount( "dir", "/", "/" );
		const CStdString sCache = GetUserDataDir() + "/Cache";
		std::filesystem::create_directories( sCache.c_str() );
		FILEMAN->Mount( "dir", sCache, "/Cache" );
	}
	return HostAbsolutePath( sHostPath );
}

void SongToolStartCaches()
{
	// Called for its side effect alone: FILEMAN must exist before the objects made below.
	SongToolPath( "." );
	if( PREFSMAN == nullptr )
		PREFSMAN = new PrefsManager;
	if( SONGINDEX == nullptr )
		SONGINDEX = new SongCacheIndex;
	if( BANNERCACHE == nullptr )
		BANNERCACHE = new BannerCache;
}
