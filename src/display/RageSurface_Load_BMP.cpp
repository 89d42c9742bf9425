/*
 * Decodes uncompressed BMP data with a 12 or 40 byte header. ReadBMP reads the fields in file
 * order, unused ones included, and checks the sizes and masks before it creates the surface. Then
 * come the palette, a seek to the pixels and the rows. Read errors gather in sError, which is
 * tested after groups of reads.
 */
#include "core/global.h"
#include "display/RageSurface_Load_BMP.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "files/RageFile.h"
#include "core/RageUtil.h"

namespace
{
enum { COMP_RGB = 0, COMP_BITFIELDS = 3 };

ImageLoadResult ReadBMP( RageFile &f, RageSurface *&pImg, CStdString &sError )
{
	char magic[2];
	ReadExact( f, magic, 2, sError );
	if( !sError.empty() )
		return LOAD_FAILED;
	if( magic[0] != 'B' || magic[1] != 'M' )
	{
		sError = "not a BMP";
		return LOAD_UNKNOWN_FORMAT;
	}

	ReadLE32( f, sError ); // file size
	ReadLE32( f, sError ); // reserved
	const uint32_t iDataOffset = ReadLE32( f, sError );
	const uint32_t iHeaderSize = ReadLE32( f, sError );

	int64_t iWidth, iHeight;
	uint32_t iPlanes, iBPP, iCompression = COMP_RGB, iColors = 0;
	if( iHeaderSize == 12 )
	{
		iWidth = ReadLE16( f, sError );
		iHeight = ReadLE16( f, sError );
		iPlanes = ReadLE16( f, sError );
		iBPP = ReadLE16( f, sError );
	}
	else if( iHeaderSize == 40 )
	{
		iWidth = (int32_t) ReadLE32( f, sError );
		// The cast makes 0xFFFFFFFF a height of -1; without it the 64-bit variable would hold
		// 4294967295.
		iHeight = (int32_t) ReadLE32( f, sError );
		iPlanes = ReadLE16( f, sError );
		iBPP = ReadLE16( f, sError );
		iCompression = ReadLE32( f, sError );
		ReadLE32( f, sError ); // image size
		ReadLE32( f, sError ); // horizontal resolution
		ReadLE32( f, sError ); // vertical resolution
		iColors = ReadLE32( f, sError );
		ReadLE32( f, sError ); // important colours
	}
	else
	{
		sError = ssprintf( "expected header size of 40, got %u", iHeaderSize );
		return LOAD_FAILED;
	}
	if( !sError.empty() )
		return LOAD_FAILED;

	// A count of zero means the full palette, so 4 bits give 16 entries.
	if( iBPP <= 8 && iColors == 0 )
		iColors = 1 << iBPP;
	if( iPlanes != 1 )
	{
		sError = ssprintf( "expected one plane, got %u", iPlanes );
		return LOAD_FAILED;
	}
	if( iBPP != 1 && iBPP != 4 && iBPP != 8 && iBPP != 16 && iBPP != 24 && iBPP != 32 )
	{
		sError = ssprintf( "unsupported bpp %u", iBPP );
		return LOAD_FAILED;
	}
	if( iCompression == COMP_BITFIELDS && iBPP <= 8 )
	{
		sError = ssprintf( "BI_BITFIELDS unexpected with bpp %u", iBPP );
		return LOAD_FAILED;
	}
	if( iCompression != COMP_RGB && iCompression != COMP_BITFIELDS )
	{
		sError = ssprintf( "unsupported compression %u", iCompression );
		return LOAD_FAILED;
	}
	// Top-down files (negative height) are refused like oversized ones.
	if( !RageSurfaceUtils::DimensionsAcceptable( iWidth, iHeight, sError ) )
		return LOAD_FAILED;

	// Paletted images keep zero masks. 16-bit ones default to five bits per channel, and
	// COMP_BITFIELDS replaces the defaults with three masks read after the header.
	uint32_t iMasks[3] = { 0, 0, 0 };
	if( iBPP == 16 )
	{
		iMasks[0] = 0x7C00; iMasks[1] = 0x3E0; iMasks[2] = 0x1F;
	}
	else if( iBPP > 16 )
	{
		iMasks[0] = 0xFF0000; iMasks[1] = 0xFF00; iMasks[2] = 0xFF;
	}
	if( iCompression == COMP_BITFIELDS )
	{
		for( uint32_t &iMask: iMasks )
		{
			// 0xF800 shifts down to 0x1F and fits; 0x3FF00000 shifts down to 0x3FF and is refused.
			iMask = ReadLE32( f, sError );
			// A channel wider than a byte is outside the surface model.
			if( !RageSurfaceUtils::ChannelMaskFits( iMask ) )
				sError = ssprintf( "unsupported bit field mask 0x%x", iMask );
		}
		if( !sError.empty() )
			return LOAD_FAILED;
	}

	if( iBPP <= 8 && iColors > 256 )
	{
		sError = ssprintf( "unexpected colors %i", (int) iColors );
		return LOAD_FAILED;
	}

	// Refuse a file that cannot hold the rows it claims before allocating.
	const int64_t iFileRowBytes = ((iBPP * iWidth + 7) / 8 + 3) & ~int64_t( 3 );
	const int iFileSize = f.GetFileSize();
	// The sum is done in 64 bits because the offset alone can fill 32. A negative file size skips
	// the test.
	if( iFileSize >= 0 && int64_t( iDataOffset ) + iFileRowBytes * iHeight > iFileSize )
	{
		sError = "pixel data extends past the end of the file";
		return LOAD_FAILED;
	}

	pImg = CreateSurface( (int) iWidth, (int) iHeight, std::max<int>( iBPP, 8 ), iMasks[0], iMasks[1], iMasks[2], 0 );
	if( iBPP <= 8 )
	{
		RageSurfacePalette &pal = *pImg->fmt.palette;
		// Indices in the rows are not compared with iColors, so the entries past it are made
		// transparent black here.
		for( RageSurfaceColor &c: pal.colors )
			c = RageSurfaceColor( 0, 0, 0, 0 );
		for( uint32_t i = 0; i < iColors; ++i )
		{
			RageSurfaceColor &c = pal.colors[i];
			// Entries are stored blue first. Under the 40-byte header they have a fourth byte,
			// which must be read too or the next entry would start one byte early.
			c.b = ReadByte( f, sError );
			c.g = ReadByte( f, sError );
			c.r = ReadByte( f, sError );
			c.a = 255;
			if( iHeaderSize == 40 )
				ReadByte( f, sError );
		}
		if( !sError.empty() )
			return LOAD_FAILED;
	}

	const int iPos = f.Seek( (int) iDataOffset );
	if( iPos == -1 )
	{
		sError = f.GetError();
		return LOAD_FAILED;
	}
	if( iPos != (int) iDataOffset )
	{
		sError = "Unexpected end of file";
		return LOAD_FAILED;
	}

	// File rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and are
	// stored as 16.
	std::vector<uint8_t> row( iFileRowBytes );
	// The first row in the file is the bottom of the picture.
	for( int y = (int) iHeight - 1; y >= 0; --y )
	{
		ReadExact( f, row.data(), row.size(), sError );
		if( !sError.empty() )
			return LOAD_FAILED;
		uint8_t *pOut = pImg->pixels + y * pImg->pitch;
		switch( iBPP )
		{
		case 1:
			// The leftmost pixel is in the highest bit: x = 10 is bit 5 of byte 1.
			for( int x = 0; x < pImg->w; ++x )
				pOut[x] = (row[x / 8] >> (7 - x % 8)) & 1;
			break;
		case 4:
			// The left pixel of a pair is in the high half: x = 3 is the low half of byte 1.
			for( int x = 0; x < pImg->w; ++x )
				pOut[x] = x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
			break;
		default:
			memcpy( pOut, row.data(), pImg->pitch );
			break;
		}
	}
	return LOAD_OK;
}
}

// bHeaderOnly has no effect here: the pixels are decoded as well.
ImageLoadResult LoadBMP( const CStdString &sPath, RageSurface *&pRet, bool bHeaderOnly, CStdString &sError )
{
	return ReadImageFile( sPath, pRet, sError, ReadBMP );
}
