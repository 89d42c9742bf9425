// The DWI reader on arbitrary bytes, then the writer on what it read and the
// reader again: every chart read must be written and read back.
#include "core/global.h"
#include "config/MsdFile.h"
#include "songs/formats/NotesLoaderDWI.h"
#include "songs/formats/NotesWriterDWI.h"
#include "songs/Song.h"

#include <cstdint>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size )
{
	MsdFile msd;
	msd.ReadFromString( CStdString( (const char *) data, size ), false );
	Song song;
	DWILoader::LoadFromMsd( msd, "fuzz.dwi", song );

	MsdFile again;
	again.ReadFromString( NotesWriterDWI::GetDWIText( song ), false );
	Song back;
	DWILoader::LoadFromMsd( again, "fuzz.dwi", back );
	CHECK( back.GetAllSteps().size() == song.GetAllSteps().size() );
	return 0;
}
