#ifndef IMAGE_COMPARE_H
#define IMAGE_COMPARE_H

// Picture comparison for tests that check what was drawn against a committed
// reference: 8-bit RGBA images read from and written to PNG files (host
// paths), compared channel by channel within a tolerance.

#include <cstdint>
#include <string>
#include <vector>

struct RgbaImage
{
	int iWidth = 0, iHeight = 0;
	std::vector<uint8_t> aPixels; // 4 bytes a pixel, top row first
	uint8_t *At( int x, int y ) { return &aPixels[( (size_t) y * iWidth + x ) * 4]; }
	const uint8_t *At( int x, int y ) const { return &aPixels[( (size_t) y * iWidth + x ) * 4]; }
};
bool ReadRgbaPng( const std::string &sPath, RgbaImage &out );
bool WriteRgbaPng( const std::string &sPath, const RgbaImage &img );

struct ImageDifference
{
	bool bSameSize = false;
	int iMaxChannelDifference = 0;
	int iPixelsOverTolerance = 0; // every pixel when the sizes differ
	bool Matches() const { return bSameSize && iPixelsOverTolerance == 0; }
};

// Counts the pixels where some channel differs by more than iTolerance.
// When any does and sDiffPath is given, a picture of the difference is
// written there: the expected image dimmed, the differing pixels in red.
ImageDifference ImageCompare( const RgbaImage &actual, const RgbaImage &expected, int iTolerance, const std::string &sDiffPath = "" );

#endif
