/*
 * Builds a surface from an XPM held as an array of text lines. The lines are taken strictly in
 * order: a header with the sizes, one line per colour, then one per pixel row. Colour names map to
 * positions in a colour list, and the number of colours found decides whether pixels are stored as
 * palette indices or as 32-bit values.
 */
#include "core/global.h"
#include "display/RageSurface_Load_XPM.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "core/RageUtil.h"
#include <map>

RageSurface *LoadXPM( const char *const *pLines, CStdString &sError )
{
	int iLine = 0;
	// Does not step past the closing null, so further calls keep returning null.
	const auto NextLine = [&]() -> const char * { return pLines[iLine] ? pLines[iLine++] : nullptr; };

	const char *szHeader = NextLine();
	if( szHeader == nullptr )
	{
		sError = "short file";
		return nullptr;
	}
	int iWidth, iHeight, iNumColors, iCharsPerPixel;
	if( sscanf( szHeader, "%i %i %i %i", &iWidth, &iHeight, &iNumColors, &iCharsPerPixel ) != 4 )
	{
		sError = "parse error reading specs";
		return nullptr;
	}
	// These bounds also keep the products below small: a row is at most 2048 * 4 = 8192
	// characters. A width or height of 0 is let through.
	if( iWidth > 2048 || iHeight > 2048 || iNumColors > 16384 || iCharsPerPixel > 4 || iWidth < 0 || iHeight < 0 || iNumColors < 0 || iCharsPerPixel < 1 )
	{
		sError = "spec error";
		return nullptr;
	}
	if( iWidth > 0 && iHeight > 0 && !RageSurfaceUtils::DimensionsAcceptable( iWidth, iHeight, sError ) )
		return nullptr;

	std::vector<RageSurfaceColor> colors;
	std::map<CStdString, int> names;
	for( int i = 0; i < iNumColors; ++i )
	{
		const char *szLine = NextLine();
		if( szLine == nullptr )
		{
			sError = "short file";
			return nullptr;
		}
		const CStdString sLine( szLine );
		unsigned r, g, b;
		// With two characters per pixel, "ab c #FF8000" has the name "ab", the marker at offset 2
		// and the digits at offset 6, giving 255, 128, 0. A pixel that uses a skipped entry ends
		// the load as an unknown colour.
		if( (int) sLine.size() < iCharsPerPixel + 4 || sLine.substr( iCharsPerPixel, 4 ) != " c #"
			|| sscanf( sLine.c_str() + iCharsPerPixel + 4, "%2x%2x%2x", &r, &g, &b ) != 3 )
			continue; // transparent entries and colour names define nothing
		// When a name is repeated the later colour wins; the earlier one stays in the list, so the
		// positions already handed out remain right.
		names[sLine.substr( 0, iCharsPerPixel )] = (int) colors.size();
		colors.push_back( RageSurfaceColor( (uint8_t) r, (uint8_t) g, (uint8_t) b, 255 ) );
	}

	// Counts the colours really defined, not the header's number: up to 256, each position fits in
	// a one-byte pixel.
	const bool bPaletted = colors.size() <= 256;
	RageSurface *pImg = bPaletted ? CreateSurface( iWidth, iHeight, 8, 0, 0, 0, 0 ) : CreateSurface( iWidth, iHeight, 32, 0xFF000000, 0xFF0000, 0xFF00, 0 );
	if( bPaletted )
		std::copy( colors.begin(), colors.end(), pImg->fmt.palette->colors );

	for( int y = 0; y < iHeight; ++y )
	{
		const char *szRow = NextLine();
		if( szRow == nullptr )
		{
			sError = "short file";
			delete pImg;
			return nullptr;
		}
		const CStdString sRow( szRow );
		if( (int) sRow.size() != iWidth * iCharsPerPixel )
		{
			sError = ssprintf( "row %i is not expected length (%i != %i)", y, (int) sRow.size(), iWidth * iCharsPerPixel );
			delete pImg;
			return nullptr;
		}
		for( int x = 0; x < iWidth; ++x )
		{
			const CStdString sName = sRow.substr( x * iCharsPerPixel, iCharsPerPixel );
			const auto it = names.find( sName );
			if( it == names.end() )
			{
				sError = ssprintf( "%ix%i is unknown color \"%s\"", x, y, sName.c_str() );
				delete pImg;
				return nullptr;
			}
			if( bPaletted )
				pImg->pixels[y * pImg->pitch + x] = (uint8_t) it->second;
			else
			{
				const RageSurfaceColor &c = colors[it->second];
				// Laid out to match the masks given to CreateSurface, red in the top byte; the low
				// byte is unused.
				const uint32_t iVal = (uint32_t( c.r ) << 24) | (c.g << 16) | (c.b << 8);
				memcpy( pImg->pixels + y * pImg->pitch + x * 4, &iVal, 4 );
			}
		}
	}
	return pImg;
}
