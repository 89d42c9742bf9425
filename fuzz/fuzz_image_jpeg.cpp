// The JPEG reader on arbitrary files.
#include "FuzzImage.h"
#include "display/RageSurface_Load_JPEG.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	return FuzzImageReader( LoadJPEG, pData, iSize );
}
