// The KSF reader on arbitrary bytes, under each file name that chooses a
// different chart kind.
#include "global.h"
#include "MsdFile.h"
#include "NotesLoaderKSF.h"
#include "Song.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size )
{
	MsdFile msd;
	msd.ReadFromString( CStdString( (const char *) data, size ), false );
	for( const char *szName : { "/x/hard.ksf", "/x/halfdouble.ksf" } )
	{
		Song song;
		KSFLoader::LoadFromMsd( msd, szName, song, true );
	}
	return 0;
}
