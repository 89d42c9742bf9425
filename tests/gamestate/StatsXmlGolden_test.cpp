/*
 * Checks that a profile's files keep their exact bytes. Fill builds a known profile, which is
 * saved and compared with the stored files; those files are then loaded and saved again, once in
 * this process and once by the command line tool. The last test compares the two writers with each
 * other, on a larger profile that has no stored file. The fixture mounts a temporary directory as
 * the root, so that profile paths such as "p/" land there and can be read back from the host side.
 */
#include "core/global.h"
#include "TestSupport.h"
#include "config/PrefsManager.h"
#include "config/XmlFile.h"
#include "core/RageUtil.h"
#include "files/RageFileManager.h"
#include "gamestate/Profile.h"
#include "themes/LuaManager.h"
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <memory>

// A small player profile with one of everything Stats.xml holds, against a
// file written out by hand: the layout is a contract with old saves and
// with the style sheets, so any change to it must show here.
namespace
{
DateTime Date( const char *sz )
{
	// EXPECT is used because the function returns a value; ASSERT would need a void one.
	DateTime dt;
	EXPECT_TRUE( dt.FromString( sz ) ) << sz;
	return dt;
}

// Name, grade, points and date vary between scores; everything else is the same in each, so a
// change to Fill's scores shows up in few places of the stored file.
HighScore Score( const char *szName, Grade g, int iScore, const char *szDate )
{
	HighScore hs;
	hs.m_sName = szName;
	hs.m_Grade = g;
	hs.m_iScore = iScore;
	hs.m_fPercentDP = 0.75f;
	hs.m_fSurviveSeconds = 90.5f;
	hs.m_sModifiers = "1.5x, Reverse";
	hs.m_DateTime = Date( szDate );
	hs.m_sPlayerGuid = "0123456789abcdef";
	hs.m_sMachineGuid = "fedcba9876543210";
	hs.m_iTapNoteScores[TNS_PERFECT] = 100;
	hs.m_iTapNoteScores[TNS_MISS] = 2;
	hs.m_iHoldNoteScores[HNS_OK] = 7;
	return hs;
}

void Fill( Profile &pro )
{
	pro.m_sDisplayName = "Ann";
	pro.m_sLastUsedHighScoreName = "ANN";
	pro.m_iWeightPounds = 150;
	pro.m_sGuid = "0123456789abcdef";
	pro.m_iTotalPlays = 3;
	pro.m_iTotalPlaySeconds = 400;
	pro.m_iTotalGameplaySeconds = 300;
	pro.m_fTotalCaloriesBurned = 12.5f;
	pro.m_sLastPlayedMachineGuid = "fedcba9876543210";
	pro.m_LastPlayedDate = Date( "2024-03-05" );
	pro.m_iNumToasties = 1;
	pro.m_sDefaultModifiers["dance"] = "1.5x, Overhead";
	pro.m_UnlockedSongs.insert( 4 );
	pro.m_iNumSongsPlayedByPlayMode[PLAY_MODE_REGULAR] = 2;
	pro.m_iNumSongsPlayedByDifficulty[DIFFICULTY_HARD] = 2;
	pro.m_iNumSongsPlayedByMeter[9] = 2;
	pro.m_iNumTotalSongsPlayed = 2;
	pro.m_iNumStagesPassedByGrade[GRADE_TIER03] = 1;

	// A song that is not installed: its scores stay.
	SongKey song;
	song.m_sDir = "Songs/Gone/Missing/";
	StepsKey steps;
	steps.m_StepsType = STEPS_TYPE_DANCE_SINGLE;
	steps.m_Difficulty = DIFFICULTY_HARD;
	// The list is kept by reference because its first score is copied further down into the
	// screenshot and the recent scores.
	HighScoreList &list = pro.m_SongHighScores[song].m_StepsHighScores[steps];
	list.vHighScores.push_back( Score( "ANN", GRADE_TIER03, 5000, "2024-03-04 20:15:00" ) );
	list.vHighScores.push_back( Score( "#P1#", GRADE_TIER05, 4000, "2024-03-05 18:00:00" ) );
	list.iNumTimesPlayed = 2;
	list.dtLastPlayed = Date( "2024-03-05" );

	CourseKey course;
	course.m_sPath = "Courses/Default/Marathon.crs";
	TrailKey trail;
	trail.m_StepsType = STEPS_TYPE_DANCE_SINGLE;
	trail.m_CourseDifficulty = COURSE_DIFFICULTY_REGULAR;
	HighScoreList &courseList = pro.m_CourseHighScores[course].m_TrailHighScores[trail];
	// A failed score is kept in the list like any other.
	courseList.vHighScores.push_back( Score( "ANN", GRADE_FAILED, 1200, "2024-03-05 19:00:00" ) );
	courseList.iNumTimesPlayed = 1;
	courseList.dtLastPlayed = Date( "2024-03-05" );

	HighScoreList &cat = pro.m_CategoryHighScores[STEPS_TYPE_DANCE_SINGLE][RANKING_B];
	cat.vHighScores.push_back( Score( "ANN", GRADE_TIER03, 5000, "2024-03-04 20:15:00" ) );
	cat.iNumTimesPlayed = 1;
	cat.dtLastPlayed = Date( "2024-03-04" );

	Screenshot ss;
	ss.sFileName = "screen00001.jpg";
	ss.sMD5 = "d41d8cd98f00b204e9800998ecf8427e";
	ss.highScore = list.vHighScores[0];
	pro.AddScreenshot( ss );

	// Two days, so that the stored file has more than one entry whose order matters.
	pro.m_mapDayToCaloriesBurned[Date( "2024-03-04" )] = 8.25f;
	pro.m_mapDayToCaloriesBurned[Date( "2024-03-05" )] = 4.25f;

	pro.m_RecentSongScores.push_back( { song, steps, list.vHighScores[0] } );
	pro.m_RecentCourseScores.push_back( { course, trail, courseList.vHighScores[0] } );
}

struct StatsXmlGolden: public ::testing::Test
{
	// Members are built in this order and destroyed in reverse, so the file manager outlives the
	// preferences, Lua and the directory. The mount needs both the file manager and the directory,
	// hence its place in the constructor body.
	LogCapture m_Log;
	ScopedFileManager m_FileMan;
	PrefsManager m_Prefs;
	std::unique_ptr<LuaManager> m_pLua{ new LuaManager };
	TestDir m_Dir;
	StatsXmlGolden()
	{
		PREFSMAN = &m_Prefs;
		m_Prefs.m_bAllowExtraPlayerOptions.Set( true );
		FILEMAN->Mount( "dir", m_Dir.HostPath(), "/" );
	}
	// Cleared here because the body runs before m_Prefs is destroyed, so the global does not point
	// at a dead object.
	~StatsXmlGolden() { PREFSMAN = nullptr; }
	static std::string Golden( const char *szFile )
	{
		// Binary mode keeps line endings as stored, as the comparison is byte for byte.
		std::ifstream f( std::string( TREVALION_TEST_DATA ) + "/profile/" + szFile, std::ios::binary );
		EXPECT_TRUE( f.good() ) << szFile;
		return std::string( std::istreambuf_iterator<char>( f ), std::istreambuf_iterator<char>() );
	}
};
}

