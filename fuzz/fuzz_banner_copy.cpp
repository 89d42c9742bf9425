// The banner cache's raw copy reader on arbitrary files. A surface it
// returns must be whole and one the blitters take: converting it to 32-bit
// RGBA, as the banner texture and the diagonal un-rotation do, must not trip
// their checks.
#include "FuzzImage.h"
#include "display/RageSurfaceUtils.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	RageSurface *pImg = RageSurfaceUtils::LoadRawSurface( FuzzImageFile( pData, iSize ) );
	if( pImg == nullptr )
		return 0;
	CHECK( pImg->w > 0 && pImg->h > 0 && pImg->pitch >= pImg->w * pImg->format->BytesPerPixel );
	for( int c = 0; c < 4; ++c )
		CHECK( RageSurfaceUtils::ChannelMaskFits( pImg->format->Mask[c] ) );
	RageSurfaceUtils::ConvertSurface( pImg, pImg->w, pImg->h, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 );
	delete pImg;
	return 0;
}
