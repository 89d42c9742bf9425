/*
 * Turns a surface into window icon data, pixel by pixel; a null or empty surface gives an empty
 * vector.
 */
#include "core/global.h"
#include "display/WindowIcon.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"

std::vector<unsigned long> WindowIcon::FromSurface( const RageSurface *pImg )
{
	std::vector<unsigned long> v;
	if( pImg == nullptr || pImg->w <= 0 || pImg->h <= 0 )
		return v;
	// A width of 13 becomes 20 / 8 * 8 = 16; 16 stays 16.
	const int iWidth = ( pImg->w + 7 ) / 8 * 8, iHeight = pImg->h;
	v.reserve( 2 + size_t( iWidth ) * iHeight );
	v.push_back( iWidth );
	v.push_back( iHeight );
	for( int y = 0; y < iHeight; ++y )
		for( int x = 0; x < iWidth; ++x )
		{
			uint8_t c[4] = { 0, 0, 0, 0 };
			// Padding columns keep alpha 0 and so come out transparent below.
			if( x < pImg->w )
				RageSurfaceUtils::GetRGBA( pImg->pixels + y * pImg->pitch + x * pImg->format->BytesPerPixel, pImg, c );
			if( c[3] < 128 )
				v.push_back( 0 );
			else
				v.push_back( 0xFF000000UL | ( unsigned long )( c[0] ) << 16 | ( unsigned long )( c[1] ) << 8 | c[2] );
		}
	return v;
}
