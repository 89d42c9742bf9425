/*
 * Builds and copies in-memory images and converts between pixel values and colours. Setup derives
 * a shift and a loss per channel from the masks, and GetRGB and MapRGBA use them to unpack and
 * pack; one-byte formats go through a palette instead. CreateSurface allocates the pixels while
 * CreateSurfaceFrom borrows the caller's, and bOwnsPixels tells the destructor which applies.
 */
#include "core/global.h"
#include "display/RageSurface.h"

int32_t RageSurfacePalette::FindColor( const RageSurfaceColor &color ) const
{
	for( int i = 0; i < ncolors; ++i )
		if( colors[i] == color )
			return i;
	return -1;
}

RageSurfaceFormat::RageSurfaceFormat() = default;

// Rmask and its fellows are references, bound by the member initialisers to this object's own
// arrays; a memberwise copy would bind them to cpy's.
RageSurfaceFormat::RageSurfaceFormat( const RageSurfaceFormat &cpy )
{
	*this = cpy;
}

RageSurfaceFormat &RageSurfaceFormat::operator=( const RageSurfaceFormat &cpy )
{
	if( this == &cpy )
		return *this;
	BytesPerPixel = cpy.BytesPerPixel;
	BitsPerPixel = cpy.BitsPerPixel;
	memcpy( Mask, cpy.Mask, sizeof(Mask) );
	memcpy( Shift, cpy.Shift, sizeof(Shift) );
	memcpy( Loss, cpy.Loss, sizeof(Loss) );
	palette.reset( cpy.palette ? new RageSurfacePalette( *cpy.palette ) : nullptr );
	return *this;
}

// Mask 0xF800 gives shift 11 and, from its run of 5 bits, loss 3: the number of low bits an 8-bit
// value loses when packed. A zero mask keeps shift 0 and loss 8, which makes MapRGBA shift that
// channel away entirely.
void RageSurfaceFormat::Setup( int iBitsPerPixel, uint32_t iRmask, uint32_t iGmask, uint32_t iBmask, uint32_t iAmask )
{
	BitsPerPixel = iBitsPerPixel;
	BytesPerPixel = iBitsPerPixel / 8;
	if( BytesPerPixel == 1 )
	{
		// The masks passed in are ignored here, which makes any two formats set up as 8-bit
		// Equivalent.
		memset( Mask, 0, sizeof(Mask) );
		memset( Shift, 0, sizeof(Shift) );
		memset( Loss, 0, sizeof(Loss) );
		palette.reset( new RageSurfacePalette );
		return;
	}

	palette.reset();
	const uint32_t aMasks[4] = { iRmask, iGmask, iBmask, iAmask };
	for( int c = 0; c < 4; ++c )
	{
		uint32_t iMask = aMasks[c];
		Mask[c] = iMask;
		Shift[c] = 0;
		Loss[c] = 8;
		if( iMask == 0 )
			continue;
		while( !(iMask & 1) )
		{
			iMask >>= 1;
			++Shift[c];
		}
		// Only the run from the lowest set bit counts.
		int iBits = 0;
		while( iMask & 1 )
		{
			iMask >>= 1;
			++iBits;
		}
		Loss[c] = (uint8_t) std::max( 8 - iBits, 0 );
	}
}

void RageSurfaceFormat::GetRGB( uint32_t iVal, uint8_t *pR, uint8_t *pG, uint8_t *pB ) const
{
	// For packed formats the lost low bits come back as zeros, so a full 5-bit channel reads 31 <<
	// 3 = 248, not 255.
	if( BytesPerPixel == 1 )
	{
		ASSERT( palette );
		const RageSurfaceColor &c = palette->colors[iVal & 0xFF];
		*pR = c.r;
		*pG = c.g;
		*pB = c.b;
		return;
	}
	*pR = (uint8_t) (((iVal & Mask[0]) >> Shift[0]) << Loss[0]);
	*pG = (uint8_t) (((iVal & Mask[1]) >> Shift[1]) << Loss[1]);
	*pB = (uint8_t) (((iVal & Mask[2]) >> Shift[2]) << Loss[2]);
}

bool RageSurfaceFormat::MapRGBA( uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint32_t &iVal ) const
{
	if( BytesPerPixel == 1 )
	{
		// On a miss iVal is left as it was.
		const int32_t n = palette->FindColor( RageSurfaceColor( r, g, b, a ) );
		if( n == -1 )
			return false;
		iVal = (uint32_t) n;
		return true;
	}
	const uint8_t v[4] = { r, g, b, a };
	iVal = 0;
	for( int c = 0; c < 4; ++c )
		iVal |= (uint32_t( v[c] ) >> Loss[c]) << Shift[c];
	return true;
}

bool RageSurfaceFormat::Equivalent( const RageSurfaceFormat &other ) const
{
	return BytesPerPixel == other.BytesPerPixel && !memcmp( Mask, other.Mask, sizeof(Mask) );
}

RageSurface::RageSurface(): format( &fmt )
{
}

// format must point at this object's own fmt, not at cpy's. A source without pixels gives a copy
// without them.
RageSurface::RageSurface( const RageSurface &cpy ): format( &fmt ), fmt( cpy.fmt ), w( cpy.w ), h( cpy.h ), pitch( cpy.pitch )
{
	if( cpy.pixels )
	{
		const size_t iBytes = size_t( pitch ) * h;
		pixels = new uint8_t[iBytes];
		memcpy( pixels, cpy.pixels, iBytes );
	}
}

RageSurface::~RageSurface()
{
	if( bOwnsPixels )
		delete[] pixels;
}

RageSurface *CreateSurface( int iWidth, int iHeight, int iBitsPerPixel, uint32_t iRmask, uint32_t iGmask, uint32_t iBmask, uint32_t iAmask )
{
	ASSERT( iWidth >= 0 && iHeight >= 0 );
	RageSurface *pImg = new RageSurface;
	pImg->fmt.Setup( iBitsPerPixel, iRmask, iGmask, iBmask, iAmask );
	pImg->w = iWidth;
	pImg->h = iHeight;
	pImg->pitch = iWidth * iBitsPerPixel / 8;
	pImg->pixels = new uint8_t[size_t( pImg->pitch ) * iHeight];
	return pImg;
}

RageSurface *CreateSurfaceFrom( int iWidth, int iHeight, int iBitsPerPixel, uint32_t iRmask, uint32_t iGmask, uint32_t iBmask, uint32_t iAmask, uint8_t *pPixels, int iPitch )
{
	RageSurface *pImg = new RageSurface;
	pImg->fmt.Setup( iBitsPerPixel, iRmask, iGmask, iBmask, iAmask );
	pImg->w = iWidth;
	pImg->h = iHeight;
	pImg->pitch = iPitch;
	pImg->pixels = pPixels;
	pImg->bOwnsPixels = false;
	return pImg;
}