TEST_F( StatsXmlGolden, SavesAndResavesTheHandWrittenBytes )
{
	Profile pro;
	Fill( pro );
	// Fill leaves these out; they are set here and compared again after the load below.
	pro.m_sAdditionalSpeedMods = { "1.5x", "C300" };
	ASSERT_TRUE( pro.SaveStatsXmlToDir( "p/", false ) );
	ASSERT_TRUE( pro.SaveEditableDataToDir( "p/" ) );
	for( const char *szFile: { "Stats.xml", "Editable.ini", "Extra.ini" } )
		EXPECT_EQ( m_Dir.ReadFile( std::string( "p/" ) + szFile ), Golden( szFile ) ) << szFile;

	// The hand-written files load and save to themselves.
	for( const char *szFile: { "Stats.xml", "Editable.ini", "Extra.ini" } )
		m_Dir.WriteFile( std::string( "g/" ) + szFile, Golden( szFile ) );
	Profile back;
	ASSERT_EQ( back.LoadAllFromDir( "g/", false ), Profile::success );
	EXPECT_EQ( back.m_sAdditionalSpeedMods, pro.m_sAdditionalSpeedMods );
	// This overwrites the files just loaded. The result has to be asserted, since a save that
	// wrote nothing would leave the stored bytes in place and the comparison would still pass.
	ASSERT_TRUE( back.SaveStatsXmlToDir( "g/", false ) );
	ASSERT_TRUE( back.SaveEditableDataToDir( "g/" ) );
	for( const char *szFile: { "Stats.xml", "Editable.ini", "Extra.ini" } )
		EXPECT_EQ( m_Dir.ReadFile( std::string( "g/" ) + szFile ), Golden( szFile ) ) << szFile;
	// Catches a section that was logged as unreadable even though the load returned success.
	EXPECT_EQ( m_Log.Count( "Failed to read section" ), 0 );
}

