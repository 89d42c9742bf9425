/*
 * Decodes a PNG through libpng into an 8-bit paletted surface for grey and indexed images, or a
 * 32-bit one for the rest. Decode checks the header and size, stops there with a pixel-less
 * surface if only the header is wanted, and otherwise requests the transforms that bring the
 * samples to the surface's layout. Those requests must be complete before the row size is compared
 * and the rows are read. Errors, including those from the read callback, jump back to one place in
 * Decode that frees libpng's structs and the surface.
 */
#include "core/global.h"
#include "display/RageSurface_Load_PNG.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "files/RageFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <png.h>

namespace
{
struct PngError
{
	char *szErr;      // 1024 bytes
	const char *szFn; // for the log
};

// Must not return to libpng, hence the jump. The text goes to the buffer in DecodeState, where
// Decode picks it up; strncpy adds no terminator when the message fills the space, so one is set
// by hand.
void PngErrorFn( png_struct *png, const char *szMsg )
{
	PngError *pErr = (PngError *) png_get_error_ptr( png );
	strncpy( pErr->szErr, szMsg, 1023 );
	pErr->szErr[1023] = 0;
	if( LOG )
		LOG->Trace( "loading \"%s\": err: %s", pErr->szFn, pErr->szErr );
	png_longjmp( png, 1 );
}

void PngWarningFn( png_struct *png, const char *szMsg )
{
	PngError *pErr = (PngError *) png_get_error_ptr( png );
	if( LOG )
		LOG->Trace( "loading \"%s\": warning: %s", pErr->szFn, szMsg );
}

// libpng has no notion of a partial read: anything short of iLength has to end in png_error. A
// truncated PNG therefore fails as a whole.
void PngReadFn( png_struct *png, png_byte *pData, png_size_t iLength )
{
	RageFile *f = (RageFile *) png_get_io_ptr( png );
	const int iGot = f->Read( pData, iLength );
	if( iGot == -1 )
	{
		// A plain array, because png_error jumps away and would skip the destructor of a string
		// object.
		char szErr[256];
		strncpy( szErr, f->GetError().c_str(), 255 );
		szErr[255] = 0;
		png_error( png, szErr );
	}
	else if( (png_size_t) iGot != iLength )
		png_error( png, "Unexpected EOF" );
}

// Everything that must survive the jump back out of libpng.
struct DecodeState
{
	png_struct *png = nullptr;
	png_info *info = nullptr;
	RageSurface *pImg = nullptr;
	RageSurfacePalette palette;
	std::vector<png_byte *> rows;
	char szErr[1024] = "";
	PngError err;
};

ImageLoadResult Decode( RageFile &f, DecodeState &s, bool bHeaderOnly, CStdString &sError )
{
	s.err.szErr = s.szErr;
	s.err.szFn = f.GetPath().c_str();
	s.png = png_create_read_struct( PNG_LIBPNG_VER_STRING, &s.err, PngErrorFn, PngWarningFn );
	if( s.png == nullptr )
	{
		sError = "creating png_create_read_struct failed";
		return LOAD_UNKNOWN_FORMAT;
	}
	s.info = png_create_info_struct( s.png );
	if( s.info == nullptr )
	{
		png_destroy_read_struct( &s.png, nullptr, nullptr );
		sError = "creating png_create_info_struct failed";
		return LOAD_UNKNOWN_FORMAT;
	}

	// Later libpng errors land here with a nonzero value. What needs freeing is held in s, so it
	// is still known after the jump.
	if( setjmp( png_jmpbuf( s.png ) ) )
	{
		png_destroy_read_struct( &s.png, &s.info, nullptr );
		delete s.pImg;
		s.pImg = nullptr;
		sError = s.szErr;
		return LOAD_UNKNOWN_FORMAT;
	}

	png_set_read_fn( s.png, &f, PngReadFn );
	// A chunk's length comes from the file, and libpng allocates text and
	// profile chunks whole: a few bytes could ask for gigabytes.  We use none
	// of them, so they are skipped unread; other chunks are capped.
	static const png_byte aIgnored[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf";
	// The table holds six names of five bytes each, four letters and a zero; the last zero is the
	// literal's own terminator. The count must change with the table.
	png_set_keep_unknown_chunks( s.png, PNG_HANDLE_CHUNK_NEVER, aIgnored, 6 );
	png_set_chunk_malloc_max( s.png, 8 * 1024 * 1024 );
	png_read_info( s.png, s.info );
	png_uint_32 iWidth, iHeight;
	int iBitDepth, iColorType;
	png_get_IHDR( s.png, s.info, &iWidth, &iHeight, &iBitDepth, &iColorType, nullptr, nullptr, nullptr );

	const auto Refuse = [&]( const CStdString &sWhy ) {
		png_destroy_read_struct( &s.png, &s.info, nullptr );
		sError = sWhy;
		return LOAD_FAILED;
	};
	if( !RageSurfaceUtils::DimensionsAcceptable( iWidth, iHeight, sError ) )
		return Refuse( sError );
	// Deflate cannot pack more than about 1032 bytes into one, so a file too
	// small for its rows is refused before a surface of that size is made.
	const uint64_t iRawBytes = uint64_t( iHeight ) * ((uint64_t( iWidth ) * png_get_channels( s.png, s.info ) * iBitDepth + 7) / 8 + 1);
	// Each row takes its packed bytes plus one filter byte: 100x50 in 8-bit RGB gives 301 * 50 =
	// 15050. The extra 1024 bytes let small pictures through whatever the file size, and an
	// unknown, negative size counts as 0.
	if( !bHeaderOnly && iRawBytes > (uint64_t( std::max( f.GetFileSize(), 0 ) ) + 1024) * 1100 )
		return Refuse( "pixel data larger than the file can hold" );

	// Only the size is of use in this surface: its pixel pointer is null, so nothing may read
	// pixels from it.
	if( bHeaderOnly )
	{
		png_destroy_read_struct( &s.png, &s.info, nullptr );
		s.pImg = CreateSurfaceFrom( iWidth, iHeight, 32, 0, 0, 0, 0, nullptr, iWidth * 4 );
		return LOAD_OK;
	}

	// From here on libpng is told to deliver 8 bits a sample: 16-bit samples lose their low byte,
	// and smaller ones are spread to a byte each. Palette indices keep their value, while
	// low-depth greys are also scaled up to 0..255.
	png_set_strip_16( s.png );
	png_set_packing( s.png );
	if( iColorType == PNG_COLOR_TYPE_GRAY && iBitDepth < 8 )
		png_set_expand_gray_1_2_4_to_8( s.png );

	enum { PALETTE, RGBX, RGBA } kind;
	int iTransparent = -1;
	for( RageSurfaceColor &c: s.palette.colors )
		c = RageSurfaceColor( 0, 0, 0, 255 );
	png_byte *pTrans = nullptr;
	int iNumTrans = 0;
	png_color_16 *pTransColor = nullptr;
	// The chunk comes in two forms: a list of alpha values for indexed images, found through
	// pTrans, and a single colour key for grey and RGB, found through pTransColor.
	const bool bHasTRNS = png_get_tRNS( s.png, s.info, &pTrans, &iNumTrans, &pTransColor ) != 0;

	switch( iColorType )
	{
	case PNG_COLOR_TYPE_GRAY:
		kind = PALETTE;
		for( int i = 0; i < 256; ++i )
			s.palette.colors[i] = RageSurfaceColor( (uint8_t) i, (uint8_t) i, (uint8_t) i, 255 );
		if( bHasTRNS )
		{
			// The key is stored at the file's own depth. At 2 bits, a key of 2 becomes 2 * (255 /
			// 3) = 170, the value the expanded pixels of that grey have.
			iTransparent = pTransColor->gray;
			// The pixels are expanded to 8 bits: so is the key.
			if( iBitDepth < 8 )
				iTransparent *= 255 / ((1 << iBitDepth) - 1);
			// A 16-bit grey key can name no entry of the 256-colour palette:
			// the image loads without it.
			if( iTransparent > 255 )
			{
				if( LOG )
					LOG->Warn( "PNG \"%s\": transparent grey value %i is out of range; ignored", f.GetRealPath().c_str(), iTransparent );
				iTransparent = -1;
			}
		}
		break;
	case PNG_COLOR_TYPE_PALETTE:
	{
		kind = PALETTE;
		png_color *pPalette = nullptr;
		int iNumPalette = 0;
		const png_uint_32 ret = png_get_PLTE( s.png, s.info, &pPalette, &iNumPalette );
		ASSERT( ret == PNG_INFO_PLTE );
		// The array belongs to libpng, so the colours are copied out. Indices past the end of a
		// short palette stay opaque black.
		for( int i = 0; i < std::min( iNumPalette, 256 ); ++i )
			s.palette.colors[i] = RageSurfaceColor( pPalette[i].red, pPalette[i].green, pPalette[i].blue, 255 );
		// The alpha list may be shorter than the palette; entries beyond it keep 255.
		if( bHasTRNS )
			for( int i = 0; i < std::min( iNumTrans, 256 ); ++i )
				s.palette.colors[i].a = pTrans[i];
		break;
	}
	case PNG_COLOR_TYPE_GRAY_ALPHA:
		png_set_gray_to_rgb( s.png );
		kind = RGBA;
		break;
	case PNG_COLOR_TYPE_RGB_ALPHA:
		kind = RGBA;
		break;
	default:
		kind = RGBX;
		break;
	}
	if( kind != PALETTE )
	{
		if( bHasTRNS )
		{
			// Turns the colour key into an alpha channel, so the surface needs an alpha mask as
			// well.
			png_set_tRNS_to_alpha( s.png );
			kind = RGBA;
		}
		// Pads RGB pixels to four bytes. Rows that have an alpha channel by then get no filler.
		png_set_filler( s.png, 0xFF, PNG_FILLER_AFTER );
	}

	png_set_interlace_handling( s.png );
	// Has to follow the last transform request: it makes png_get_rowbytes report the size of the
	// transformed rows.
	png_read_update_info( s.png, s.info );

	if( kind == PALETTE )
	{
		s.pImg = CreateSurface( iWidth, iHeight, 8, 0, 0, 0, 0 );
		*s.pImg->fmt.palette = s.palette;
		if( iTransparent != -1 )
			s.pImg->fmt.palette->colors[iTransparent].a = 0;
	}
	else
		s.pImg = CreateSurface( iWidth, iHeight, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, kind == RGBA ? 0xFF000000 : 0 );
	ASSERT( s.pImg );
	// libpng must agree on the row size, or the rows would overrun.
	if( png_get_rowbytes( s.png, s.info ) != (png_size_t) s.pImg->pitch )
		png_error( s.png, "unexpected row size after transformations" );

	// Kept in s rather than in a local, so that a jump out of the read does not leak the vector.
	s.rows.resize( iHeight );
	for( png_uint_32 y = 0; y < iHeight; ++y )
		s.rows[y] = s.pImg->pixels + y * s.pImg->pitch;
	// Takes all rows at once because an interlaced image goes over them in several passes.
	png_read_image( s.png, s.rows.data() );
	// Reads on to the end of the file's chunks. An error here still jumps, and the surface is
	// dropped although its pixels are complete.
	png_read_end( s.png, s.info );
	png_destroy_read_struct( &s.png, &s.info, nullptr );
	return LOAD_OK;
}
}

ImageLoadResult LoadPNG( const CStdString &sPath, RageSurface *&pRet, bool bHeaderOnly, CStdString &sError )
{
	return ReadImageFile( sPath, pRet, sError, [bHeaderOnly]( RageFile &f, RageSurface *&pImg, CStdString &sErr ) {
		std::unique_ptr<DecodeState> pState( new DecodeState );
		const ImageLoadResult ret = Decode( f, *pState, bHeaderOnly, sErr );
		// The state does not delete the surface, so ownership passes on here; after a failure the
		// pointer is null.
		pImg = pState->pImg;
		return ret;
	} );
}
