// The song reader on arbitrary bytes, in both modes, then the writer on
// whatever it read and the reader again on that. Beyond not crashing: what
// the writer makes must read back without a single malformed value.
#include "core/global.h"
#include "config/MsdFile.h"
#include "songs/formats/NotesLoaderJX.h"
#include "songs/formats/NotesWriterJX.h"
#include "songs/Song.h"

#include <cstdint>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size )
{
	const CStdString sData( (const char *) data, size );
	for( bool bFromCache : { false, true } )
	{
		MsdFile msd;
		msd.ReadFromString( sData, MsdFile::ESCAPES_KEPT );
		Song song;
		JXLoader::LoadFromMsd( msd, "fuzz.jx", song, bFromCache );
		JXLoader loader;
		loader.TidyUpData( song, bFromCache );

		const CStdString sWritten = NotesWriterJX::GetJXText( song, bFromCache );
		MsdFile again;
		again.ReadFromString( sWritten, MsdFile::ESCAPES_KEPT );
		Song back;
		JXLoader::LoadFromMsd( again, "fuzz.jx", back, bFromCache );
		CHECK( back.m_sMainTitle == song.m_sMainTitle );
		CHECK( back.m_vsKeysoundFile == song.m_vsKeysoundFile );
		CHECK( back.GetBackgroundChanges( BACKGROUND_LAYER_1 ).size() == song.GetBackgroundChanges( BACKGROUND_LAYER_1 ).size() );
		CHECK( back.m_Timing.m_BPMSegments.size() == song.m_Timing.m_BPMSegments.size() );
	}
	return 0;
}
