// The sound-reader factory on inputs named as .ogg files.
#include "FuzzSound.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	return FuzzSound::Run( pData, iSize, "ogg" );
}
