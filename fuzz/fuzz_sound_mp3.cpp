// The sound-reader factory on inputs named as .mp3 files.
#include "FuzzSound.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	return FuzzSound::Run( pData, iSize, "mp3" );
}
