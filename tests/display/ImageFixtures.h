#ifndef IMAGE_FIXTURES_H
#define IMAGE_FIXTURES_H

// Small BMP and GIF files built byte by byte, so each test shows exactly the
// field it is about.

#include <cstdint>
#include <string>
#include <vector>

namespace ImageFixtures
{
inline void LE16( std::string &s, uint32_t v ) { s += char( v ); s += char( v >> 8 ); }
inline void LE32( std::string &s, uint32_t v ) { LE16( s, v ); LE16( s, v >> 16 ); }

struct BMPFields
{
	int32_t iWidth = 1, iHeight = 1;
	int iBPP = 24;
	int iHeaderSize = 40;
	uint32_t iCompression = 0;
	uint32_t iColors = 0;
	std::string sMasks;   // after the header, for bit fields
	std::string sPalette; // entries of 4 (3 for the 12-byte header) bytes
	std::string sPixels;  // rows bottom-up, padded as the file stores them
};

inline std::string MakeBMP( const BMPFields &b )
{
	std::string s = "BM";
	const uint32_t iOffset = 14 + b.iHeaderSize + b.sMasks.size() + b.sPalette.size();
	LE32( s, iOffset + b.sPixels.size() );
	LE32( s, 0 );
	LE32( s, iOffset );
	LE32( s, b.iHeaderSize );
	if( b.iHeaderSize == 12 )
	{
		LE16( s, b.iWidth );
		LE16( s, b.iHeight );
		LE16( s, 1 );
		LE16( s, b.iBPP );
	}
	else
	{
		LE32( s, b.iWidth );
		LE32( s, b.iHeight );
		LE16( s, 1 );
		LE16( s, b.iBPP );
		LE32( s, b.iCompression );
		LE32( s, b.sPixels.size() );
		LE32( s, 0 );
		LE32( s, 0 );
		LE32( s, b.iColors );
		LE32( s, 0 );
	}
	return s + b.sMasks + b.sPalette + b.sPixels;
}

// LZW with 8-bit literals only, a clear code before the width would grow:
// valid, if not small.
inline std::string LZWLiterals( const std::vector<uint8_t> &values )
{
	std::vector<uint16_t> codes = { 256 };
	int iSinceClear = 0;
	for( uint8_t v: values )
	{
		if( iSinceClear == 254 )
		{
			codes.push_back( 256 );
			iSinceClear = 0;
		}
		codes.push_back( v );
		++iSinceClear;
	}
	codes.push_back( 257 );

	std::string sBytes;
	uint32_t iBits = 0;
	int iCount = 0;
	for( uint16_t c: codes )
	{
		iBits |= uint32_t( c ) << iCount;
		iCount += 9;
		while( iCount >= 8 )
		{
			sBytes += char( iBits & 0xFF );
			iBits >>= 8;
			iCount -= 8;
		}
	}
	if( iCount )
		sBytes += char( iBits );

	std::string s( 1, char( 8 ) ); // minimum code size
	for( size_t i = 0; i < sBytes.size(); i += 255 )
	{
		const std::string sBlock = sBytes.substr( i, 255 );
		s += char( sBlock.size() );
		s += sBlock;
	}
	return s + std::string( 1, '\0' );
}

struct GIFImage
{
	int iWidth = 1, iHeight = 1;
	bool bInterlaced = false;
	int iTransparent = -1;
	std::vector<uint8_t> values; // in stream order
	std::string sData;           // the coded data; from the values when empty
};

// A 256-entry global map whose entry i is (i, 255 - i, i / 2).
inline std::string MakeGIF( const std::vector<GIFImage> &images )
{
	std::string s = "GIF89a";
	LE16( s, images.empty() ? 1 : images[0].iWidth );
	LE16( s, images.empty() ? 1 : images[0].iHeight );
	s += char( 0x80 | 0x07 ); // global map of 256 entries
	s += char( 0 );
	s += char( 0 );
	for( int i = 0; i < 256; ++i )
	{
		s += char( i );
		s += char( 255 - i );
		s += char( i / 2 );
	}
	for( const GIFImage &img: images )
	{
		if( img.iTransparent != -1 )
			s += std::string( "!\xF9\x04\x01\x00\x00", 6 ) + char( img.iTransparent ) + std::string( 1, '\0' );
		s += ',';
		LE16( s, 0 );
		LE16( s, 0 );
		LE16( s, img.iWidth );
		LE16( s, img.iHeight );
		s += char( img.bInterlaced ? 0x40 : 0 );
		s += img.sData.empty() ? LZWLiterals( img.values ) : img.sData;
	}
	return s + ";";
}
}

#endif
