#include "core/global.h"
#include "display/RageSurface_Load_GIF.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "files/RageFile.h"
#include "core/RageUtil.h"

namespace
{
const int MAX_LZW_BITS = 12;
const int MAX_CODES = 1 << MAX_LZW_BITS;
const int STACK_SIZE = 8192;

// Data blocks: a length byte, then that many bytes; 0 ends a sequence.
// Returns the length, or -1 on a read error.
int ReadDataBlock( RageFile &f, uint8_t *pBuf )
{
	uint8_t iCount;
	if( f.Read( &iCount, 1 ) != 1 )
		return -1;
	if( iCount != 0 && f.Read( pBuf, iCount ) != iCount )
		return -1;
	return iCount;
}

void SkipDataBlocks( RageFile &f )
{
	uint8_t buf[256];
	while( ReadDataBlock( f, buf ) > 0 )
		;
}

bool ReadColorMap( RageFile &f, int iEntries, RageSurfaceColor *pMap )
{
	for( int i = 0; i < iEntries; ++i )
	{
		uint8_t rgb[3];
		if( f.Read( rgb, 3 ) != 3 )
			return false;
		pMap[i] = RageSurfaceColor( rgb[0], rgb[1], rgb[2], 255 );
	}
	return true;
}

// The variable-length LZW code stream of one image.
class LZWDecoder
{
public:
	LZWDecoder( RageFile &f, int iMinCodeSize ): m_File( f ), m_iMinCodeSize( iMinCodeSize )
	{
		m_iClearCode = 1 << iMinCodeSize;
		m_iEndCode = m_iClearCode + 1;
		Reset();
		for( int i = 0; i < m_iClearCode; ++i )
			m_iSuffix[i] = (uint8_t) i;
	}

	// The next pixel value, or -1 at the end code, the end of the data or an
	// error.
	int Next()
	{
		if( m_iStackTop > 0 )
			return m_aStack[--m_iStackTop];
		for( ;; )
		{
			const int iCode = GetCode();
			if( iCode < 0 )
				return -1;
			if( iCode == m_iClearCode )
			{
				Reset();
				continue;
			}
			if( iCode == m_iEndCode )
			{
				if( !m_bEndOfData )
					SkipDataBlocks( m_File );
				m_bEndOfData = true;
				return -1;
			}
			if( m_iPrevCode == -1 )
			{
				// The first code after a clear must be a literal.
				if( iCode >= m_iClearCode )
					return -1;
				m_iPrevCode = m_iFirstValue = iCode;
				return iCode;
			}

			int iIn = iCode, iWalk = iCode;
			if( iWalk >= m_iNextCode )
			{
				m_aStack[m_iStackTop++] = (uint8_t) m_iFirstValue;
				iWalk = m_iPrevCode;
			}
			while( iWalk >= m_iClearCode )
			{
				// A corrupt stream can make a chain that never ends: stop
				// before it runs past the stack, and say so.
				if( m_iStackTop >= STACK_SIZE - 1 )
				{
					m_bChainOverflow = true;
					return -1;
				}
				m_aStack[m_iStackTop++] = m_iSuffix[iWalk];
				iWalk = m_iPrefix[iWalk];
			}
			m_iFirstValue = iWalk;
			m_aStack[m_iStackTop++] = (uint8_t) iWalk;

			if( m_iNextCode < MAX_CODES )
			{
				m_iPrefix[m_iNextCode] = (uint16_t) m_iPrevCode;
				m_iSuffix[m_iNextCode] = (uint8_t) m_iFirstValue;
				++m_iNextCode;
				if( m_iNextCode >= (1 << m_iCodeSize) && m_iCodeSize < MAX_LZW_BITS )
					++m_iCodeSize;
			}
			m_iPrevCode = iIn;
			return m_aStack[--m_iStackTop];
		}
	}

	// The code table held a chain longer than the stack: the data is corrupt.
	bool ChainOverflowed() const { return m_bChainOverflow; }

private:
	void Reset()
	{
		m_iCodeSize = m_iMinCodeSize + 1;
		m_iNextCode = m_iClearCode + 2;
		m_iPrevCode = -1;
	}

