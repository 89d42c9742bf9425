// displaytool texture and movie: what the texture code makes of an image or a
// movie file, on the null renderer.
#include "CoreTool.h"
#include "ToolHost.h"
#include "core/global.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "config/PrefsManager.h"
#include "display/RageDisplay_Null.h"
#include "display/RageBitmapTexture.h"
#include "display/RageTextureManager.h"
#include "arch/MovieTexture/MovieTexture_FFMpeg.h"
#include "files/RageFileManager.h"
#include <cstdio>
#include <cstdlib>

namespace
{
const char *const TEXTURE_USAGE = "texture FILE [--hints T] [--maxsize N] [--depth 16|32]";
const char *const MOVIE_USAGE = "movie FILE [--advance S]...";

// The file system over the host root, the null renderer and a texture
// manager, for the life of one command.  Log lines go to standard output
// when asked, so the command can show what the engine logged.
class TextureHost
{
public:
	// Sets the engine's globals up in order of need: files first, then display and preferences,
	// and the texture manager last. Just one host should exist at a time, since the globals have
	// room for one.
	TextureHost( int iDepth, int iMovieDepth ): m_Display( VideoModeParams() )
	{
		FILEMAN = new RageFileManager( "displaytool" );
		FILEMAN->Mount( "dir", "/", "/" );
		DISPLAY = &m_Display;
		PREFSMAN = new PrefsManager;
		// With threaded decoding off, the frame printed after an advance does not hang on the
		// timing of a decoder thread.
		PREFSMAN->m_bThreadedMovieDecode.Set( false );
		TEXTUREMAN = new RageTextureManager;
		TEXTUREMAN->SetPrefs( RageTextureManagerPrefs( iDepth, iMovieDepth, false, 2048, false ) );
	}
	// Tears down in reverse, so the texture manager goes while the preferences, the display and
	// the files are still there. m_Display itself dies after this body, when DISPLAY no longer
	// points at it.
	~TextureHost()
	{
		SAFE_DELETE( TEXTUREMAN );
		SAFE_DELETE( PREFSMAN );
		DISPLAY = nullptr;
		SAFE_DELETE( FILEMAN );
	}

private:
	RageDisplay_Null m_Display;
};

void PrintSizes( const RageTexture *p )
{
	printf( "source %dx%d\n", p->GetSourceWidth(), p->GetSourceHeight() );
	printf( "image %dx%d\n", p->GetImageWidth(), p->GetImageHeight() );
	printf( "texture %dx%d\n", p->GetTextureWidth(), p->GetTextureHeight() );
}

int Texture( const std::vector<std::string> &args )
{
	if( args.empty() )
		return CoreToolUsage( TEXTURE_USAGE );
	RageTextureID id( HostAbsolutePath( args[0] ) );
	int iDepth = 16;
	// Options come in name and value pairs, so the step is two, and a name without a value is a
	// usage error.
	for( size_t i = 1; i < args.size(); i += 2 )
	{
		if( i + 1 >= args.size() )
			return CoreToolUsage( TEXTURE_USAGE );
		const std::string &sValue = args[i + 1];
		// A refused value falls through to the usage error: "--maxsize abc" gives 0 from atoi and
		// fails the test, and "--depth 24" matches neither accepted depth.
		if( args[i] == "--hints" )
			id.AdditionalHints = sValue;
		else if( args[i] == "--maxsize" && atoi( sValue.c_str() ) > 0 )
			id.iMaxSize = atoi( sValue.c_str() );
		else if( args[i] == "--depth" && (sValue == "16" || sValue == "32") )
			iDepth = atoi( sValue.c_str() );
		else
			return CoreToolUsage( TEXTURE_USAGE );
	}

	// Created once the options are known, so a usage error returns without starting the engine
	// parts.
	TextureHost host( iDepth, 16 );
	CStdString sExt = GetExtension( id.filename );
	sExt.MakeLower();
	// Tested on the lower-cased extension, so "CLIP.AVI" is turned away too, before the texture
	// manager is asked to load it.
	if( sExt == "avi" || sExt == "mpg" || sExt == "mpeg" )
	{
		fprintf( stderr, "%s is a movie: use \"displaytool movie\"\n", args[0].c_str() );
		return 1;
	}
	RageTexture *p = TEXTUREMAN->LoadTexture( id );
	PrintSizes( p );
	// LoadTexture returns the base type; the format line is left out when the texture is of
	// another class.
	if( const RageBitmapTexture *pBitmap = dynamic_cast<const RageBitmapTexture *>( p ) )
		printf( "format %s\n", pBitmap->GetProperties().c_str() );
	printf( "frames %dx%d\n", p->GetFramesWide(), p->GetFramesHigh() );
	for( int i = 0; i < p->GetNumFrames(); ++i )
	{
		const RectF &r = *p->GetTextureCoordRect( i );
		printf( "frame %d (%g,%g,%g,%g)\n", i, r.left, r.top, r.right, r.bottom );
	}
	// Hands the texture back before the host's destructor deletes the manager.
	TEXTUREMAN->UnloadTexture( p );
	return 0;
}

int Movie( const std::vector<std::string> &args )
{
	if( args.empty() )
		return CoreToolUsage( MOVIE_USAGE );
	std::vector<float> afAdvance;
	for( size_t i = 1; i < args.size(); i += 2 )
	{
		if( args[i] != "--advance" || i + 1 >= args.size() )
			return CoreToolUsage( MOVIE_USAGE );
		afAdvance.push_back( (float) atof( args[i + 1].c_str() ) );
	}

	TextureHost host( 16, 32 );
	// Declared after the host, so it is destroyed first, while the renderer and the managers it
	// was made under are alive.
	MovieTexture_FFMpeg movie( RageTextureID( HostAbsolutePath( args[0] ) ) );
	const CStdString sError = movie.Init();
	if( !sError.empty() )
	{
		fprintf( stderr, "%s\n", sError.c_str() );
		return 1;
	}
	printf( "codec %s, %s\n", movie.GetCodecName().c_str(), movie.GetCodecPixelFormat().c_str() );
	PrintSizes( &movie );
	printf( "texture pixel format %d\n", movie.GetAVTextureFormat() );
	printf( "at %g: frame %d\n", movie.GetClock(), movie.GetShownFrame() );
	// The steps add up: "--advance 1 --advance 0.5" shows the frame after 1 second and again after
	// 1.5 seconds in total.
	for( float fSeconds : afAdvance )
	{
		movie.AdvanceSeconds( fSeconds );
		printf( "at %g: frame %d\n", movie.GetClock(), movie.GetShownFrame() );
	}
	return 0;
}

const CoreToolCommand g_Texture( "texture", TEXTURE_USAGE, Texture );
const CoreToolCommand g_Movie( "movie", MOVIE_USAGE, Movie );
}
