#ifndef COURSE_TEST_H
#define COURSE_TEST_H

// Shared by the course tests: songs built in memory with chosen charts and
// meters, behind a song library the courses use, and course files written
// into the test's folder.

#include "core/global.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongLibrary.h"
#include "songs/SongServices.h"
#include "SongCacheTest.h"
#include <memory>

class CourseTest: public SongCacheTest
{
protected:
	void SetUp() override
	{
		SongCacheTest::SetUp();
		PREFSMAN = new PrefsManager;
		SongLibrary::SetLibrary( &m_Library );
	}
	void TearDown() override
	{
		SongLibrary::SetLibrary( nullptr );
		SongServices::SetStageSeedFn( nullptr );
		SongServices::SetSongLockedFn( nullptr );
		SongServices::SetMetricFn( nullptr );
		SongServices::SetMetricColorFn( nullptr );
		SongServices::SetCourseHasMachineScoresFn( nullptr );
		SongServices::SetCourseLastPlayedFn( nullptr );
		SongServices::SetCourseDifficultyShownFn( nullptr );
		SAFE_DELETE( PREFSMAN );
		SongCacheTest::TearDown();
	}

	struct Chart
	{
		Difficulty dc;
		int iMeter;
	};
	// A song "/Songs/<group>/<folder>/" with dance-single charts.
	Song *AddSong( const CStdString &sGroup, const CStdString &sFolder, std::initializer_list<Chart> charts )
	{
		m_apSongs.emplace_back( new Song );
		Song *p = m_apSongs.back().get();
		p->m_sSongDir = "/Songs/" + sGroup + "/" + sFolder + "/";
		p->m_sSongFileName = p->m_sSongDir + sFolder + ".jx";
		p->m_sGroupName = sGroup;
		p->m_sMainTitle = sFolder;
		p->m_fMusicLengthSeconds = 100;
		p->m_Timing.SetBPMAtBeat( 0, 120 );
		for( const Chart &c: charts )
		{
			Steps *pSteps = new Steps;
			pSteps->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
			pSteps->SetDifficulty( c.dc );
			pSteps->SetMeter( c.iMeter );
			RadarValues rv;
			rv[RADAR_TAPS] = (float) c.iMeter;
			pSteps->SetRadarValues( rv );
			p->AddSteps( pSteps );
		}
		m_Library.AddSong( p );
		return p;
	}
	// A course read from the text, as a disk course under "Courses/G/".
	std::unique_ptr<Course> Load( const std::string &sText, const std::string &sName = "Courses/G/c.crs", bool bCard = false )
	{
		std::unique_ptr<Course> p( new Course );
		p->LoadFromCRSFile( Write( sName, sText ), bCard );
		return p;
	}
	static constexpr StepsType ST = STEPS_TYPE_DANCE_SINGLE;

	SongListLibrary m_Library;
	std::vector<std::unique_ptr<Song>> m_apSongs;
};

#endif
