/*
 * Checks the course record, its reader and writer, its cache file, and what happens when files or
 * songs change under it. Course text is written to the test's folder and loaded, then the entries,
 * the log and the text produced by GetCRSText are compared with what is expected. Many tests load
 * that text again, because the reader and the writer have to agree on defaults, clamped numbers
 * and values that carry over from one song to the next. The later tests reload songs, remove files
 * and limit the bytes that can be written, to see that trails are dropped and old files kept.
 */
#include "core/global.h"
#include "songs/Course.h"
#include "songs/SongCacheIndex.h"
#include "charts/RadarValues.h"
#include "core/RageUtil.h"
#include "files/RageFile.h"
#include "files/RageFileHelpers.h"
#include "CourseTest.h"
#include "FailingFileDriver.h"
#include <climits>
#include <cmath>
#include <cstdio>

// The record.

TEST_F( CourseTest, TypeAndPlayMode )
{
	// One course is altered step by step to show which field wins: repeat comes before lives,
	// lives before gained seconds, and with none of them set the course is nonstop.
	Course c;
	EXPECT_TRUE( c.EveryEntryIsFixed() );
	EXPECT_EQ( COURSE_TYPE_NONSTOP, c.GetCourseType() );
	// Three lives alone would make this an oni course, but repeat outranks them.
	c.m_bRepeat = true;
	c.m_iLives = 3;
	EXPECT_EQ( COURSE_TYPE_ENDLESS, c.GetCourseType() );
	EXPECT_EQ( PLAY_MODE_ENDLESS, c.GetPlayMode() );
	EXPECT_FALSE( c.IsNotEndless() );

	c.m_bRepeat = false;
	EXPECT_EQ( COURSE_TYPE_ONI, c.GetCourseType() );
	// Lives have to return to 0, or the course would still count as oni and the gain would not
	// show.
	c.m_iLives = 0;
	CourseEntry e;
	e.m_fGainSeconds = 5;
	c.m_vEntries.push_back( e );
	EXPECT_EQ( COURSE_TYPE_SURVIVAL, c.GetCourseType() );
	// Survival has no play mode of its own and shares the oni one.
	EXPECT_EQ( PLAY_MODE_ONI, c.GetPlayMode() );
}

TEST_F( CourseTest, TitlesAndRankingList )
{
	Course c;
	c.m_sTitle = "Natif";
	PREFSMAN->m_bShowNativeLanguage.Set( false );
	// No transliteration is set yet, so the native title is used despite the preference.
	EXPECT_EQ( "Natif", c.GetDisplayFullTitle() ); // no trailing blank either
	c.m_sTitleTranslit = "Latin";
	c.m_sSubtitle = "Sub";
	// The subtitle has no transliteration and is used as it is beside the transliterated title.
	EXPECT_EQ( "Latin Sub", c.GetDisplayFullTitle() );
	PREFSMAN->m_bShowNativeLanguage.Set( true );
	EXPECT_EQ( "Natif Sub", c.GetDisplayFullTitle() );
	// The preference is on at this point, so this getter is shown to ignore it.
	EXPECT_EQ( "Latin Sub", c.GetTranslitFullTitle() );

	c.m_sFilePath = "/Courses/G/Tour.crs";
	EXPECT_FALSE( c.IsRankingCourse() ); // no theme: an empty list
	SongServices::SetMetricFn( []( const CStdString &sGroup, const CStdString &sName, CStdString &sOut ) {
		if( sGroup != "ScreenRanking" || sName != "CoursesToShow" )
			return false;
		// The empty piece between the commas must do no harm, and the match must ignore case: the
		// course's path is "/Courses/G/Tour.crs".
		sOut = "/Courses/Other.crs,,/courses/g/TOUR.CRS";
		return true;
	} );
	EXPECT_TRUE( c.IsRankingCourse() );
}

// Reading and writing.

