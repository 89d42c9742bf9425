// The GIF reader on arbitrary files.
#include "FuzzImage.h"
#include "display/RageSurface_Load_GIF.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	return FuzzImageReader( LoadGIF, pData, iSize );
}
