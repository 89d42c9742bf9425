// The course reader on arbitrary bytes against a small fixed library, as a
// disk course and as a card course, then the writer on what it read and the
// reader again on that: a second write must equal the first.
#include "core/global.h"
#include "charts/Steps.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongLibrary.h"

#include <cstdint>
#include <memory>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

namespace
{
struct Library
{
	SongListLibrary lib;
	std::vector<std::unique_ptr<Song>> apSongs;
	Library()
	{
		const char *const szNames[][2] = { { "G", "A" }, { "G", "B" }, { "H", "C" } };
		int iMeter = 3;
		for( const auto &n: szNames )
		{
			apSongs.emplace_back( new Song );
			Song *p = apSongs.back().get();
			p->m_sSongDir = CStdString( "/Songs/" ) + n[0] + "/" + n[1] + "/";
			p->m_sGroupName = n[0];
			p->m_sMainTitle = n[1];
			p->m_fMusicLengthSeconds = 90;
			p->m_Timing.SetBPMAtBeat( 0, 140 );
			for( Difficulty dc: { DIFFICULTY_EASY, DIFFICULTY_MEDIUM, DIFFICULTY_HARD } )
			{
				Steps *pSteps = new Steps;
				pSteps->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
				pSteps->SetDifficulty( dc );
				pSteps->SetMeter( iMeter++ );
				p->AddSteps( pSteps );
			}
			lib.AddSong( p );
		}
		lib.SetMachineBestSongs( lib.GetAllSongs() );
		SongLibrary::SetLibrary( &lib );
		if( FILEMAN == nullptr )
			FILEMAN = new RageFileManager( "." );
		FILEMAN->Mount( "mem", "", "/@fuzz" );
		// Course caches land in memory too.
		FILEMAN->Mount( "mem", "", "/Cache" );
	}
};

void WriteFile( const CStdString &sPath, const CStdString &sData )
{
	RageFile f;
	CHECK( f.Open( sPath, RageFile::WRITE ) );
	CHECK( f.Write( sData ) == (int) sData.size() );
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size )
{
	static Library s_Library;
	const CStdString sPath = "/@fuzz/Courses/G/fuzz.crs";
	WriteFile( sPath, CStdString( (const char *) data, size ) );
	for( bool bCard: { false, true } )
	{
		Course course;
		CHECK( course.LoadFromCRSFile( sPath, bCard ) );
		for( int cd = 0; cd < NUM_COURSE_DIFFICULTIES; ++cd )
			if( Trail *pTrail = course.GetTrail( STEPS_TYPE_DANCE_SINGLE, (CourseDifficulty) cd ) )
				pTrail->GetMeter();
		const CStdString sFirst = course.GetCRSText();
		const CStdString sAgainPath = "/@fuzz/Courses/G/again.crs";
		WriteFile( sAgainPath, sFirst );
		Course back;
		CHECK( back.LoadFromCRSFile( sAgainPath, bCard ) );
		CHECK( back.m_vEntries.size() == course.m_vEntries.size() );
		CHECK( back.GetCRSText() == sFirst );
	}
	return 0;
}
