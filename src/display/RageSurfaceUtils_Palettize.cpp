/*
 * Reduces surfaces to one byte per pixel plus a palette. Palettize counts the distinct colours of
 * its surface, splits that histogram into boxes and averages each box into a palette entry; the
 * pixels then go to their nearest entry, with the error optionally spread to neighbours. When
 * there are too many colours to count, the pixels are made coarser first. PalettizeToGrayscale
 * skips the counting: the bit counts fix its palette, so an index is computed straight from the
 * pixel.
 */
#include "core/global.h"
#include "display/RageSurfaceUtils_Palettize.h"
#include "display/RageSurfaceUtils.h"
#include "core/RageMath.h"
#include <algorithm>

namespace
{
const int HASH_SIZE = 20023;
const int MAX_HISTOGRAM_COLORS = 32767;

struct Color
{
	uint8_t v[4]; // red, green, blue, alpha
	bool operator==( const Color &o ) const { return !memcmp( v, o.v, 4 ); }
};

int Hash( const Color &c )
{
	return int( (c.v[3] * 24007u + c.v[0] * 33023u + c.v[1] * 30013u + c.v[2] * 27011u) % HASH_SIZE );
}

// A chained hash of colours to a value, new entries in front of their chain.
class ColorHash
{
public:
	ColorHash(): m_iBuckets( HASH_SIZE, -1 ) {}
	// The value, or null when absent.
	int *Find( const Color &c )
	{
		for( int i = m_iBuckets[Hash( c )]; i != -1; i = m_Entries[i].iNext )
			if( m_Entries[i].color == c )
				return &m_Entries[i].iValue;
		return nullptr;
	}
	// The colour must be absent, as a second entry would hide the first from Find. iHead refers
	// into m_iBuckets, so growing m_Entries leaves it valid, but a pointer from an earlier Find
	// may not survive.
	void Add( const Color &c, int iValue )
	{
		int &iHead = m_iBuckets[Hash( c )];
		m_Entries.push_back( { c, iValue, iHead } );
		iHead = (int) m_Entries.size() - 1;
	}
	size_t Size() const { return m_Entries.size(); }
	// Buckets in order, each chain from front to back.
	template<class Fn> void ForEach( Fn fn ) const
	{
		for( int iHead: m_iBuckets )
			for( int i = iHead; i != -1; i = m_Entries[i].iNext )
				fn( m_Entries[i].color, m_Entries[i].iValue );
	}

private:
	struct Entry { Color color; int iValue; int iNext; };
	std::vector<int> m_iBuckets;
	std::vector<Entry> m_Entries;
};

struct HistogramEntry
{
	Color color;
	int32_t iCount;
};

// A run of iColors histogram entries from iIndex on, iSum being their pixel count. Boxes do not
// overlap, so sorting inside one leaves the others intact.
struct Box
{
	int iIndex, iColors, iSum;
};

Color PixelAt( const RageSurface *pImg, int x, int y )
{
	Color c;
	memcpy( c.v, pImg->pixels + y * pImg->pitch + x * 4, 4 );
	return c;
}

// Counts the colours; false (nothing kept) when there are too many.
bool BuildHistogram( const RageSurface *pImg, std::vector<HistogramEntry> &out )
{
	ColorHash hash;
	for( int y = 0; y < pImg->h; ++y )
	{
		for( int x = 0; x < pImg->w; ++x )
		{
			const Color c = PixelAt( pImg, x, y );
			if( int *pCount = hash.Find( c ) )
			{
				++*pCount;
				continue;
			}
			if( hash.Size() >= MAX_HISTOGRAM_COLORS )
				return false;
			hash.Add( c, 1 );
		}
	}
	out.clear();
	hash.ForEach( [&]( const Color &c, int iCount ) { out.push_back( { c, iCount } ); } );
	return true;
}

void Rescale( RageSurface *pImg, int iOldMax, int iNewMax )
{
	for( int y = 0; y < pImg->h; ++y )
	{
		uint8_t *p = pImg->pixels + y * pImg->pitch;
		for( int i = 0; i < pImg->w * 4; ++i )
			p[i] = (uint8_t) ((p[i] * iNewMax + iOldMax / 2) / iOldMax);
	}
}

// Keeps splitting the box with the most pixels among those that still have two colours. A target
// equal to the histogram's size ends with one colour per box, so an image with few enough colours
// keeps the histogram's colours exactly.
void MedianCut( std::vector<HistogramEntry> &hist, int iTotalCount, int iMaxVal, int iTargetColors, std::vector<Color> &palette )
{
	const auto BySumDescending = []( const Box &a, const Box &b ) { return a.iSum > b.iSum; };
	std::vector<Box> boxes;
	boxes.push_back( { 0, (int) hist.size(), iTotalCount } );

	while( (int) boxes.size() < iTargetColors )
	{
		auto it = std::find_if( boxes.begin(), boxes.end(), []( const Box &b ) { return b.iColors >= 2; } );
		if( it == boxes.end() )
			break;
		Box &box = *it;
		const auto first = hist.begin() + box.iIndex, last = first + box.iColors;

		int iMin[4] = { 255, 255, 255, 255 }, iMax[4] = { 0, 0, 0, 0 };
		for( auto h = first; h != last; ++h )
			for( int c = 0; c < 4; ++c )
			{
				iMin[c] = std::min<int>( iMin[c], h->color.v[c] );
				iMax[c] = std::max<int>( iMax[c], h->color.v[c] );
			}
		int r[4];
		for( int c = 0; c < 4; ++c )
			r[c] = iMax[c] - iMin[c];
		int iChannel;
		// The widest channel is cut; on a tie alpha wins, then red, then green.
		if( r[3] >= r[0] && r[3] >= r[1] && r[3] >= r[2] )
			iChannel = 3;
		else if( r[0] >= r[1] && r[0] >= r[2] )
			iChannel = 0;
		else if( r[1] >= r[2] )
			iChannel = 1;
		else
			iChannel = 2;
		std::stable_sort( first, last, [iChannel]( const HistogramEntry &a, const HistogramEntry &b ) { return a.color.v[iChannel] < b.color.v[iChannel]; } );

		// Cuts near half the pixels but leaves at least one colour on each side. Counts 5, 1, 1, 1
		// (half is 4) split into 1 and 3 colours; counts 1, 1, 1, 5 split into 3 and 1.
		int iLowerSum = first->iCount, iLowerColors = 1;
		const int iHalf = box.iSum / 2;
		while( iLowerSum < iHalf && iLowerColors < box.iColors - 1 )
			iLowerSum += first[iLowerColors++].iCount;

		// The upper box needs the old totals, so it is built before they are overwritten.
		// push_back may move the boxes, after which the reference box must not be used.
		const Box upper = { box.iIndex + iLowerColors, box.iColors - iLowerColors, box.iSum - iLowerSum };
		box.iColors = iLowerColors;
		box.iSum = iLowerSum;
		boxes.push_back( upper );
		std::stable_sort( boxes.begin(), boxes.end(), BySumDescending );
	}

	palette.clear();
	for( const Box &box: boxes )
	{
		int64_t iTotal[4] = { 0, 0, 0, 0 }, iSum = 0;
		for( int i = box.iIndex; i < box.iIndex + box.iColors; ++i )
		{
			for( int c = 0; c < 4; ++c )
				iTotal[c] += int64_t( hist[i].color.v[c] ) * hist[i].iCount;
			iSum += hist[i].iCount;
		}
		Color out;
		// Mean weighted by pixel count, rounded down. The divisor of at least 1 covers an empty
		// histogram, whose one box has no pixels.
		for( int c = 0; c < 4; ++c )
			out.v[c] = (uint8_t) std::min<int64_t>( iTotal[c] / std::max<int64_t>( iSum, 1 ), iMaxVal );
		palette.push_back( out );
	}
}

// Squared distance, with alpha weighted like the colours. It is at most 4 * 255 * 255 = 260100, so
// the first entry beats the starting value. A tie keeps the lower index, and MedianCut puts boxes
// with more pixels first.
int ClosestEntry( const std::vector<Color> &palette, const Color &c )
{
	int iBest = 0;
	int64_t iBestDist = 2000000000;
	for( size_t i = 0; i < palette.size(); ++i )
	{
		int64_t iDist = 0;
		for( int ch = 0; ch < 4; ++ch )
		{
			const int d = int( c.v[ch] ) - palette[i].v[ch];
			iDist += d * d;
		}
		if( iDist < iBestDist )
		{
			iBestDist = iDist;
			iBest = (int) i;
		}
	}
	return iBest;
}
}

