// The GMD reader's rewriting of charts on arbitrary bytes: a text brought to
// the segmented form and back reads as the same charts.
#include "core/global.h"
#include "config/MsdFile.h"
#include "songs/formats/NotesLoaderJX.h"
#include "songs/formats/NotesWriterGMD.h"
#include "songs/Song.h"

#include <cstdint>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

static void Read( const CStdString &sText, Song &out )
{
	MsdFile msd;
	msd.ReadFromString( sText, MsdFile::ESCAPES_KEPT );
	MsdFile normal;
	normal.ReadFromString( NotesWriterGMD::RewriteCharts( msd, NotesWriterGMD::FORM_NORMAL ), MsdFile::ESCAPES_KEPT );
	JXLoader::LoadFromMsd( normal, "fuzz.gmd", out, false );
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size )
{
	Song song;
	Read( CStdString( (const char *) data, size ), song );
	Song back;
	Read( NotesWriterGMD::GetGMDText( song, NotesWriterGMD::FORM_SEGMENTED ), back );
	CHECK( back.GetAllSteps().size() == song.GetAllSteps().size() );
	return 0;
}