TEST_F( CourseTest, SongEntriesAndTheirDifficulties )
{
	AddSong( "G", "Fixed", { { DIFFICULTY_MEDIUM, 5 } } );
	auto p = Load(
		"#COURSE:T;\n"
		"#SONG:BEST:Hard;\n"
		"#SONG:WORST700:Medium;\n"
		"#SONG:Fixed:7..9;\n"
		"#SONG:G/Fixed:5;\n"
		"#SONG:Fixed;\n"
		"#SONG:Missing/Song:Hard;\n" );
	// Six songs are named and five kept, as the missing one is dropped with a warning.
	ASSERT_EQ( 5u, p->m_vEntries.size() );
	const CourseEntry &best = p->m_vEntries[0], &worst = p->m_vEntries[1];
	EXPECT_EQ( COURSE_ENTRY_BEST, best.m_Type );
	// BEST without a number means the first rank, stored as index 0.
	EXPECT_EQ( 0, best.m_iRankIndex );
	EXPECT_EQ( DIFFICULTY_HARD, best.m_Difficulty );
	EXPECT_EQ( COURSE_ENTRY_WORST, worst.m_Type );
	// Rank 700 would be index 699 and is held to the upper limit of 500.
	EXPECT_EQ( 500, worst.m_iRankIndex );
	// A single number becomes a range of one meter, and a missing difficulty falls back to 3..6.
	// The 7..9 range is kept although the song has just a meter 5 chart, since reading does not
	// look for a matching chart.
	const struct { int iLow, iHigh; } aRanges[] = { { 7, 9 }, { 5, 5 }, { 3, 6 } };
	for( int i = 0; i < 3; ++i )
	{
		// The fixed entries start at index 2, after the best and worst ones.
		const CourseEntry &e = p->m_vEntries[2 + i];
		EXPECT_EQ( COURSE_ENTRY_FIXED, e.m_Type );
		EXPECT_EQ( DIFFICULTY_INVALID, e.m_Difficulty );
		EXPECT_EQ( aRanges[i].iLow, e.m_iLowMeter ) << i;
		EXPECT_EQ( aRanges[i].iHigh, e.m_iHighMeter ) << i;
	}
	EXPECT_TRUE( LogHas( "contains an invalid difficulty setting: \"\", 3..6 used instead" ) );
	EXPECT_TRUE( LogHas( "contains a fixed song entry 'Missing/Song' that does not exist. This entry will be ignored." ) );
}

TEST_F( CourseTest, ModsBecomeAttacks )
{
	AddSong( "G", "S", { { DIFFICULTY_MEDIUM, 5 } } );
	// END is a point in time, so the length is 20 - 10 = 10. In the second block the end lies
	// before the start at 30, which drops that attack but keeps its song.
	auto p = Load( "#MODS:TIME=10:END=20:MODS=drunk;\n#SONG:S:Medium;\n"
		"#MODS:TIME=30:END=20:MODS=tipsy;\n#SONG:S:Medium;\n" );
	ASSERT_EQ( 2u, p->m_vEntries.size() );
	ASSERT_EQ( 1u, p->m_vEntries[0].m_Attacks.size() );
	EXPECT_EQ( 10, p->m_vEntries[0].m_Attacks[0].fStartSecond );
	EXPECT_EQ( 10, p->m_vEntries[0].m_Attacks[0].fSecsRemaining );
	EXPECT_EQ( "drunk", p->m_vEntries[0].m_Attacks[0].sModifiers );
	// The first song's attack does not carry over to the second song.
	EXPECT_TRUE( p->m_vEntries[1].m_Attacks.empty() );
	EXPECT_TRUE( LogHas( "attack ends before starting, ignoring" ) );
	// The writer gives the length as LEN, whichever form was read, and names the song with its
	// group.
	EXPECT_NE( std::string::npos, p->GetCRSText().find( "#MODS:\r\n  TIME=10.00:LEN=10.00:MODS=drunk;\r\n#SONG:G/S:Medium:;" ) );
}

