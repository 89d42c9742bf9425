// The movie decoder on arbitrary bytes: opening, at most 50 frames of
// decoding and conversion into a surface.  The input is the only file the
// decoder can open: it lives in a memory file system, and nothing reaches
// the host's files.
#include "core/global.h"
#include "arch/MovieTexture/MovieDecoder_FFMpeg.h"
#include "display/RageSurface.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"

extern "C" {
#include <libavutil/pixfmt.h>
}
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size )
{
	if( size > 64 * 1024 )
		return 0;
	static bool s_bMounted = [] {
		FILEMAN = new RageFileManager( "fuzz" );
		FILEMAN->Mount( "mem", "", "/mem" );
		return true;
	}();
	(void) s_bMounted;

	{
		RageFile f;
		if( !f.Open( "/mem/input.avi", RageFile::WRITE ) )
			__builtin_trap();
		f.Write( data, size );
	}

	MovieDecoder_FFMpeg decoder;
	if( decoder.CreateDecoder( "/mem/input.avi" ).empty() )
	{
		decoder.Init();
		const int w = std::min( decoder.GetWidth(), 256 ), h = std::min( decoder.GetHeight(), 256 );
		RageSurface *pSurface = CreateSurface( 256, 256, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000 );
		for( int i = 0; i < 50 && decoder.GetFrame() == 1; ++i )
			decoder.ConvertFrame( pSurface, w, h, AV_PIX_FMT_RGB32 );
		delete pSurface;
	}
	decoder.DestroyDecoder();
	return 0;
}
