/*
 * Compresses a surface to JPEG through libjpeg and writes it to an open file. Encode converts the
 * picture to 24-bit RGB where needed and feeds it row by row; libjpeg fills a fixed buffer that
 * the destination callbacks write out. A libjpeg error or a refused write jumps back into Encode,
 * which frees the compressor and returns false.
 */
#include "core/global.h"
#include "display/RageSurface_Save_JPEG.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "files/RageFileBasic.h"
#include "core/RageLog.h"
#include <csetjmp>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace
{
// libjpeg's standard error exit ends the process; a failed screenshot must
// not, so errors jump back into the writer.
struct JpegError
{
	// Must come first: ErrorExit casts the pointer libjpeg holds back to the whole struct.
	jpeg_error_mgr pub;
	jmp_buf setjmp_buffer;
};

void ErrorExit( j_common_ptr cinfo )
{
	char szMsg[JMSG_LENGTH_MAX];
	cinfo->err->format_message( cinfo, szMsg );
	if( LOG )
		LOG->Trace( "saving JPEG: %s", szMsg );
	longjmp( ((JpegError *) cinfo->err)->setjmp_buffer, 1 );
}

const int OUTPUT_BUFFER_SIZE = 4096;
struct JpegDestination
{
	jpeg_destination_mgr pub;
	RageFileBasic *pFile;
	JOCTET buffer[OUTPUT_BUFFER_SIZE];
};

// Marks the whole buffer as free, both at the start and after each time it has been written out.
void InitDestination( j_compress_ptr cinfo )
{
	JpegDestination *dest = (JpegDestination *) cinfo->dest;
	dest->pub.next_output_byte = dest->buffer;
	dest->pub.free_in_buffer = OUTPUT_BUFFER_SIZE;
}

// A write the file refuses ends the save as an error: a picture cut short
// must not be reported as saved.
void WriteOrFail( j_compress_ptr cinfo, size_t iBytes )
{
	JpegDestination *dest = (JpegDestination *) cinfo->dest;
	if( iBytes && dest->pFile->Write( dest->buffer, iBytes ) != (int) iBytes )
		ERREXIT( cinfo, JERR_FILE_WRITE );
}

// Writes the full buffer and ignores free_in_buffer, which libjpeg does not keep up to date at
// this call.
boolean EmptyOutputBuffer( j_compress_ptr cinfo )
{
	WriteOrFail( cinfo, OUTPUT_BUFFER_SIZE );
	InitDestination( cinfo );
	return TRUE;
}

// Writes just the used part: with 1096 bytes still free, 4096 - 1096 = 3000 go out.
void TermDestination( j_compress_ptr cinfo )
{
	WriteOrFail( cinfo, OUTPUT_BUFFER_SIZE - cinfo->dest->free_in_buffer );
	JpegDestination *dest = (JpegDestination *) cinfo->dest;
	if( dest->pFile->Flush() == -1 )
		ERREXIT( cinfo, JERR_FILE_WRITE );
}

// Everything that must survive the jump back out of libjpeg.
struct EncodeState
{
	jpeg_compress_struct cinfo;
	JpegError jerr;
	// Freed by the destructor, so success and the error jump need no separate cleanup for it.
	RageSurface *pConverted = nullptr;
	~EncodeState() { delete pConverted; }
};

bool Encode( const RageSurface *pSrc, RageFileBasic &f, bool bHighQual, EncodeState &s )
{
	const RageSurface *pImg = pSrc;
	// When nothing was converted, the source's own rows are read directly.
	if( RageSurfaceUtils::ConvertSurface( pSrc, s.pConverted, pSrc->w, pSrc->h, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0 ) )
		pImg = s.pConverted;

	s.cinfo.err = jpeg_std_error( &s.jerr.pub );
	s.jerr.pub.error_exit = ErrorExit;
	// An error in any libjpeg call below comes back here with a nonzero value.
	if( setjmp( s.jerr.setjmp_buffer ) )
	{
		jpeg_destroy_compress( &s.cinfo );
		return false;
	}
	jpeg_create_compress( &s.cinfo );

	s.cinfo.image_width = pImg->w;
	s.cinfo.image_height = pImg->h;
	s.cinfo.input_components = 3;
	s.cinfo.in_color_space = JCS_RGB;
	jpeg_set_defaults( &s.cinfo );
	// Above 100 is taken as 100, the best.
	jpeg_set_quality( &s.cinfo, bHighQual ? 150 : 70, TRUE );

	ASSERT( s.cinfo.dest == NULL );
	// Taken from libjpeg's permanent pool, so jpeg_destroy_compress releases it on both ways out.
	// It has to be attached before jpeg_start_compress, which calls init_destination.
	JpegDestination *dest = (JpegDestination *) (*s.cinfo.mem->alloc_small)( (j_common_ptr) &s.cinfo, JPOOL_PERMANENT, sizeof(JpegDestination) );
	dest->pFile = &f;
	dest->pub.init_destination = InitDestination;
	dest->pub.empty_output_buffer = EmptyOutputBuffer;
	dest->pub.term_destination = TermDestination;
	s.cinfo.dest = &dest->pub;

	jpeg_start_compress( &s.cinfo, TRUE );
	while( s.cinfo.next_scanline < s.cinfo.image_height )
	{
		JSAMPROW row = pImg->pixels + s.cinfo.next_scanline * pImg->pitch;
		jpeg_write_scanlines( &s.cinfo, &row, 1 );
	}
	// Writes the rest of the data and calls TermDestination, so a failed last write or flush still
	// jumps and true is not returned.
	jpeg_finish_compress( &s.cinfo );
	jpeg_destroy_compress( &s.cinfo );
	return true;
}
}

bool SaveJPEG( const RageSurface *pImg, RageFileBasic &f, bool bHighQual )
{
	std::unique_ptr<EncodeState> pState( new EncodeState );
	return Encode( pImg, f, bHighQual, *pState );
}