TEST_F( CourseTest, ShowWordsSecretsAndGainSeconds )
{
	AddSong( "G", "S", { { DIFFICULTY_MEDIUM, 5 } } );
	// One gain line serves all three songs. The first entry holds both show words and ends up
	// secret, and the third has blanks around its modifiers that must be trimmed.
	auto p = Load(
		"#COURSE:T;\n"
		"#GAINSECONDS:5;\n"
		"#SONG:*:Medium:noshowcourse,showcourse;\n"
		"#SONG:G/*:Medium:showcourse;\n"
		"#SONG:S:Medium: 1.5x , noshowcourse ;\n" );
	ASSERT_EQ( 3u, p->m_vEntries.size() );
	EXPECT_TRUE( p->m_vEntries[0].m_bSecret );
	// The show words set the secret flag and are taken out of the modifier text.
	EXPECT_EQ( "", p->m_vEntries[0].m_sModifiers );
	EXPECT_FALSE( p->m_vEntries[1].m_bSecret );
	EXPECT_EQ( "G", p->m_vEntries[1].m_sSongGroup );
	EXPECT_TRUE( p->m_vEntries[2].m_bSecret );
	EXPECT_EQ( "1.5x", p->m_vEntries[2].m_sModifiers );
	for( const CourseEntry &e: p->m_vEntries )
		EXPECT_EQ( 5, e.m_fGainSeconds );

	// A show word is written just where the flag differs from the entry's default: "*" is secret
	// by default and gets none, the open group entry needs showcourse, and the secret fixed song
	// needs noshowcourse.
	EXPECT_EQ( "#COURSE:T;\r\n"
		"#GAINSECONDS:5.000000;\r\n#SONG:*:Medium:;\r\n"
		"#GAINSECONDS:5.000000;\r\n#SONG:G/*:Medium:showcourse;\r\n"
		"#GAINSECONDS:5.000000;\r\n#SONG:G/S:Medium:1.5x,noshowcourse;\r\n", p->GetCRSText() );
}

// A gain stays in effect for the songs after it, so a song gaining less
// than the one before is written with its own value and reads back as it was.
TEST_F( CourseTest, AGainDropIsWrittenSoItReadsBack )
{
	AddSong( "G", "S", { { DIFFICULTY_MEDIUM, 5 } } );
	auto p = Load( "#GAINSECONDS:5;\n#SONG:S:Medium;\n#GAINSECONDS:0;\n#SONG:S:Medium;\n#GAINSECONDS:0.0000001;\n#SONG:S:Medium;\n" );
	ASSERT_EQ( 3u, p->m_vEntries.size() );
	const CStdString sText = p->GetCRSText();
	// Six decimals would turn the third gain into 0, so the writer has to use more digits for it.
	EXPECT_NE( std::string::npos, sText.find( "#GAINSECONDS:0.000000;\r\n#SONG:G/S:Medium:;\r\n#GAINSECONDS:0.0000001;" ) ) << sText;
	auto pBack = Load( sText );
	ASSERT_EQ( 3u, pBack->m_vEntries.size() );
	// Compared exactly, so a gain that lost precision in the text would fail here.
	for( unsigned i = 0; i < 3; ++i )
		EXPECT_EQ( p->m_vEntries[i].m_fGainSeconds, pBack->m_vEntries[i].m_fGainSeconds ) << i;
	EXPECT_EQ( sText, pBack->GetCRSText() );
}

// NaN and infinity are refused where the file gives them: the gain before
// stays in effect, an attack keeps its defaults, a cached radar row is not
// taken.
TEST_F( CourseTest, NonFiniteSecondsAreRefused )
{
	AddSong( "G", "S", { { DIFFICULTY_MEDIUM, 5 } } );
	// 1e39 looks like an ordinary number but exceeds the largest float, about 3.4e38, and so
	// becomes infinite when read.
	auto p = Load( "#GAINSECONDS:5;\n#SONG:S:Medium;\n#GAINSECONDS:nan;\n#SONG:S:Medium;\n#GAINSECONDS:1e39;\n#SONG:S:Medium;\n"
		"#GAINSECONDS:-INF;\n#MODS:TIME=nan:LEN=infinity:MODS=drunk;\n#SONG:S:Medium;\n" );
	ASSERT_EQ( 4u, p->m_vEntries.size() );
	for( const CourseEntry &e: p->m_vEntries )
	{
		EXPECT_EQ( 5, e.m_fGainSeconds );
		for( const Attack &a: e.m_Attacks )
			EXPECT_TRUE( std::isfinite( a.fStartSecond ) && std::isfinite( a.fSecsRemaining ) );
	}
	for( const char *sz: { "#GAINSECONDS \"nan\"", "#GAINSECONDS \"1e39\"", "#GAINSECONDS \"-INF\"", "#MODS TIME \"nan\"", "#MODS LEN \"infinity\"" } )
		EXPECT_TRUE( LogHas( std::string( sz ) + " is not a finite number; ignored" ) ) << sz;

	RadarValues rv;
	// The bad value sits in the middle of the row here and in the last place below, so checking
	// the first value alone would not be enough. The third row shows that eleven finite values are
	// accepted.
	EXPECT_FALSE( rv.FromString( "1,1,1,1,1,nan,1,1,1,1,1" ) );
	EXPECT_FALSE( rv.FromString( "1,1,1,1,1,1,1,1,1,1,inf" ) );
	EXPECT_TRUE( rv.FromString( "1,1,1,1,1,1,1,1,1,1,1" ) );
}