void RageSurfaceUtils::Palettize( RageSurface *&pImg, int iColors, bool bDither )
{
	ASSERT( iColors != 0 );
	// An index is one byte.
	iColors = std::min( iColors, 256 );
	// Red must be in the first byte and alpha in the last, because PixelAt copies the bytes
	// straight into v.
	ConvertSurface( pImg, pImg->w, pImg->h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000 );

	std::vector<HistogramEntry> hist;
	int iMaxVal = 255;
	// The maximum goes 255, 127, 63, 31, 15, 7 as counts fail. At 7 there are at most 8 * 8 * 8 *
	// 8 = 4096 colours, under MAX_HISTOGRAM_COLORS, so the loop ends.
	while( !BuildHistogram( pImg, hist ) )
	{
		const int iNewMax = iMaxVal / 2;
		Rescale( pImg, iMaxVal, iNewMax );
		iMaxVal = iNewMax;
	}

	std::vector<Color> palette;
	MedianCut( hist, pImg->w * pImg->h, iMaxVal, std::min( iColors, (int) hist.size() ), palette );

	RageSurface *pRet = CreateSurface( pImg->w, pImg->h, 8, 0, 0, 0, 0 );
	RageSurfacePalette &pal = *pRet->fmt.palette;
	pal.ncolors = (int) palette.size();
	for( size_t i = 0; i < palette.size(); ++i )
	{
		uint8_t v[4];
		// Back to 0..255 with rounding: at a maximum of 127, 64 becomes 129 and 127 becomes 255.
		// The local palette keeps the coarse scale, which the pixels matched below share.
		for( int c = 0; c < 4; ++c )
			v[c] = (uint8_t) ((palette[i].v[c] * 255 + iMaxVal / 2) / iMaxVal);
		pal.colors[i] = RageSurfaceColor( v[0], v[1], v[2], v[3] );
	}

	// Floyd-Steinberg over alternating directions; errors are kept x1024,
	// one entry of padding at each end of a row.
	const int iErrWidth = pImg->w + 2;
	std::vector<int32_t> thisErr, nextErr;
	if( bDither )
	{
		thisErr.assign( iErrWidth * 4, 0 );
		nextErr.assign( iErrWidth * 4, 0 );
	}
	// Remembers the entry found for a colour (after its error is added), sparing repeats the
	// search through the palette.
	ColorHash mapped;
	bool bLeftToRight = true;
	for( int y = 0; y < pImg->h; ++y )
	{
		if( bDither )
			std::fill( nextErr.begin(), nextErr.end(), 0 );
		for( int i = 0; i < pImg->w; ++i )
		{
			const int x = bLeftToRight ? i : pImg->w - 1 - i;
			const int e = x + 1; // this pixel's error slot
			Color c = PixelAt( pImg, x, y );
			if( bDither )
				for( int ch = 0; ch < 4; ++ch )
					c.v[ch] = (uint8_t) clamp( c.v[ch] + thisErr[e * 4 + ch] / 1024, 0, iMaxVal );

			int iIndex;
			if( int *pFound = mapped.Find( c ) )
				iIndex = *pFound;
			else
			{
				iIndex = ClosestEntry( palette, c );
				mapped.Add( c, iIndex );
			}

			if( bDither )
			{
				const int iAhead = bLeftToRight ? e + 1 : e - 1, iBehind = bLeftToRight ? e - 1 : e + 1;
				for( int ch = 0; ch < 4; ++ch )
				{
					// Measured from the clamped colour, so what the clamp cut off is not carried
					// along. A difference of 4 is 4096, shared out as 1792, 768, 1280 and 256.
					const int32_t iErr = (int32_t( c.v[ch] ) - palette[iIndex].v[ch]) * 1024;
					thisErr[iAhead * 4 + ch] += iErr * 7 / 16;
					nextErr[iBehind * 4 + ch] += iErr * 3 / 16;
					nextErr[e * 4 + ch] += iErr * 5 / 16;
					nextErr[iAhead * 4 + ch] += iErr * 1 / 16;
				}
			}
			pRet->pixels[y * pRet->pitch + x] = (uint8_t) iIndex;
		}
		if( bDither )
		{
			std::swap( thisErr, nextErr );
			bLeftToRight = !bLeftToRight;
		}
	}

	delete pImg;
	pImg = pRet;
}

