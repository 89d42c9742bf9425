// widgettool: the fading banner of a song, course or special entry, and the
// banner wheel of the older music selection over a song folder.

#include "CoreTool.h"
#include "WidgetToolServices.h"
#include "core/global.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "sound/GameSoundManager.h"
#include "widgets/FadingBanner.h"
#include "widgets/MusicBannerWheel.h"
#include <cstdio>
#include <cstdlib>

namespace
{
const char *const BANNER_USAGE = "banner (--song DIR | --course FILE | --roulette | --random) [--cache 0-3] [--moving-fast] "
	"[--dt S --steps K]   the texture shown, whether a reduced copy shows, the ring index and the texture coordinates";
const char *const BANNERWHEEL_USAGE = "bannerwheel --songs ROOT [--group G] [--script \"right; left; group; scan 1; play; ...\"]   "
	"the five slots, the selection and the preview music after each step";

void PrintCoords( const Sprite &s )
{
	float f[8];
	// GetTextureCorners fills eight floats, an x and a y for each of four corners, so the loop
	// steps by two.
	s.GetTextureCorners( f );
	printf( "  coords:" );
	for( int i = 0; i < 8; i += 2 )
		printf( " (%g,%g)", f[i], f[i + 1] );
	printf( "\n" );
}

int BannerCmd( const std::vector<std::string> &args )
{
	std::string sSong, sCourse, sSpecial;
	int iCache = -1, iSteps = 0;
	float fDelta = 0;
	bool bMovingFast = false;
	int iSources = 0;
	for( size_t i = 0; i < args.size(); ++i )
	{
		// An option that needs a value but is the last word matches none of the branches below and
		// ends in the usage text.
		const bool bValue = i + 1 < args.size();
		// Adds 1 for each word that names a source, so the check after the loop can ask for
		// exactly one: "--song A --random" makes 2 and is refused, and so is a line with none.
		iSources += args[i] == "--roulette" || args[i] == "--random" || args[i] == "--song" || args[i] == "--course";
		if( args[i] == "--roulette" || args[i] == "--random" )
			sSpecial = args[i].substr( 2 );
		else if( args[i] == "--moving-fast" )
			bMovingFast = true;
		else if( args[i] == "--song" && bValue )
			sSong = args[++i];
		else if( args[i] == "--course" && bValue )
			sCourse = args[++i];
		else if( args[i] == "--cache" && bValue )
			iCache = atoi( args[++i].c_str() );
		else if( args[i] == "--dt" && bValue )
			fDelta = (float) atof( args[++i].c_str() );
		else if( args[i] == "--steps" && bValue )
			iSteps = atoi( args[++i].c_str() );
		else
			return CoreToolUsage( BANNER_USAGE );
	}
	// iCache has no lower bound because a negative value, like the initial -1, means that the
	// preference stays as it is.
	if( iSources != 1 || iCache > 3 || iSteps < 0 )
		return CoreToolUsage( BANNER_USAGE );

	WidgetToolServices services( "", "" );
	// Set before any copy is made or banner loaded, since the test for CacheBanner below reads
	// this preference.
	if( iCache >= 0 )
		PREFSMAN->m_BannerCache.Set( (PrefsManager::BannerCache) iCache );
	Song song;
	Course course;
	CStdString sBannerPath;
	if( !sSong.empty() )
	{
		if( !song.LoadFromSongDir( HostAbsolutePath( sSong ) + "/" ) )
		{
			fprintf( stderr, "widgettool banner: no song in \"%s\"\n", sSong.c_str() );
			return 1;
		}
		// A song without a banner leaves the path empty, which skips the caching below; the fading
		// banner is still loaded from the song.
		sBannerPath = song.HasBanner() ? song.GetBannerPath() : CStdString();
	}
	else if( !sCourse.empty() )
	{
		if( !course.LoadFromCRSFile( HostAbsolutePath( sCourse ) ) )
		{
			fprintf( stderr, "widgettool banner: no course in \"%s\"\n", sCourse.c_str() );
			return 1;
		}
		sBannerPath = course.m_sBannerFile;
	}
	// The library makes the reduced copies as it loads; here, before the banner.
	if( !sBannerPath.empty() && PREFSMAN->m_BannerCache != PrefsManager::BNCACHE_OFF &&
		PREFSMAN->m_BannerCache != PrefsManager::BNCACHE_FULL )
		BANNERCACHE->CacheBanner( sBannerPath );

	FadingBanner fb;
	fb.SetMovingFast( bMovingFast );
	// Only the song and course loaders report on a reduced copy; for roulette and random this
	// stays false and prints "no".
	bool bCached = false;
	if( !sSong.empty() )
		bCached = fb.LoadFromSong( &song );
	else if( !sCourse.empty() )
		bCached = fb.LoadFromCourse( &course );
	else if( sSpecial == "roulette" )
		fb.LoadRoulette();
	else
		fb.LoadRandom();
	const Banner &b = fb.GetLatestBanner();
	printf( "banner cache %d%s\n", (int) PREFSMAN->m_BannerCache.Get(), bMovingFast ? ", moving fast" : "" );
	printf( "  texture: %s\n  cached copy: %s\n  ring index: %d\n  scrolling: %s\n", b.GetTexturePath().c_str(),
		bCached ? "yes" : "no", fb.GetLatestIndex(), b.IsScrolling() ? "yes" : "no" );
	PrintCoords( b );
	for( int k = 1; k <= iSteps; ++k )
	{
		// The clock and the banner advance by the same amount, so anything timed by either agrees.
		// With "--dt 0.5", step 3 prints t 1.5.
		WidgetToolServices::Clock() += fDelta;
		fb.Update( fDelta );
		printf( "step %d (t %g)\n", k, k * fDelta );
		// The latest banner is asked for anew after each update instead of reusing b, which was
		// fetched before the first step.
		PrintCoords( fb.GetLatestBanner() );
	}
	return 0;
}

void PrintWheel( const MusicBannerWheel &w )
{
	printf( "  slots:" );
	// Shows the song's folder instead of the whole path: "/Songs/Pack/Tune/bn.png" prints as
	// "Tune".
	for( const CStdString &s: w.GetSlotPaths() )
		printf( " %s", Basename( Dirname( s ) ).c_str() );
	printf( "\n" );
	const Song *p = w.GetSelectedSong();
	printf( "  selection %d (%s), list position %d\n", w.GetCurrentPosition(), p ? p->GetTranslitMainTitle().c_str() : "none",
		w.GetScrollPosition() );
	if( SOUND != nullptr )
	{
		// Flushed before the path is read, so that a music request still waiting in the queue is
		// counted.
		SOUND->Flush();
		const CStdString sMusic = SOUND->GetMusicPath();
		printf( "  music: %s\n", sMusic.empty() ? "none" : sMusic.c_str() );
	}
}

int BannerWheelCmd( const std::vector<std::string> &args )
{
	std::string sSongs, sGroup, sScript;
	// Words are read in pairs. An odd last word is never looked at here; the size test after the
	// loop refuses it.
	for( size_t i = 0; i + 1 < args.size(); i += 2 )
	{
		if( args[i] == "--songs" )
			sSongs = args[i + 1];
		else if( args[i] == "--group" )
			sGroup = args[i + 1];
		else if( args[i] == "--script" )
			sScript = args[i + 1];
		else
			return CoreToolUsage( BANNERWHEEL_USAGE );
	}
	if( sSongs.empty() || args.size() % 2 != 0 )
		return CoreToolUsage( BANNERWHEEL_USAGE );

	WidgetToolServices services( "", sSongs );
	SOUND = new GameSoundManager;
	UseDanceSingle();
	GAMESTATE->m_sPreferredSongGroup = sGroup.empty() ? CStdString( GROUP_ALL_MUSIC ) : CStdString( sGroup );
	int iRet = 0;
	{
		// The inner block ends the wheel's life before SOUND is stopped and deleted below.
		MusicBannerWheel w;
		printf( "load\n  songs: %d\n", (int) w.GetSongs().size() );
		PrintWheel( w );
		for( const std::vector<std::string> &step: SplitScript( sScript ) )
		{
			// A step is a verb and its words: "scan 1" turns scanning on and "scan 0" turns it
			// off. "scan" alone has no second word and falls through to the unknown step.
			const std::string &sVerb = step[0];
			if( sVerb == "right" )
				w.BannersRight();
			else if( sVerb == "left" )
				w.BannersLeft();
			else if( sVerb == "group" )
				w.ScanToNextGroup();
			else if( sVerb == "play" )
				w.PlayMusic();
			else if( sVerb == "scan" && step.size() > 1 )
				w.SetScanning( step[1] != "0" );
			else
			{
				fprintf( stderr, "widgettool bannerwheel: unknown step \"%s\"\n", sVerb.c_str() );
				// Leaves the loop instead of returning, so that the music is still stopped and the
				// style cleared. Steps before the unknown one have already run and printed.
				iRet = 2;
				break;
			}
			printf( "%s\n", sVerb.c_str() );
			PrintWheel( w );
		}
	}
	SOUND->StopMusic();
	SOUND->Flush();
	SAFE_DELETE( SOUND );
	// Cleared while services is still alive; it is destroyed only when the function returns.
	GAMESTATE->m_pCurStyle.Set( nullptr );
	return iRet;
}

CoreToolCommand g_Banner( "banner", BANNER_USAGE, BannerCmd );
CoreToolCommand g_BannerWheel( "bannerwheel", BANNERWHEEL_USAGE, BannerWheelCmd );
}