TEST_F( CourseTest, MeterTagsUnknownTagsAndGroups )
{
	// A #METER with one value applies to Regular. RADAR belongs to cache files, so in a course
	// file it is reported and not stored.
	auto p = Load( "#METER:Difficult:12;\n#METER:9;\n#METER:Hardest:3;\n#RADAR:0:2:1,1,1,1,1,1,1,1,1,1,1;\n#LIVES:4;\n" );
	EXPECT_EQ( 12, p->m_iMeterOverride[COURSE_DIFFICULTY_DIFFICULT] );
	EXPECT_EQ( 9, p->m_iMeterOverride[COURSE_DIFFICULTY_REGULAR] );
	EXPECT_TRUE( LogHas( "contains an invalid #METER string: \"Hardest\"" ) );
	EXPECT_TRUE( LogHas( "Unexpected value named 'RADAR'" ) );
	EXPECT_TRUE( p->m_RadarCache.empty() );
	EXPECT_EQ( 4, p->m_iLives );
	EXPECT_EQ( "G", p->m_sGroup );

	// Three pieces name no group; a leading "/" makes four.
	Write( "x.crs", "#COURSE:X;\n" );
	// Both mounts show the same host folder, so one x.crs is loaded through two paths that differ
	// in depth. "/Courses/G2/x.crs" splits into an empty piece, Courses, G2 and x.crs.
	FILEMAN->Mount( "dir", m_Dir.HostPath(), "/Courses/G2" );
	FILEMAN->Mount( "dir", m_Dir.HostPath(), "Courses/G3" );
	Course a, b;
	a.LoadFromCRSFile( "Courses/G3/x.crs" );
	b.LoadFromCRSFile( "/Courses/G2/x.crs" );
	EXPECT_EQ( "", a.m_sGroup );
	EXPECT_EQ( "G2", b.m_sGroup );
	FILEMAN->Unmount( "dir", m_Dir.HostPath(), "/Courses/G2" );
	FILEMAN->Unmount( "dir", m_Dir.HostPath(), "Courses/G3" );
}

TEST_F( CourseTest, NumbersBeyondTheIntRangeSaturate )
{
	AddSong( "G", "S", { { DIFFICULTY_MEDIUM, 5 }, { DIFFICULTY_HARD, 9 } } );
	auto p = Load( "#LIVES:99999999999;\n#METER:-99999999999;\n"
		"#SONG:BEST99999999999;\n#SONG:WORST-99999999999;\n#SONG:S:-99999999999..99999999999;\n" );
	EXPECT_EQ( INT_MAX, p->m_iLives );
	EXPECT_EQ( INT_MIN, p->m_iMeterOverride[COURSE_DIFFICULTY_REGULAR] );
	ASSERT_EQ( 3u, p->m_vEntries.size() );
	// Ranks become indexes by taking away one and are then held to 0..500. The hugely negative
	// rank must reach 0 without wrapping round to a large positive number.
	EXPECT_EQ( 500, p->m_vEntries[0].m_iRankIndex );
	EXPECT_EQ( 0, p->m_vEntries[1].m_iRankIndex );
	EXPECT_EQ( INT_MIN, p->m_vEntries[2].m_iLowMeter );
	EXPECT_EQ( INT_MAX, p->m_vEntries[2].m_iHighMeter );
	// The Difficult trail moves that range to hold the Hard chart's meter.
	const Trail *pTrail = p->GetTrail( ST, COURSE_DIFFICULTY_DIFFICULT );
	ASSERT_NE( nullptr, pTrail );
	// The width of this range does not fit in an int, so the test asks just that the moved range
	// still holds meter 9, not where its ends lie.
	EXPECT_LE( pTrail->m_vEntries[0].m_iLowMeter, 9 );
	EXPECT_GE( pTrail->m_vEntries[0].m_iHighMeter, 9 );
}

