/*
 * Checks how courses are ordered and coloured by total meter, average meter, entry count and last
 * play, and how a course key is made, stored and matched. The fixture supplies songs of known
 * meter and a colour lookup that carries the level in red, so a test can build courses from meters
 * and read a level back as a number. The colour depends on the sort order preference, so tests set
 * that before asking for a level.
 */
#include "core/global.h"
#include "songs/Course.h"
#include "songs/CourseKey.h"
#include "songs/CourseUtil.h"
#include "config/XmlFile.h"
#include "core/DateTime.h"
#include "core/RageUtil.h"
#include "CourseTest.h"
#include <climits>

class CourseSortTest: public CourseTest
{
protected:
	void SetUp() override
	{
		CourseTest::SetUp();
		// Each colour's level in its red channel.
		SongServices::SetMetricColorFn( []( const CStdString &sGroup, const CStdString &sName, RageColor &out ) {
			int iLevel;
			if( sGroup != "Course" || sscanf( sName.c_str(), "SortLevel%dColor", &iLevel ) != 1 )
				return false;
			out = RageColor( (float) iLevel, 0, 0, 1 );
			return true;
		} );
		// Songs M5, M7 and M9 each have one Medium chart, with the meter in the name, so an
		// entry's meter is known from its title.
		for( int iMeter: { 5, 7, 9 } )
			AddSong( "G", ssprintf( "M%d", iMeter ), { { DIFFICULTY_MEDIUM, iMeter } } );
	}
	// A course of fixed entries of those meters.
	std::unique_ptr<Course> Make( const CStdString &sTitle, std::initializer_list<int> aiMeters, const std::string &sExtra = "" )
	{
		// The extra text goes before the fixed entries: "Small" with 5 and 7 becomes its title,
		// then M5, then M7.
		std::string s = "#COURSE:" + sTitle + ";\n" + sExtra;
		for( int i: aiMeters )
			s += ssprintf( "#SONG:M%d:Medium;\n", i );
		return Load( s, "Courses/G/" + sTitle + ".crs" );
	}
	void SetOrder( int iOrder ) { PREFSMAN->m_CourseSortOrder.Set( (PrefsManager::CourseSortOrders) iOrder ); }
	static int Level( const Course &c ) { return (int) c.GetSortColor().r; }
};

TEST_F( CourseSortTest, TotalMeterPutsRandomCoursesLast )
{
	SetOrder( PrefsManager::COURSE_SORT_METER_SUM );
	// The starred entry has no fixed song, so the course gets INT_MAX as its key and lands after
	// any real sum, such as 4 * 9 + 5 = 41.
	auto pRandom = Make( "Rnd", { 5 }, "#SONG:*:Medium;\n" );
	auto pBig = Make( "Big", { 9, 9, 9, 9, 5 } ), pSmall = Make( "Small", { 5, 7 } );
	std::vector<Course *> v = { pRandom.get(), pBig.get(), pSmall.get() };
	CourseUtil::SortCoursePointerArrayByTotalMeter( v );
	EXPECT_EQ( std::vector<Course *>( { pSmall.get(), pBig.get(), pRandom.get() } ), v );
	EXPECT_EQ( INT_MAX, pRandom->m_iTotalMeterSortKey );
	EXPECT_EQ( 1, Level( *pRandom ) );
	EXPECT_EQ( 2, Level( *pBig ) );  // 41
	EXPECT_EQ( 5, Level( *pSmall ) ); // 12
	EXPECT_TRUE( LogHas( "Big: Total feet: 41" ) );
}

