#ifndef IMAGE_COMPARE_H
#define IMAGE_COMPARE_H

// The one image comparison of the golden-image tests: PNG in and out through
// libpng directly (no file manager needed), a per-channel tolerance with a
// count of pixels allowed past it, and on failure the actual picture and a
// difference picture written where the failure message says.

#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>

struct RageSurface;

namespace ImageCompare
{
// 8-bit red, green, blue, alpha, top row first.
struct Image
{
	int iWidth = 0, iHeight = 0;
	std::vector<uint8_t> vRGBA;

	Image() = default;
	Image( int w, int h, uint32_t iRGBA = 0x000000FF );
	uint8_t *At( int x, int y ) { return &vRGBA[( size_t( y ) * iWidth + x ) * 4]; }
	const uint8_t *At( int x, int y ) const { return &vRGBA[( size_t( y ) * iWidth + x ) * 4]; }
	// 0xRRGGBBAA.
	void Set( int x, int y, uint32_t iRGBA );
	// Fills [l, r) x [t, b), clipped to the image.
	void Fill( int l, int t, int r, int b, uint32_t iRGBA );
};

// Any surface layout, through the engine's pixel decoding.
Image FromSurface( const RageSurface *pImg );

// "" on success, else why not.
std::string LoadPNG( const std::string &sHostPath, Image &out );
std::string SavePNG( const std::string &sHostPath, const Image &img );

struct Difference
{
	bool bSameSize = true;
	int iDiffering = 0; // pixels with a channel beyond the tolerance
	int iMaxDelta = 0;  // over every channel of every pixel
	int iFirstX = -1, iFirstY = -1;
};
// bCompareAlpha false ignores the fourth channel (screenshots carry none).
Difference Compare( const Image &actual, const Image &expected, int iTolerance, bool bCompareAlpha = false );

// Differing pixels red (brighter for a bigger step), the rest the expected
// picture dimmed to a quarter.
Image DifferenceImage( const Image &actual, const Image &expected, int iTolerance, bool bCompareAlpha = false );

// Where failures are written: $TREVALION_IMAGE_FAILURES, else a folder in
// the system's temporary folder.  Made on demand.
std::string FailureFolder();

// Passes when at most iMaxDiffering pixels step past the tolerance.  On a
// failure "<sName>.actual.png", "<sName>.expected.png" and "<sName>.diff.png"
// are written into FailureFolder(), and the message names them.
::testing::AssertionResult Matches( const Image &actual, const Image &expected, const std::string &sName,
	int iTolerance, int iMaxDiffering = 0, bool bCompareAlpha = false );
// The same against a stored PNG; a missing or unreadable file fails.
::testing::AssertionResult MatchesPNG( const Image &actual, const std::string &sExpectedHostPath, const std::string &sName,
	int iTolerance, int iMaxDiffering = 0, bool bCompareAlpha = false );
}

#endif
