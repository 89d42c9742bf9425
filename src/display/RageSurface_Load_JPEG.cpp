/*
 * Decodes a JPEG into an 8-bit surface with a grey palette, or a 24-bit RGB one for other
 * supported colour spaces. libjpeg pulls its bytes through the source callbacks, which refill a
 * fixed buffer from the file. Its fatal errors format their text into the error struct and jump
 * back into Decode, which cleans up and reports that text. Source, error struct and surface share
 * one state object that outlives the jump, and the loader takes the surface from it afterwards.
 */
#include "core/global.h"
#include "display/RageSurface_Load_JPEG.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "files/RageFile.h"
#include "core/RageUtil.h"
#include <csetjmp>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace
{
struct JpegError
{
	// Must stay the first member: libjpeg knows only this part, and the callbacks cast its address
	// back to the whole struct.
	jpeg_error_mgr pub;
	jmp_buf setjmp_buffer;
	char errorbuf[JMSG_LENGTH_MAX > 200 ? JMSG_LENGTH_MAX : 200];
};

// Keeps the text for Decode instead of printing it. A warning may leave text here too, but it is
// read only after a jump, when ErrorExit has overwritten it.
void OutputMessage( j_common_ptr cinfo )
{
	JpegError *pErr = (JpegError *) cinfo->err;
	pErr->pub.format_message( cinfo, pErr->errorbuf );
}

// libjpeg does not expect this call to return, so it has to leave by the jump.
void ErrorExit( j_common_ptr cinfo )
{
	cinfo->err->output_message( cinfo );
	longjmp( ((JpegError *) cinfo->err)->setjmp_buffer, 1 );
}

const int SOURCE_BUFFER_SIZE = 4096;
struct JpegSource
{
	jpeg_source_mgr pub;
	RageFile *pFile;
	JOCTET buffer[SOURCE_BUFFER_SIZE];
	bool bStartOfFile;
};

void InitSource( j_decompress_ptr cinfo )
{
	JpegSource *src = (JpegSource *) cinfo->src;
	src->pub.next_input_byte = nullptr;
	src->pub.bytes_in_buffer = 0;
	src->bStartOfFile = true;
}

// Called when the buffer runs dry. An empty file is an error, but a file that ends later gets a
// made-up end marker, so a truncated picture still loads with the rows it has.
boolean FillInputBuffer( j_decompress_ptr cinfo )
{
	JpegSource *src = (JpegSource *) cinfo->src;
	int iGot = src->pFile->Read( src->buffer, SOURCE_BUFFER_SIZE );
	if( iGot <= 0 )
	{
		if( src->bStartOfFile )
			ERREXIT( cinfo, JERR_INPUT_EMPTY );
		WARNMS( cinfo, JWRN_JPEG_EOF );
		// An end-of-image marker lets libjpeg finish what it has.
		src->buffer[0] = (JOCTET) 0xFF;
		src->buffer[1] = (JOCTET) JPEG_EOI;
		iGot = 2;
	}
	src->pub.next_input_byte = src->buffer;
	src->pub.bytes_in_buffer = iGot;
	src->bStartOfFile = false;
	return TRUE;
}

// Uses up buffered bytes first, then seeks over the rest. With 1000 bytes buffered, a skip of 5000
// drops those 1000 and moves the file on by 4000; the empty buffer then forces a refill from the
// new position.
void SkipInputData( j_decompress_ptr cinfo, long iBytes )
{
	if( iBytes <= 0 )
		return;
	JpegSource *src = (JpegSource *) cinfo->src;
	const long iBuffered = std::min<long>( iBytes, (long) src->pub.bytes_in_buffer );
	src->pub.next_input_byte += iBuffered;
	src->pub.bytes_in_buffer -= iBuffered;
	iBytes -= iBuffered;
	if( iBytes > 0 )
		src->pFile->Seek( src->pFile->Tell() + (int) iBytes );
}

void TermSource( j_decompress_ptr )
{
}

// Everything that must survive the jump back out of libjpeg.
struct DecodeState
{
	jpeg_decompress_struct cinfo;
	JpegError jerr;
	JpegSource source;
	RageSurface *pImg = nullptr;
};

ImageLoadResult Decode( RageFile &f, DecodeState &s, CStdString &sError )
{
	// The error manager has to be in place before the decompressor is created, since creation
	// itself can raise an error.
	s.cinfo.err = jpeg_std_error( &s.jerr.pub );
	s.jerr.pub.error_exit = ErrorExit;
	s.jerr.pub.output_message = OutputMessage;
	s.jerr.errorbuf[0] = 0;

	// Returns 0 when first called; a libjpeg error below comes back here with 1. The surface is
	// kept in s because a local changed after setjmp could have lost its value.
	if( setjmp( s.jerr.setjmp_buffer ) )
	{
		sError = s.jerr.errorbuf;
		jpeg_destroy_decompress( &s.cinfo );
		delete s.pImg;
		s.pImg = nullptr;
		return LOAD_UNKNOWN_FORMAT;
	}

	jpeg_create_decompress( &s.cinfo );
	s.source.pFile = &f;
	s.source.pub.init_source = InitSource;
	s.source.pub.fill_input_buffer = FillInputBuffer;
	s.source.pub.skip_input_data = SkipInputData;
	s.source.pub.resync_to_restart = jpeg_resync_to_restart;
	s.source.pub.term_source = TermSource;
	s.source.pub.bytes_in_buffer = 0;
	s.source.pub.next_input_byte = nullptr;
	s.cinfo.src = &s.source.pub;

	jpeg_read_header( &s.cinfo, TRUE );
	switch( s.cinfo.jpeg_color_space )
	{
	case JCS_GRAYSCALE:
		s.cinfo.out_color_space = JCS_GRAYSCALE;
		break;
	// libjpeg has no conversion from these two to RGB, so they are turned away before decoding
	// starts.
	case JCS_CMYK:
	case JCS_YCCK:
		sError = ssprintf( "Color format \"%s\" not supported", s.cinfo.jpeg_color_space == JCS_CMYK ? "CMYK" : "YCCK" );
		jpeg_destroy_decompress( &s.cinfo );
		return LOAD_UNKNOWN_FORMAT;
	default:
		s.cinfo.out_color_space = JCS_RGB;
		break;
	}
	// Huffman coding spends at least a bit on each 8x8 block of a component,
	// so a file holds at most 512 pixels a byte; arithmetic coding has no
	// such floor and is held to the pixel budget alone.
	if( !RageSurfaceUtils::DimensionsAcceptable( s.cinfo.image_width, s.cinfo.image_height, sError ) ||
		(!s.cinfo.arith_code && !RageSurfaceUtils::DataCanHold( s.cinfo.image_width, s.cinfo.image_height, f.GetFileSize(), 512, sError )) )
	{
		jpeg_destroy_decompress( &s.cinfo );
		return LOAD_FAILED;
	}

	jpeg_start_decompress( &s.cinfo );
	if( s.cinfo.out_color_space == JCS_GRAYSCALE )
	{
		s.pImg = CreateSurface( s.cinfo.output_width, s.cinfo.output_height, 8, 0, 0, 0, 0 );
		for( int i = 0; i < 256; ++i )
			s.pImg->fmt.palette->colors[i] = RageSurfaceColor( (uint8_t) i, (uint8_t) i, (uint8_t) i, 255 );
	}
	else
		s.pImg = CreateSurface( s.cinfo.output_width, s.cinfo.output_height, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0 );

	while( s.cinfo.output_scanline < s.cinfo.output_height )
	{
		// libjpeg writes straight into the surface and advances output_scanline itself, so the row
		// address is worked out anew each time.
		JSAMPROW row = s.pImg->pixels + s.cinfo.output_scanline * s.pImg->pitch;
		jpeg_read_scanlines( &s.cinfo, &row, 1 );
	}
	jpeg_finish_decompress( &s.cinfo );
	jpeg_destroy_decompress( &s.cinfo );
	return LOAD_OK;
}
}

ImageLoadResult LoadJPEG( const CStdString &sPath, RageSurface *&pRet, bool bHeaderOnly, CStdString &sError )
{
	return ReadImageFile( sPath, pRet, sError, []( RageFile &f, RageSurface *&pImg, CStdString &sErr ) {
		// Large and jumped out of: kept off the stack frame that setjmp saves.
		std::unique_ptr<DecodeState> pState( new DecodeState );
		const ImageLoadResult ret = Decode( f, *pState, sErr );
		// Null on each failure path: the early returns come before the surface is made, and the
		// jump deletes it.
		pImg = pState->pImg;
		return ret;
	} );
}