// What the reader takes, the writer writes so that it reads back the same:
// saturated numbers, modifier text after them, and a meter of -1 (the mark
// of an unset meter, refused as no meter range is).
TEST_F( CourseTest, EveryCourseReadWritesBackAsItWasWritten )
{
	AddSong( "G", "S", { { DIFFICULTY_MEDIUM, 5 }, { DIFFICULTY_HARD, 9 } } );
	const char *const aszCourses[] = {
		"#LIVES:-99999999999;\n#SONG:BEST99999999999:Hard:1.5x,drunk;\n#SONG:WORST7:-99999999999..3:2x;\n",
		"#SONG:S:-1bdd99999999999:mods;\n#SONG:S:4..-1:x;\n#SONG:S:-1..-1;\n",
	};
	for( const char *szCourse : aszCourses )
	{
		// The first written text is compared with the second, not with the source, because reading
		// already replaces numbers that are out of range.
		const CStdString sFirst = Load( szCourse )->GetCRSText();
		EXPECT_EQ( sFirst, Load( sFirst )->GetCRSText() ) << szCourse;
	}
	// Each song in this course has -1 somewhere in its range, even as the upper end in "4..-1",
	// and each falls back to 3..6.
	auto p = Load( aszCourses[1] );
	ASSERT_EQ( 3u, p->m_vEntries.size() );
	for( const CourseEntry &e : p->m_vEntries )
	{
		EXPECT_EQ( 3, e.m_iLowMeter );
		EXPECT_EQ( 6, e.m_iHighMeter );
	}
	EXPECT_TRUE( LogHas( "contains an invalid difficulty setting: \"4..-1\", 3..6 used instead" ) );
}

TEST_F( CourseTest, TheCacheIsWrittenAndUsedNextTime )
{
	// The song index is made here for the cache to work with, and deleted at the end of the test.
	SONGINDEX = new SongCacheIndex;
	AddSong( "G", "S", { { DIFFICULTY_MEDIUM, 5 } } );
	const CStdString sPath = Write( "Courses/G/c.crs", "#COURSE:T;\n#SONG:S:Medium;\n" );
	Course c;
	c.LoadFromCRSFile( sPath );
	const std::string sCache = m_Dir.ReadFile( "Cache/Courses/" + CStdString( Basename( c.GetCacheFilePath() ) ) );
	// The sixth radar value is the taps count, which AddSong set to the chart's meter of 5.
	EXPECT_NE( std::string::npos, sCache.find( "// cache tags:\r\n#RADAR:0:2:0.000,0.000,0.000,0.000,0.000,5.000," ) ) << sCache;
	EXPECT_NE( std::string::npos, sCache.find( "// end cache tags" ) );

	Course again;
	again.LoadFromCRSFile( sPath );
	// The log line names both paths: the course keeps its own, while the text comes from the cache
	// file.
	EXPECT_TRUE( LogHas( "Course::LoadFromCRSFile(\"" + sPath + "\") (\"" + c.GetCacheFilePath() + "\")" ) );
	// The same tag is refused in a plain course file, so its silence here shows that the reader
	// knew it was reading a cache.
	EXPECT_FALSE( LogHas( "Unexpected value named 'RADAR'" ) );
	const RadarValues &rv = again.m_RadarCache[Course::CacheKey( ST, COURSE_DIFFICULTY_REGULAR )];
	EXPECT_EQ( 5, rv[RADAR_TAPS] );
	SAFE_DELETE( SONGINDEX );
}

// Failures that must not stop the program or lose a file.

TEST_F( CourseTest, AGoneCardCourseOnlyWarns )
{
	Course c;
	// The second argument marks a card course. For that a missing file is a warning and a false
	// result, while for a disk course it ends the program, which the death test runs in a child
	// process.
	EXPECT_FALSE( c.LoadFromCRSFile( m_Dir.VPath( "gone.crs" ), true ) );
	EXPECT_TRUE( LogHas( "Error opening CRS file '" + m_Dir.VPath( "gone.crs" ) + "'" ) );
	EXPECT_DEATH( { Course d; d.LoadFromCRSFile( m_Dir.VPath( "gone.crs" ), false ); }, "Error opening CRS file" );
}