TEST_F( CourseSortTest, AverageMeterKeepsNamesAndPutsBestEntriesLast )
{
	SetOrder( PrefsManager::COURSE_SORT_METER );
	// A averages (5 + 9) / 2 = 7, the same as b, and must come first although b precedes it in the
	// input. "0 best" goes last despite its low name and its M5 entry.
	auto pB = Make( "b", { 7 } ), pA = Make( "A", { 5, 9 } ), pBest = Make( "0 best", { 5 }, "#SONG:BEST1:Medium;\n" );
	auto pLow = Make( "z", { 5 } );
	std::vector<Course *> v = { pBest.get(), pB.get(), pLow.get(), pA.get() };
	CourseUtil::SortCoursePointerArrayByAverageMeter( v );
	EXPECT_EQ( std::vector<Course *>( { pLow.get(), pA.get(), pB.get(), pBest.get() } ), v );
	EXPECT_EQ( 4, Level( *pA ) );
	EXPECT_EQ( 1, Level( *pBest ) );
}

TEST_F( CourseSortTest, EntryCountColoursAndAnUnknownOrder )
{
	SetOrder( PrefsManager::COURSE_SORT_SONGS );
	auto p7 = Make( "Seven", { 5, 5, 5, 5, 5, 5, 5 } ), p4 = Make( "Four", { 5, 5, 5, 5 } ), p3 = Make( "Three", { 5, 5, 5 } );
	EXPECT_EQ( 2, Level( *p7 ) );
	EXPECT_EQ( 4, Level( *p4 ) );
	EXPECT_EQ( 5, Level( *p3 ) );
	std::vector<Course *> v = { p7.get(), p3.get(), p4.get() };
	CourseUtil::SortCoursePointerArrayByEntryCount( v );
	EXPECT_EQ( std::vector<Course *>( { p3.get(), p4.get(), p7.get() } ), v );

	// A value outside the known orders gives white and a warning.
	SetOrder( 9 );
	EXPECT_EQ( RageColor( 1, 1, 1, 1 ), p7->GetSortColor() );
	EXPECT_TRUE( LogHas( "Invalid CourseSortOrder preference value!" ) );
}

static DateTime g_LastPlayed;

TEST_F( CourseSortTest, NeverPlayedSortsLastByLastPlayed )
{
	auto pNever = Make( "Never", { 5 } ), pLate = Make( "Late", { 5 } ), pEarly = Make( "Early", { 5 } );
	SongServices::SetCourseHasMachineScoresFn( []( const Course *p ) { return p->m_sTitle != "Never"; } );
	// Never gets the same date as Late here, so the date alone cannot tell them apart; the scores
	// function above does.
	SongServices::SetCourseLastPlayedFn( []( const Course *p, DateTime &out ) {
		out.FromString( p->m_sTitle == "Early" ? "2020-01-02" : "2021-05-06 10:11:12" );
		return true;
	} );
	std::vector<Course *> v = { pNever.get(), pLate.get(), pEarly.get() };
	CourseUtil::SortCoursePointerArrayByLastPlayedOnMachine( v );
	EXPECT_EQ( std::vector<Course *>( { pEarly.get(), pLate.get(), pNever.get() } ), v );
}

TEST_F( CourseSortTest, CourseKeys )
{
	Course c;
	c.m_sFilePath = "/Courses/x.crs";
	CourseKey key;
	key.FromCourse( &c );
	EXPECT_EQ( "Courses/x.crs", key.m_sPath );
	EXPECT_TRUE( key.Matches( &c ) );
	std::unique_ptr<XmlNode> pNode( key.CreateNode() );
	CourseKey back;
	back.LoadFromNode( pNode.get() );
	EXPECT_EQ( key, back );
	CStdString s;
	// A key with a path does not store the title.
	EXPECT_FALSE( pNode->GetAttrValue( "FullTitle", s ) );

	Course all;
	all.AutogenEndlessFromGroup( "", DIFFICULTY_MEDIUM );
	CourseKey autogen;
	autogen.FromCourse( &all );
	EXPECT_EQ( "", autogen.m_sPath );
	EXPECT_EQ( "All Songs", autogen.m_sFullTitle );
	EXPECT_EQ( "All Songs", autogen.ToString() );
	EXPECT_TRUE( autogen.Matches( &all ) );
	EXPECT_FALSE( autogen.Matches( &c ) );
}
