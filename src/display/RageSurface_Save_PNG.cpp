/*
 * Writes a surface to a file as a PNG with 8 bits per channel. SavePNG makes the state and Encode
 * drives libpng, whose output reaches the file through WriteFn and FlushFn. A failure in libpng or
 * the file ends in ErrorFn, which leaves its text in the state and jumps back into Encode. The
 * state's destructor then frees whatever had been made by that point.
 */
#include "core/global.h"
#include "display/RageSurface_Save_PNG.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "files/RageFileBasic.h"
#include "core/RageLog.h"
#include <png.h>

namespace
{
// libpng requires that this does not return, hence the jump. The error pointer is EncodeState's
// 1024-byte szErr, which sets the limit of 1023 characters plus the terminator.
void ErrorFn( png_struct *png, const char *szMsg )
{
	char *szErr = (char *) png_get_error_ptr( png );
	strncpy( szErr, szMsg, 1023 );
	szErr[1023] = 0;
	png_longjmp( png, 1 );
}

void WarningFn( png_struct *, const char *szMsg )
{
	if( LOG )
		LOG->Trace( "saving PNG: warning: %s", szMsg );
}

// png_error jumps out: the text is copied first so that no string object
// is left undestroyed.
NORETURN void FileError( png_struct *png, const RageFileBasic *f )
{
	char szErr[256];
	strncpy( szErr, f->GetError().c_str(), sizeof(szErr) - 1 );
	szErr[sizeof(szErr) - 1] = 0;
	png_error( png, szErr );
}

void WriteFn( png_struct *png, png_byte *pData, png_size_t iLength )
{
	RageFileBasic *f = (RageFileBasic *) png_get_io_ptr( png );
	// A short write counts as a failure too.
	if( f->Write( pData, iLength ) != (int) iLength )
		FileError( png, f );
}

void FlushFn( png_struct *png )
{
	RageFileBasic *f = (RageFileBasic *) png_get_io_ptr( png );
	if( f->Flush() == -1 )
		FileError( png, f );
}

// Everything that must survive the jump back out of libpng.
struct EncodeState
{
	png_struct *png = nullptr;
	png_info *info = nullptr;
	RageSurface *pConverted = nullptr;
	char szErr[1024] = "";
	~EncodeState()
	{
		if( png )
			png_destroy_write_struct( &png, info ? &info : nullptr );
		delete pConverted;
	}
};

bool Encode( const RageSurface *pSrc, RageFileBasic &f, EncodeState &s, bool bKeepAlpha )
{
	const RageSurface *pImg = pSrc;
	if( RageSurfaceUtils::ConvertSurface( pSrc, s.pConverted, pSrc->w, pSrc->h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000 ) )
		pImg = s.pConverted;

	s.png = png_create_write_struct( PNG_LIBPNG_VER_STRING, s.szErr, ErrorFn, WarningFn );
	if( s.png == nullptr )
	{
		strcpy( s.szErr, "creating png_create_write_struct failed" );
		return false;
	}
	s.info = png_create_info_struct( s.png );
	if( s.info == nullptr )
	{
		strcpy( s.szErr, "creating png_create_info_struct failed" );
		return false;
	}
	// Returns 0 when first called and nonzero when ErrorFn jumps here. It must come before the
	// calls below, since their errors land here.
	if( setjmp( png_jmpbuf( s.png ) ) )
		return false;

	png_set_write_fn( s.png, &f, WriteFn, FlushFn );
	png_set_compression_level( s.png, 1 );
	png_set_IHDR( s.png, s.info, pImg->w, pImg->h, 8, bKeepAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
		PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT );
	png_write_info( s.png, s.info );
	// Rows hold four bytes per pixel in both modes; for RGB this makes libpng skip the fourth. It
	// follows png_write_info, which sets up the channel count that this changes.
	if( !bKeepAlpha )
		png_set_filler( s.png, 0, PNG_FILLER_AFTER );
	for( int y = 0; y < pImg->h; ++y )
		png_write_row( s.png, pImg->pixels + y * pImg->pitch );
	png_write_end( s.png, s.info );
	return true;
}
}

bool SavePNG( const RageSurface *pImg, RageFileBasic &f, CStdString &sError, bool bKeepAlpha )
{
	std::unique_ptr<EncodeState> pState( new EncodeState );
	if( Encode( pImg, f, *pState, bKeepAlpha ) )
		return true;
	sError = pState->szErr;
	return false;
}