	// Codes are packed least significant bit first across the data blocks.
	int GetCode()
	{
		while( m_iBitCount < m_iCodeSize )
		{
			if( m_iBlockPos == m_iBlockLen )
			{
				if( m_bEndOfData )
					return -1;
				m_iBlockLen = ReadDataBlock( m_File, m_Block );
				m_iBlockPos = 0;
				if( m_iBlockLen <= 0 )
				{
					m_bEndOfData = true;
					return -1;
				}
			}
			m_iBits |= uint32_t( m_Block[m_iBlockPos++] ) << m_iBitCount;
			m_iBitCount += 8;
		}
		const int iCode = int( m_iBits & ((1u << m_iCodeSize) - 1) );
		m_iBits >>= m_iCodeSize;
		m_iBitCount -= m_iCodeSize;
		return iCode;
	}

	RageFile &m_File;
	const int m_iMinCodeSize;
	int m_iClearCode, m_iEndCode;
	int m_iCodeSize = 0, m_iNextCode = 0, m_iPrevCode = -1, m_iFirstValue = 0;
	uint16_t m_iPrefix[MAX_CODES] = {};
	uint8_t m_iSuffix[MAX_CODES] = {};
	uint8_t m_aStack[STACK_SIZE];
	int m_iStackTop = 0;

