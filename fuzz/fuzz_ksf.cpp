// The KSF reader on arbitrary bytes, under each file name that chooses a
// different chart kind.
#include "core/global.h"
#include "config/MsdFile.h"
#include "songs/formats/NotesLoaderKSF.h"
#include "songs/Song.h"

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