TEST_F( CourseTest, ACardCourseIsNotRereadButLosesItsTrails )
{
	Song *pSong = AddSong( "G", "S", { { DIFFICULTY_MEDIUM, 5 } } );
	auto p = Load( "#COURSE:T;\n#SONG:S:Medium;\n", "card.crs", true );
	// The card flag sets the group, as this path has no group folder to take it from.
	EXPECT_EQ( "Custom Courses", p->m_sGroup );
	p->m_bFromMemoryCard = true; // the song manager marks card courses
	ASSERT_NE( nullptr, p->GetTrail( ST ) );
	// With the file gone, a reread could not bring the entry back, so the entry that remains shows
	// none was tried.
	std::remove( m_Dir.HostPath( "card.crs" ).c_str() );
	p->InvalidateSong( pSong );
	// The trails must still go, since their entries point at the song and its charts.
	EXPECT_TRUE( p->m_TrailCache.empty() );
	EXPECT_EQ( 1u, p->m_vEntries.size() );
	EXPECT_TRUE( p->m_bFromMemoryCard );
}

// A song being reloaded (its chart replaced by a new one): a disk course
// naming it is read again from its file and a generated one keeps its
// entries; both then give trails of the new chart.
TEST_F( CourseTest, ASongBeingReloadedDropsTheTrailsHoldingIt )
{
	Song *pSong = AddSong( "G", "S", { { DIFFICULTY_MEDIUM, 5 } } );
	auto pDisk = Load( "#COURSE:T;\n#SONG:S:Medium;\n" );
	Course generated;
	generated.AutogenEndlessFromGroup( "G", DIFFICULTY_MEDIUM );
	Steps *pOld = pSong->GetAllSteps()[0];
	// Asking for the trails first puts the old chart into both caches. Without that there would be
	// nothing stale to drop.
	for( Course *p: { pDisk.get(), &generated } )
	{
		const Trail *pTrail = p->GetTrail( ST );
		ASSERT_TRUE( pTrail != nullptr && pTrail->m_vEntries.size() == 1u ) << p->m_sTitle;
		EXPECT_EQ( pOld, pTrail->m_vEntries[0].m_pSteps ) << p->m_sTitle;
	}
	// Copied while the old chart still exists, so the two have different addresses and the pointer
	// checks below can tell them apart.
	Steps *pNew = new Steps( *pOld );
	pSong->DeleteSteps( pOld );
	pSong->AddSteps( pNew );
	for( Course *p: { pDisk.get(), &generated } )
	{
		SCOPED_TRACE( p->m_sTitle );
		// This has to come before the next GetTrail, because the cached trails still point at the
		// deleted chart.
		p->InvalidateSong( pSong );
		// Reading the file again must replace the disk course's entry, not add a second one.
		EXPECT_EQ( 1u, p->m_vEntries.size() );
		const Trail *pTrail = p->GetTrail( ST );
		ASSERT_TRUE( pTrail != nullptr && pTrail->m_vEntries.size() == 1u );
		EXPECT_EQ( pNew, pTrail->m_vEntries[0].m_pSteps );
	}
	EXPECT_EQ( "T", pDisk->m_sTitle );
}

TEST_F( CourseTest, AFailedSaveKeepsTheOldFile )
{
	ASSERT_TRUE( FILEMAN->Mount( "failwrite", "", "/@fail" ) );
	const char *szOld = "#COURSE:Old;\r\n";
	{
		// The inner block closes the old file before the save begins, and no write limit is in
		// force yet.
		RageFile f;
		ASSERT_TRUE( f.Open( "/@fail/c.crs", RageFile::WRITE ) );
		f.Write( szOld );
	}
	Course c;
	c.m_sTitle = "A title long enough to outrun the budget";
	c.m_sFilePath = "/@fail/c.crs";
	// The title alone is longer than 10 bytes, so the write stops partway. A budget of -1 lifts
	// the limit again.
	FailingFileDriver::SetWriteBudget( 10 );
	EXPECT_FALSE( c.Save() );
	FailingFileDriver::SetWriteBudget( -1 );
	EXPECT_TRUE( LogHas( "Could not write course file '/@fail/c.crs': No space left on device" ) );
	CStdString sNow;
	EXPECT_TRUE( GetFileContents( "/@fail/c.crs", sNow ) );
	// The old content survives because the new text goes to a ".new" file first, and that partial
	// file must be removed after the failure.
	EXPECT_EQ( szOld, sNow );
	EXPECT_FALSE( DoesFileExist( "/@fail/c.crs.new" ) );

	// The same save succeeds once there is room, so the failed one left nothing behind that blocks
	// it.
	EXPECT_TRUE( c.Save() );
	EXPECT_TRUE( GetFileContents( "/@fail/c.crs", sNow ) );
	EXPECT_EQ( c.GetCRSText(), sNow );
	FILEMAN->Unmount( "failwrite", "", "/@fail" );
}
