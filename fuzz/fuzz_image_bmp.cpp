// The BMP reader on arbitrary files.
#include "FuzzImage.h"
#include "display/RageSurface_Load_BMP.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	return FuzzImageReader( LoadBMP, pData, iSize );
}
