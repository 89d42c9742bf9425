/*
 * Writes a surface as an uncompressed 24-bit BMP. The picture is first blitted into a 24-bit copy,
 * then the headers and the padded rows go out through a small writer that remembers a failure, so
 * the calls in between need no checks and only the final result is tested.
 */
#include "core/global.h"
#include "display/RageSurface_Save_BMP.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "files/RageFileBasic.h"

namespace
{
// Writes until the first failure; later writes are skipped.
class Writer
{
public:
	explicit Writer( RageFileBasic &f ): m_File( f ) {}
	void Bytes( const void *p, size_t iBytes )
	{
		if( m_bOK && iBytes && m_File.Write( p, iBytes ) != (int) iBytes )
			m_bOK = false;
	}
	// Split by shifts, so the byte order in the file does not depend on the machine.
	void LE16( uint16_t i ) { const uint8_t b[2] = { uint8_t( i ), uint8_t( i >> 8 ) }; Bytes( b, 2 ); }
	void LE32( uint32_t i ) { const uint8_t b[4] = { uint8_t( i ), uint8_t( i >> 8 ), uint8_t( i >> 16 ), uint8_t( i >> 24 ) }; Bytes( b, 4 ); }
	bool Finish() { return m_bOK && m_File.Flush() != -1; }
private:
	RageFileBasic &m_File;
	bool m_bOK = true;
};
}

bool SaveBMP( const RageSurface *pImg, RageFileBasic &f )
{
	std::unique_ptr<RageSurface> pConverted( CreateSurface( pImg->w, pImg->h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0 ) );
	RageSurfaceUtils::Blit( pImg, pConverted.get() );

	// BMP rows are padded to a multiple of 4 bytes: a pitch of 15 becomes 16, while 12 stays 12.
	const uint32_t iPaddedRow = (pConverted->pitch + 3) & ~3;
	const uint32_t iImageSize = iPaddedRow * pConverted->h;

	Writer w( f );
	w.Bytes( "BM", 2 );
	// The pixels start after 54 bytes: a 14-byte file header and a 40-byte info header.
	w.LE32( iImageSize + 54 );
	w.LE32( 0 );
	w.LE32( 54 );
	w.LE32( 40 );
	w.LE32( pConverted->w );
	w.LE32( pConverted->h );
	w.LE16( 1 );
	w.LE16( 24 );
	w.LE32( 0 );
	w.LE32( iImageSize );
	for( int i = 0; i < 4; ++i )
		w.LE32( 0 );

	const uint8_t padding[3] = { 0, 0, 0 };
	// A positive height in the header means the bottom row comes first.
	for( int y = pConverted->h - 1; y >= 0; --y )
	{
		w.Bytes( pConverted->pixels + y * pConverted->pitch, pConverted->pitch );
		w.Bytes( padding, iPaddedRow - pConverted->pitch );
	}
	return w.Finish();
}
