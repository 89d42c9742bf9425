// The BMS reader on arbitrary bytes.
#include "core/global.h"
#include "songs/formats/NotesLoaderBMS.h"
#include "songs/Song.h"

#include <cstdint>

// Each run parses the input into a fresh loader and song, so only a crash is a finding.
extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size )
{
	BMSLoader loader;
	Song song;
	loader.LoadFromBMSText( CStdString( (const char *) data, size ), "fuzz.bms", song, true );
	return 0;
}