	uint8_t m_Block[256];
	int m_iBlockLen = 0, m_iBlockPos = 0;
	bool m_bEndOfData = false;
	bool m_bChainOverflow = false;
	uint32_t m_iBits = 0;
	int m_iBitCount = 0;
};

// Decodes one image; null when it is not kept or has no data.
RageSurface *ReadImage( RageFile &f, int iWidth, int iHeight, const RageSurfaceColor *pColorMap, bool bInterlaced, bool bKeep, CStdString &sError )
{
	uint8_t iMinCodeSize;
	if( f.Read( &iMinCodeSize, 1 ) != 1 )
		return nullptr;
	if( iMinCodeSize > MAX_LZW_BITS - 1 )
	{
		SkipDataBlocks( f );
		return nullptr;
	}
	LZWDecoder lzw( f, iMinCodeSize );
	if( !bKeep )
	{
		while( lzw.Next() != -1 )
			;
		return nullptr;
	}
	// A 12-bit code stands for at most 4096 pixels, so no stream packs more
	// than about 2731 pixels into a byte: a picture far beyond what the rest
	// of the file could hold is refused before its memory is allocated. A file
	// that could be its truncated start still decodes in part.
	if( !RageSurfaceUtils::DimensionsAcceptable( iWidth, iHeight, sError ) ||
		!RageSurfaceUtils::DataCanHold( iWidth, iHeight, f.GetFileSize() < 0 ? -1 : f.GetFileSize() - f.Tell(), 4096, sError ) )
		return nullptr;

	RageSurface *pImg = CreateSurface( iWidth, iHeight, 8, 0, 0, 0, 0 );
	memcpy( pImg->fmt.palette->colors, pColorMap, 256 * sizeof(RageSurfaceColor) );
	// Pixels a short stream never reaches read as index 0, not as garbage.
	memset( pImg->pixels, 0, size_t( pImg->pitch ) * iHeight );

	static const int PassStart[4] = { 0, 4, 2, 1 }, PassStep[4] = { 8, 8, 4, 2 };
	int iPass = 0, x = 0, y = 0;
	for( ;; )
	{
		const int v = lzw.Next();
		if( v == -1 )
			break;
		pImg->pixels[y * pImg->pitch + x] = (uint8_t) v;
		if( ++x < iWidth )
			continue;
		x = 0;
		if( !bInterlaced )
		{
			if( ++y == iHeight )
				break;
			continue;
		}
		y += PassStep[iPass];
		// Passes that start below a short image have no rows: go on to the
		// next, so that every row gets its pixels.
		while( y >= iHeight && ++iPass < 4 )
			y = PassStart[iPass];
		if( iPass == 4 )
			break;
	}
	if( lzw.ChainOverflowed() )
	{
		delete pImg;
		sError = "corrupt LZW data: a code chain overflows the decoder's stack";
		return nullptr;
	}
	return pImg;
}

ImageLoadResult ReadGIF( RageFile &f, RageSurface *&pImg, CStdString &sError )
{
	char buf[16];
	if( f.Read( buf, 6 ) != 6 )
	{
		sError = "error reading magic number";
		return LOAD_FAILED;
	}
	if( memcmp( buf, "GIF", 3 ) )
	{
		sError = "not a GIF file";
		return LOAD_UNKNOWN_FORMAT;
	}
	if( memcmp( buf + 3, "87a", 3 ) && memcmp( buf + 3, "89a", 3 ) )
	{
		sError = "bad version number, not '87a' or '89a'";
		return LOAD_FAILED;
	}

	uint8_t desc[9];
	if( f.Read( desc, 7 ) != 7 )
	{
		sError = "failed to read screen descriptor";
		return LOAD_FAILED;
	}
	// Entries the file does not define stay opaque black.
	RageSurfaceColor GlobalMap[256], LocalMap[256];
	for( int i = 0; i < 256; ++i )
		GlobalMap[i] = LocalMap[i] = RageSurfaceColor( 0, 0, 0, 255 );
	if( (desc[4] & 0x80) && !ReadColorMap( f, 2 << (desc[4] & 7), GlobalMap ) )
	{
		sError = "error reading global colormap";
		return LOAD_FAILED;
	}

	int iTransparent = -1, iImageCount = 0;
	for( ;; )
	{
		uint8_t c;
		if( f.Read( &c, 1 ) != 1 )
		{
			sError = "EOF / read error on image data";
			return LOAD_FAILED;
		}

		if( c == ';' && iImageCount == 0 )
		{
			sError = ssprintf( "only %d image%s found in file", iImageCount, "" );
			return LOAD_FAILED;
		}
		if( c == '!' || c == ';' )
		{
			uint8_t iLabel;
			if( f.Read( &iLabel, 1 ) != 1 )
			{
				sError = "EOF / read error on extention function code";
				return LOAD_FAILED;
			}
			if( iLabel == 0xF9 )
			{
				uint8_t block[256];
				const int iLen = ReadDataBlock( f, block );
				if( iLen >= 4 && (block[0] & 1) )
					iTransparent = block[3];
				if( iLen == 0 )
					continue;
			}
			SkipDataBlocks( f );
			continue;
		}
		if( c != ',' )
			continue;

		++iImageCount;
		if( f.Read( desc, 9 ) != 9 )
		{
			sError = "couldn't read left/top/width/height";
			return LOAD_FAILED;
		}
		const int iWidth = desc[4] | (desc[5] << 8);
		const int iHeight = desc[6] | (desc[7] << 8);
		const RageSurfaceColor *pMap = GlobalMap;
		if( desc[8] & 0x80 )
		{
			for( RageSurfaceColor &col: LocalMap )
				col = RageSurfaceColor( 0, 0, 0, 255 );
			if( !ReadColorMap( f, 2 << (desc[8] & 7), LocalMap ) )
			{
				sError = "error reading local colormap";
				return LOAD_FAILED;
			}
			pMap = LocalMap;
		}
		const bool bInterlaced = (desc[8] & 0x40) != 0;

		pImg = ReadImage( f, iWidth, iHeight, pMap, bInterlaced, iImageCount == 1, sError );
		if( !sError.empty() )
			return LOAD_FAILED;
		if( pImg != nullptr )
		{
			if( iTransparent != -1 )
				pImg->fmt.palette->colors[iTransparent].a = 0;
			return LOAD_OK;
		}
	}
}
}

ImageLoadResult LoadGIF( const CStdString &sPath, RageSurface *&pRet, bool bHeaderOnly, CStdString &sError )
{
	return ReadImageFile( sPath, pRet, sError, ReadGIF );
}
