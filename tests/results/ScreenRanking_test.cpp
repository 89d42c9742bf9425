/*
 * Puts the attract loop's ranking screen up inside a MenuHarness and checks which pages it queues,
 * what each page shows and how long it stays. A test builds the harness from its metrics and
 * preferences first, because the songs, courses and machine profile it then works on are reached
 * through the engine's global managers. Records and play dates go into the machine profile next,
 * and ShowRanking comes after them. From there a test either hands its own page to ShowPage, or
 * lets frames run so the screen works through its queue. The last two tests watch a child process
 * instead.
 */
#include "core/global.h"
#include "../menus/MenuScreenHarness.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "gamestate/HighScore.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "results/ScreenRanking.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include <fstream>

namespace
{
// 17 songs beside the 3 demo songs (a list of 20 rows) and an oni course.
struct RankingLibrary
{
	// Each test declares the library before its harness, so it is destroyed after the harness that
	// loads songs from it.
	TestDir m_Dir;
	RankingLibrary()
	{
		const std::string sMusic = TREVALION_TEST_DATA "/menus/library/Songs/Fixtures/Long Song/fixture.ogg";
		std::ifstream in( sMusic, std::ios::binary );
		// The extra parentheses around the first iterator are needed: without them the line would
		// declare a function instead of a string.
		const std::string sOgg( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
		for( int i = 1; i <= 17; ++i )
		{
			// Two digits keep text order equal to number order, which RankingMostRecentSongs needs
			// for its tie by title.
			const std::string sName = ssprintf( "Song %02d", i );
			m_Dir.WriteFile( "Songs/Many/" + sName + "/fixture.ogg", sOgg );
			// Every song gets a Medium dance-single chart, so GetAllSteps()[0] has something to
			// return in RankingMostRecentSongs.
			m_Dir.WriteFile( "Songs/Many/" + sName + "/" + sName + ".jx", "#TITLE:" + sName + ";\n#MUSIC:fixture.ogg;\n#BPMS:0.000=60.000;\n"
				"#NOTES:\n     dance-single:\n     fixture:\n     Medium:\n     5:\n     -1.000,-1.000,-1.000,-1.000,-1.000,2.000,0.000,0.000,0.000,0.000,0.000:\n1000\n0000\n0000\n0000\n;\n" );
		}
		// RankingCoursePages relies on this course playing as PLAY_MODE_ONI. Its only stage is a
		// demo song, so it needs those songs loaded too.
		m_Dir.WriteFile( "Courses/Ranking/Oni Run.crs", "#COURSE:Oni Run;\n#LIVES:4;\n#SONG:Trevalion Demos/Neon Stride:Medium;\n" );
	}
	// The value is a comma-separated folder list. Tests that look up "Six Stops" ask for the
	// fixtures; tests that count 20 rows must not, since the fixtures folder brings songs of its
	// own.
	std::string Pref( bool bWithFixtures = false ) const
	{
		return "AdditionalFolders=" + m_Dir.HostPath() + ( bWithFixtures ? "," TREVALION_TEST_DATA "/menus/library" : "" );
	}
};

// Extras go after the defaults, and the tests count on the later entry winning: RankingPageOrder
// passes ShowCategories=1 over the 0 set here. The defaults turn off categories and the song list,
// so a test switches on just what it checks.
std::vector<std::string> Ranking( const std::vector<std::string> &asExtra )
{
	std::vector<std::string> v = { "ScreenRanking::NextScreen=ScreenNext", "ScreenNext::Class=ScreenRecording",
		"ScreenRanking::StepsTypesToHide=dance-double,dance-couple,dance-solo,dance-routine,dance-threepanel,lights-cabinet",
		"ScreenRanking::ShowCategories=0", "ScreenRanking::ShowStepsScores=0" };
	v.insert( v.end(), asExtra.begin(), asExtra.end() );
	return v;
}

// The result can be null, so callers check it. One frame is enough for the queue and rows to be
// read, but the first page is not up yet: tests that need GetShownPage run 32 frames or more
// first.
ScreenRanking *ShowRanking( MenuHarness &h )
{
	SCREENMAN->SetNewScreen( "ScreenRanking" );
	h.Frames( 1 );
	return h.TopAs<ScreenRanking>();
}

// Returns the first course with exactly this title, or null, which the callers assert against.
Course *CourseNamed( const char *szTitle )
{
	std::vector<Course *> v;
	SONGMAN->GetAllCourses( v, false );
	for( Course *p: v )
		if( p->m_sTitle == szTitle )
			return p;
	return nullptr;
}

// The fixed default date matters: two calls with the same name and score give equal records, which
// is how RankingCategoryLines marks a record as made in this game.
HighScore Record( const char *szName, int iScore, const char *szDate = "2026-01-01 10:00:00" )
{
	HighScore hs;
	hs.m_sName = szName;
	hs.m_iScore = iScore;
	hs.m_DateTime.FromString( szDate );
	return hs;
}
}

// Categories of each shown steps type, then the courses per steps type.
TEST( AttractLoop, RankingPageOrder )
{
	RankingLibrary lib;
	// dance-double is missing from this hide list, so two steps types are shown and the order
	// between them can be seen.
	MenuHarness h( Ranking( { "ScreenRanking::ShowCategories=1",
		"ScreenRanking::StepsTypesToHide=dance-couple,dance-solo,dance-routine,dance-threepanel,lights-cabinet" } ), { lib.Pref( true ) } );
	Course *pSix = CourseNamed( "Six Stops" ), *pOni = CourseNamed( "Oni Run" );
	ASSERT_TRUE( pSix && pOni );
	// Besides the two courses the list holds an empty entry, a path in upper case and a path to no
	// course. Case must not matter, and the empty and unknown entries must give no page.
	PREFSMAN->m_sCoursesToShowRanking.Set( pSix->m_sFilePath + ",," + pOni->m_sFilePath.ToUpper() + ",/Courses/None.crs" );
	ScreenRanking *p = ShowRanking( h );
	ASSERT_NE( p, nullptr );
	const std::deque<RankingPage> &q = p->GetPagesToShow();
	// Two steps types with four categories each make 8 pages, and two courses for each of the two
	// types make 4 more.
	ASSERT_EQ( q.size(), 12u );
	// Page 5, for example, is category 5 % 4 = 1 of the second type: color 5 / 4 = 1,
	// dance-double.
	for( int i = 0; i < 8; ++i )
	{
		EXPECT_EQ( q[i].type, PAGE_TYPE_CATEGORY );
		EXPECT_EQ( q[i].category, i % 4 );
		EXPECT_EQ( q[i].colorIndex, i / 4 );
		EXPECT_EQ( q[i].st, i < 4 ? STEPS_TYPE_DANCE_SINGLE : STEPS_TYPE_DANCE_DOUBLE );
	}
	const Course *aCourses[] = { pSix, pOni, pSix, pOni };
	for( int i = 8; i < 12; ++i )
	{
		EXPECT_EQ( q[i].type, PAGE_TYPE_TRAIL );
		EXPECT_EQ( q[i].pCourse, aCourses[i - 8] );
		EXPECT_NE( q[i].pTrail, nullptr );
	}
}

// A category list of three: two empty lines after it; this game's own
// record glows.
TEST( AttractLoop, RankingCategoryLines )
{
	MenuHarness h( Ranking( { "ScreenRanking::NoScoreName=NOBODY" } ) );
	Profile *pMachine = PROFILEMAN->GetMachineProfile();
	HighScoreList &hsl = pMachine->GetCategoryHighScoreList( STEPS_TYPE_DANCE_SINGLE, RANKING_B );
	hsl.vHighScores = { Record( "AAA", 300 ), Record( "BBB", 200 ), Record( "CCC", 100 ) };
	GAMESTATE->m_vFilledHighScores.push_back( Record( "BBB", 200 ) );
	ScreenRanking *p = ShowRanking( h );
	ASSERT_NE( p, nullptr );
	// The type stays as constructed, which is a category page; course pages have to set it.
	RankingPage page;
	page.st = STEPS_TYPE_DANCE_SINGLE;
	page.category = RANKING_B;
	// ShowPage returns how long the page is to stay, in seconds.
	EXPECT_FLOAT_EQ( p->ShowPage( page ), THEME->GetMetricF( "ScreenRanking", "SecondsPerPage" ) );
	EXPECT_EQ( p->GetCategoryText().GetText(), "Type B" );
	const char *aszNames[] = { "AAA", "BBB", "CCC", "NOBODY", "NOBODY" };
	const char *aszScores[] = { "000000300", "000000200", "000000100", "000000000", "000000000" };
	for( int i = 0; i < 5; ++i )
	{
		EXPECT_EQ( p->GetNameText( i ).GetText(), aszNames[i] );
		EXPECT_EQ( p->GetScore( i ).GetText(), aszScores[i] );
		EXPECT_TRUE( p->GetScore( i ).GetVisible() );
		EXPECT_FALSE( p->GetPoints( i ).GetVisible() );
		EXPECT_EQ( p->GetNameText( i ).GetEffect(), i == 1 ? glow_blink : no_effect ) << i;
	}
	EXPECT_FLOAT_EQ( p->GetNameText( 1 ).GetEffectPeriod(), 0.1f );
	EXPECT_EQ( p->GetScore( 1 ).GetEffect(), glow_blink );
	// A record that only shares the name does not.
	GAMESTATE->m_vFilledHighScores = { Record( "BBB", 200, "2025-01-01 10:00:00" ) };
	p->ShowPage( page );
	EXPECT_EQ( p->GetNameText( 1 ).GetEffect(), no_effect );
}

// An oni course shows points and times; a nonstop course nine-digit scores.
TEST( AttractLoop, RankingCoursePages )
{
	RankingLibrary lib;
	MenuHarness h( Ranking( {} ), { lib.Pref( true ) } );
	Course *pSix = CourseNamed( "Six Stops" ), *pOni = CourseNamed( "Oni Run" );
	ASSERT_TRUE( pSix && pOni );
	ASSERT_EQ( pOni->GetPlayMode(), PLAY_MODE_ONI );
	// Both courses get the same record, so what differs between the two pages comes from the
	// course's play mode.
	for( Course *pCourse: { pOni, pSix } )
	{
		Trail *pTrail = pCourse->GetTrail( STEPS_TYPE_DANCE_SINGLE );
		ASSERT_NE( pTrail, nullptr );
		HighScore hs = Record( "ONI", 42 );
		// 83.5 s is 1 minute and 23.5 s, shown as "01:23.50".
		hs.m_fSurviveSeconds = 83.5f;
		PROFILEMAN->GetMachineProfile()->GetCourseHighScoreList( pCourse, pTrail ).vHighScores = { hs };
	}
	ScreenRanking *p = ShowRanking( h );
	ASSERT_NE( p, nullptr );
	RankingPage page;
	page.type = PAGE_TYPE_TRAIL;
	page.st = STEPS_TYPE_DANCE_SINGLE;
	page.pCourse = pOni;
	page.pTrail = pOni->GetTrail( STEPS_TYPE_DANCE_SINGLE );
	p->ShowPage( page );
	EXPECT_EQ( p->GetCourseTitleText().GetText(), "Oni Run" );
	EXPECT_EQ( p->GetPoints( 0 ).GetText(), "0042" );
	EXPECT_EQ( p->GetTime( 0 ).GetText(), "01:23.50" );
	EXPECT_FALSE( p->GetScore( 0 ).GetVisible() );
	EXPECT_TRUE( p->GetTime( 0 ).GetVisible() );

	page.pCourse = pSix;
	page.pTrail = pSix->GetTrail( STEPS_TYPE_DANCE_SINGLE );
	// The oni page was shown just before, so this call has to hide its points and time again and
	// bring the score back.
	p->ShowPage( page );
	EXPECT_EQ( p->GetScore( 0 ).GetText(), "000000042" );
	EXPECT_TRUE( p->GetScore( 0 ).GetVisible() );
	EXPECT_FALSE( p->GetPoints( 0 ).GetVisible() );
	EXPECT_FALSE( p->GetTime( 0 ).GetVisible() );
}

// A category page and a course page, shown and hidden, find every metric
// they read in the shipped theme.
TEST( AttractLoop, RankingPagesFindTheirMetricsInTheDefaultTheme )
{
	// The log is flushed as it is written, so a warning is there to be found when the test
	// searches the log at the end.
	MenuHarness h( Ranking( {} ), { "ForceLogFlush=1" } );
	Course *pCourse = CourseNamed( "Demo Tour" );
	ASSERT_NE( pCourse, nullptr );
	ScreenRanking *p = ShowRanking( h );
	ASSERT_NE( p, nullptr );
	// Taken once the screen is up, so that only what the pages themselves read is judged, not the
	// loading before them.
	const size_t iLogStart = h.LogSize();
	PREFSMAN->m_bWarnOnMissingMetric.Set( true );
	RankingPage category;
	category.st = STEPS_TYPE_DANCE_SINGLE;
	category.category = RANKING_A;
	RankingPage course;
	course.type = PAGE_TYPE_TRAIL;
	course.st = STEPS_TYPE_DANCE_SINGLE;
	course.pCourse = pCourse;
	course.pTrail = pCourse->GetTrail( STEPS_TYPE_DANCE_SINGLE );
	for( const RankingPage &page: { category, course } )
	{
		p->ShowPage( page );
		h.Frames( 1 );
		// Hiding is part of the check because it reads metrics too.
		p->HidePage();
		h.Frames( 1 );
	}
	PREFSMAN->m_bWarnOnMissingMetric.Set( false );
	EXPECT_EQ( h.FirstMissingSince( iLogStart ), "" );
}

// The song list of 20 rows, 5 shown, 0.25 s a row: the page lasts 6.25 s
// and is hidden PageFadeSeconds before its end; then the screen moves on.
TEST( AttractLoop, RankingListPageTiming )
{
	RankingLibrary lib;
	// The off command is a bare "hidden,1", so the moment of hiding shows up in GetVisible.
	MenuHarness h( Ranking( { "ScreenRanking::ShowStepsScores=1", "ScreenRanking::SongScoreRowsToShow=5",
		"ScreenRanking::SongScoreSecondsPerRow=0.25", "ScreenRanking::PageFadeSeconds=0.5", "ScreenRanking::ListScoreRowItemsOffCommand=hidden,1" } ),
		{ lib.Pref() } );
	ScreenRanking *p = ShowRanking( h );
	ASSERT_NE( p, nullptr );
	ASSERT_EQ( p->GetRows().size(), 20u );
	ASSERT_EQ( p->GetPagesToShow().size(), 1u );
	EXPECT_EQ( p->GetPagesToShow()[0].type, PAGE_TYPE_ALL_STEPS );
	h.Frames( 32 );
	ASSERT_NE( p->GetShownPage(), nullptr );
	// The 20 rows and the 5 shown make 25 steps of 0.25 s, which is 6.25 s.
	EXPECT_FLOAT_EQ( p->GetShownPageSeconds(), 6.25f );
	// The first shown page's 5.75 s until it is hidden.
	h.Frames( 5.75f * 60 - 6 );
	EXPECT_TRUE( p->GetList().GetVisible() );
	// At 60 frames a second the page hides after 345 frames. The test looks 6 frames before that
	// and 6 after, which leaves room for the exact frame the page came up on.
	h.Frames( 12 );
	EXPECT_FALSE( p->GetList().GetVisible() );
	EXPECT_FALSE( p->IsTransitioning() );
	// Half a second, the PageFadeSeconds between hiding the page and its end; with no page left in
	// the queue the screen then leaves.
	h.Frames( 30 );
	EXPECT_TRUE( p->IsTransitioning() );

	// A song's cell: the top record's name and percentage; a missing chart hides it.
	const ScreenRanking::ScoreRowItem &row = *p->GetRows()[0];
	EXPECT_TRUE( row.m_textScore[DIFFICULTY_MEDIUM].GetVisible() || row.m_pSong->GetStepsByDifficulty( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_MEDIUM, false ) == nullptr );
}

// Manual scrolling: the list starts at the middle of its visible rows and
// stays between its ends.
TEST( AttractLoop, RankingManualScrolling )
{
	RankingLibrary lib;
	MenuHarness h( Ranking( { "ScreenRanking::ShowStepsScores=1", "ScreenRanking::SongScoreRowsToShow=5", "ScreenRanking::ManualScroling=1" } ),
		{ lib.Pref() } );
	ScreenRanking *p = ShowRanking( h );
	ASSERT_NE( p, nullptr );
	h.Frames( 40 );
	ASSERT_NE( p->GetShownPage(), nullptr );
	// With 5 rows visible the middle one is item 5 / 2 = 2, so items 0 to 4 show and UP has
	// nowhere to go.
	EXPECT_FLOAT_EQ( p->GetList().GetDestinationItem(), 2 );
	h.Press( PLAYER_1, MENU_BUTTON_UP );
	EXPECT_FLOAT_EQ( p->GetList().GetDestinationItem(), 2 );
	// 15 presses reach the end and the rest must change nothing. Item 17 in the middle shows items
	// 15 to 19, the last of the 20.
	for( int i = 0; i < 30; ++i )
		h.Press( PLAYER_1, MENU_BUTTON_DOWN );
	EXPECT_FLOAT_EQ( p->GetList().GetDestinationItem(), 17 );
	// The page stays until the screen is left.
	h.Frames( 600 );
	EXPECT_EQ( h.Top(), "ScreenRanking" );
}

// Most recent only: the songs played last on the machine, ties by title.
TEST( AttractLoop, RankingMostRecentSongs )
{
	RankingLibrary lib;
	MenuHarness h( Ranking( { "ScreenRanking::ShowStepsScores=1", "ScreenRanking::ShowOnlyMostRecentScores=1",
		"ScreenRanking::NumMostRecentScoresToShow=3" } ), { lib.Pref() } );
	Profile *pMachine = PROFILEMAN->GetMachineProfile();
	struct Play { const char *szSong, *szDate; } aPlays[] = {
		{ "Many/Song 09", "2026-03-01 10:00:00" }, { "Many/Song 12", "2026-05-01 10:00:00" },
		{ "Many/Song 03", "2026-03-01 10:00:00" }, { "Many/Song 01", "2025-01-01 10:00:00" },
	};
	for( const Play &play: aPlays )
	{
		Song *pSong = SONGMAN->FindSong( play.szSong );
		ASSERT_NE( pSong, nullptr ) << play.szSong;
		Steps *pSteps = pSong->GetAllSteps()[0];
		DateTime dt;
		dt.FromString( play.szDate );
		// Only a play date is stored and no record is added, so the order can come from nothing
		// but the dates.
		pMachine->GetStepsHighScoreList( pSong, pSteps ).IncrementPlayCount( dt );
	}
	ScreenRanking *p = ShowRanking( h );
	ASSERT_NE( p, nullptr );
	std::vector<std::string> vTitles;
	for( const auto &pRow: p->GetRows() )
		vTitles.push_back( pRow->m_pSong->GetDisplayFullTitle() );
	// Song 03 and Song 09 share a date and come out by title, although 09 was entered first. Song
	// 01 is the oldest and falls to the limit of three.
	EXPECT_EQ( vTitles, ( std::vector<std::string>{ "Song 12", "Song 03", "Song 09" } ) );
}

// All four score lists on: the theme's fault, named.
TEST( AttractLoopDeathTest, RankingAllScoreLists )
{
	// In this style the child process runs the test binary afresh instead of going on from a fork,
	// so the engine starts clean there. The harness is built inside the statement and so exists
	// only in the child.
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	EXPECT_DEATH( {
		MenuHarness h( Ranking( { "ScreenRanking::ShowStepsScores=1", "ScreenRanking::ShowNonstopCourseScores=1",
			"ScreenRanking::ShowOniCourseScores=1", "ScreenRanking::ShowSurvivalCourseScores=1" } ) );
		ShowRanking( h );
	}, "Assertion '!SHOW_STEPS_SCORES \\|\\| !SHOW_NONSTOP_COURSE_SCORES \\|\\| !SHOW_ONI_COURSE_SCORES \\|\\| !SHOW_SURVIVAL_COURSE_SCORES' failed" );
}

// menutool prints each page as it is shown: type, steps type, texts, length.
TEST( AttractLoop, RankingMenuToolReportsPages )
{
	TestDir home;
	// The tool inherits the environment, so it works in this empty home and finds no records:
	// hence the blank name and zero score expected below.
	setenv( "TREVALION_HOME", home.HostPath().c_str(), 1 );
	int iExit = -1;
	// A page of 3 s is 180 frames, so 300 frames hold the first page from frame 32 and the start
	// of the second at 215.
	const std::string sOut = RunTool( "menutool", "run --screen ScreenRanking --frames 300 --metric ScreenRanking::SecondsPerPage=3", &iExit );
	EXPECT_EQ( iExit, 0 ) << sOut;
	for( const char *sz: {
		"32: ranking page Category dance-single, 3.00 s: category \"Type A\" steps type \"Dance Single\" name1 \"--------\" score1 \"000000000\"",
		"215: ranking page Category dance-single, 3.00 s: category \"Type B\"" } )
		EXPECT_NE( sOut.find( sz ), std::string::npos ) << sz << "\n" << sOut;
}
