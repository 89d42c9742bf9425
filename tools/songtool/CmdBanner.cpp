// songtool banner: the reduced copy the banner cache makes of an image.
#include "CoreTool.h"
#include "core/global.h"
#include "SongToolHost.h"
#include "core/RageUtil.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "songs/BannerCache.h"
#include <cstdio>
#include <memory>

namespace
{
// Runs one image through the banner cache and prints what was stored. The caches are started
// before BANNERCACHE is used, then the entry is looked up under the same path that was cached. A
// missing entry means failure.
const char *const BANNER_USAGE = "banner FILE";

int Banner( const std::vector<std::string> &args )
{
	if( args.size() != 1 )
		return CoreToolUsage( BANNER_USAGE );
	SongToolStartCaches();
	const CStdString sPath = SongToolPath( args[0] );
	BANNERCACHE->CacheBanner( sPath );
	BannerCache::Entry e;
	if( !BANNERCACHE->GetEntry( sPath, e ) )
	{
		fprintf( stderr, "%s: no copy was made\n", sPath.c_str() );
		return 1;
	}
	// Opens the stored copy itself to show its real size and depth; if it cannot be loaded, only
	// that line is left out.
	std::unique_ptr<RageSurface> pCopy( RageSurfaceUtils::LoadRawSurface( e.sPath ) );
	if( pCopy )
		printf( "copy: %dx%d, %d bits\n", pCopy->w, pCopy->h, pCopy->format->BitsPerPixel );
	printf( "Path=%s\nWidth=%d\nHeight=%d\nFullHash=%u\nRotated=%d\n", e.sPath.c_str(), e.iWidth, e.iHeight, e.uFullHash, e.bRotated ? 1 : 0 );
	return 0;
}

CoreToolCommand g_Banner( "banner", BANNER_USAGE, Banner );
}