TEST_F( StatsXmlGolden, GametoolLoadsAndRoundTripsIt )
{
	for( const char *szFile: { "Stats.xml", "Editable.ini", "Extra.ini" } )
		m_Dir.WriteFile( std::string( "g/" ) + szFile, Golden( szFile ) );
	// Starts at a value that neither run expects, so an exit code that was not filled in cannot
	// pass for 0.
	int iExit = -1;
	const std::string sOut = RunTool( "gametool", "profile --root " + m_Dir.HostPath() + " roundtrip g", &iExit );
	EXPECT_EQ( iExit, 0 ) << sOut;
	// The counts match Fill: one song with one chart holding two scores, and one course with one
	// trail.
	for( const char *szLine: { "result success", "name \"Ann\"", "songs 1 charts 1 scores 2 courses 1 trails 1", "roundtrip same" } )
		EXPECT_NE( sOut.find( szLine ), std::string::npos ) << szLine << "\n" << sOut;
	RunTool( "gametool", "profile --root " + m_Dir.HostPath() + " verify g", &iExit );
	EXPECT_EQ( iExit, 1 ); // no signatures
}

// A save streams its text without the tree; the tree of the same profile
// must still write the very same bytes (names out of order everywhere, edits
// with characters to escape, every section, the machine's coin books).
TEST_F( StatsXmlGolden, StreamedSaveIsTheTreesText )
{
	Profile pro;
	Fill( pro );
	pro.SetTreatAsMachine( true );
	// The hook is shared by all profiles, so it is taken out again below, but only after both the
	// file and the tree are made; otherwise their coin counts would differ. Service coins are
	// offset by 100 to tell the two books apart.
	Profile::SetCoinCountsFn( []( bool bService, Profile::CoinCounts &c ) {
		for( int i = 0; i < 52; ++i )
			c.m_iLastWeeks[i] = i + (bService ? 100 : 0);
		c.m_iHour[23] = 5;
		return true;
	} );
	pro.m_sDefaultModifiers["pump"] = "2x";
	// As text, Unlock12 sorts before the Unlock4 from Fill, while as a number it comes after, so
	// both writers must agree on the order.
	pro.m_UnlockedSongs.insert( 12 );
	StyleKey style;
	style.m_sGame = "dance";
	style.m_sStyle = "single";
	pro.m_iNumSongsPlayedByStyle[style] = 4;
	for( int i = 0; i < 40; ++i )
	{
		SongKey song;
		// Gives three groups whose names need escaping, and text order again differs from loop
		// order: S12 sorts before S3 within the same group.
		song.m_sDir = ssprintf( "Songs/G&%d/<S%d>/", i % 3, i );
		StepsKey steps;
		steps.m_StepsType = (StepsType) (i % 2);
		steps.m_Difficulty = (Difficulty) (i % NUM_DIFFICULTIES);
		steps.m_sDescription = steps.m_Difficulty == DIFFICULTY_EDIT ? "\"Mine\" & <yours>" : "";
		// Above 2147483647, so the hash comes out right only if it is written as unsigned.
		steps.m_uHash = 4000000000u + i;
		HighScoreList &list = pro.m_SongHighScores[song].m_StepsHighScores[steps];
		// Each list has one empty name and two with an ampersand, and its points fall from 9000 to
		// 8998.
		for( int j = 0; j < 3; ++j )
			list.vHighScores.push_back( Score( j ? "B&B" : "", (Grade) j, 9000 - j, "2024-03-04 20:15:00" ) );
		list.iNumTimesPlayed = 3;
		CourseKey course;
		course.m_sFullTitle = ssprintf( "Course \"%d\"", i );
		TrailKey trail;
		trail.m_StepsType = STEPS_TYPE_DANCE_DOUBLE;
		trail.m_CourseDifficulty = (CourseDifficulty) (i % NUM_COURSE_DIFFICULTIES);
		pro.m_CourseHighScores[course].m_TrailHighScores[trail] = list;
		// Later rounds reuse these slots and replace the list, so each slot ends up with the last
		// one put there.
		pro.m_CategoryHighScores[i % 2][i % NUM_RANKING_CATEGORIES] = list;
		pro.m_RecentSongScores.push_back( { song, steps, list.vHighScores[1] } );
	}

	ASSERT_TRUE( pro.SaveStatsXmlToDir( "m/", false ) );
	std::unique_ptr<XmlNode> pTree( pro.SaveStatsXmlCreateNode() );
	Profile::SetCoinCountsFn( nullptr );
	XmlWriteOptions opts;
	// These options have to match what the streamed save writes, or the texts would differ in
	// layout or in the style sheet line.
	opts.m_bWriteTabs = false;
	opts.m_sStylesheet = "Stats.xsl";
	const std::string sSaved = m_Dir.ReadFile( "m/Stats.xml" );
	EXPECT_EQ( sSaved, pTree->GetXML( opts ) );
	// Equal texts could both lack a section, so these look for the coin book, the escaped
	// description and the unlock by name.
	for( const char *sz: { "<CoinDataService>", "Description=\"&quot;Mine&quot; &amp; &lt;yours&gt;\"", "<Unlock12/>" } )
		EXPECT_NE( sSaved.find( sz ), std::string::npos ) << sz;
}