// The low iGrayBits of an index are grey, the bits above them alpha. With 4 and 4 bits, grey 120
// and alpha 255 give 7 | 15 << 4 = 0xF7, whose entry is grey 119, alpha 255. The total is checked
// after alpha is cut to 8 - Loss[3] bits, so a request above 8 may still pass.
RageSurface *RageSurfaceUtils::PalettizeToGrayscale( const RageSurface *pSrc, int iGrayBits, int iAlphaBits )
{
	iAlphaBits = std::min( iAlphaBits, 8 - pSrc->format->Loss[3] );
	const int TotalBits = iGrayBits + iAlphaBits;
	ASSERT( TotalBits <= 8 );

	RageSurface *pRet = CreateSurface( pSrc->w, pSrc->h, 8, 0, 0, 0, 0 );
	const auto Level = []( int iValue, int iBits ) -> uint8_t {
		// A channel without bits reads as full, so zero alpha bits give an opaque palette.
		if( iBits == 0 )
			return 255;
		return (uint8_t) clamp( froundf( 255.0f / ((1 << iBits) - 1) * iValue ), 0.0f, 255.0f );
	};
	for( int i = 0; i < (1 << TotalBits); ++i )
	{
		const uint8_t iGray = Level( i & ((1 << iGrayBits) - 1), iGrayBits );
		const uint8_t iAlpha = Level( (i >> iGrayBits) & ((1 << iAlphaBits) - 1), iAlphaBits );
		pRet->fmt.palette->colors[i] = RageSurfaceColor( iGray, iGray, iGray, iAlpha );
	}

	for( int y = 0; y < pSrc->h; ++y )
	{
		const uint8_t *s = pSrc->pixels + y * pSrc->pitch;
		for( int x = 0; x < pSrc->w; ++x, s += pSrc->format->BytesPerPixel )
		{
			uint8_t v[4];
			GetRGBA( s, pSrc, v );
			const int iGray = (v[0] + v[1] + v[2]) / 3;
			pRet->pixels[y * pRet->pitch + x] = (uint8_t) ((iGray >> (8 - iGrayBits)) | ((v[3] >> (8 - iAlphaBits)) << iGrayBits));
		}
	}
	return pRet;
}
