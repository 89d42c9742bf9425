/*
 * Drives the course editor through simulated menu buttons, as a player would, and checks the
 * course in memory, the text of the rows, the invalid sounds and the system message. Start builds
 * a small song library with one course and leaves the editor on that course, so it comes first in
 * each test. The helpers then steer by rereading the menu after each press instead of counting
 * presses. Where a test needs an answer from another screen, it may plant the answer in shared
 * state and deliver the screen message that reports it.
 */
#include "core/global.h"
#include "EditLibraryFixture.h"
#include "FailingFileDriver.h"
#include "editor/ScreenEditCoursesMenu.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenMessage.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerOptions.h"
#include "gamestate/PlayerState.h"
#include "gamestate/SongOptions.h"
#include "menus/ScreenMiniMenu.h"
#include "songs/Course.h"
#include <gtest/gtest.h>

namespace
{
typedef EditCoursesMenu M;
typedef EditCoursesSongMenu S;

// Five entries over three songs, counted from 0 in the tests. Only entry 1 (Beta, Hard) carries a
// modifier, and the 4 lives are what the course options test expects to find preselected.
const char *const FIVE = "#COURSE:Five;\r\n#LIVES:4;\r\n#SONG:Edits/Alpha:Easy;\r\n#SONG:Edits/Beta:Hard:2x;\r\n"
	"#SONG:Edits/Gamma:Medium;\r\n#SONG:Edits/Alpha:Hard;\r\n#SONG:Edits/Beta:Easy;\r\n";

struct CourseEditorTest: public ::testing::Test
{
	EditLibrary lib;
	// Mode 2 is the default because the course options are refused in mode 1. Each song gets an
	// Easy, a Medium and a Hard chart, so that every difficulty FIVE names exists.
	void Start( const std::string &sCourse = FIVE, int iEditMode = 2 )
	{
		const std::string sChart = "1000 0000 0000 0000";
		for( const char *sz: { "Alpha", "Beta", "Gamma" } )
			lib.AddSong( sz, EditorHarness::SmallSong( { "Easy::" + sChart, "Medium::0100 0000 0000 0000", "Hard::0010 0000 0000 0000" },
				std::string( "#TITLE:" ) + sz + ";\n" ) );
		lib.AddCourse( "Five.crs", sCourse );
		lib.Start( iEditMode, { "ScreenEditCoursesMenu::NextScreen=SPrev" } );
		lib.H().Show( "ScreenEditCoursesMenu", 60 );
		ASSERT_NE( Screen(), nullptr );
		// The test's course, past the bundled ones.
		for( int i = 0; i < 40 && Menu().GetValue( M::ROW_COURSE ).GetText() != "Five"; ++i )
			Press( MENU_BUTTON_RIGHT );
		// The search gives up after 40 presses, so this tells a course that was found from one
		// that was not.
		ASSERT_EQ( Menu().GetValue( M::ROW_COURSE ).GetText(), "Five" );
	}
	// Null while another screen, such as a mini menu, is on top. Menu() and TheCourse() go through
	// it and may be called only while the editor is the top screen.
	ScreenEditCoursesMenu *Screen() { return lib.H().TopAs<ScreenEditCoursesMenu>(); }
	EditCoursesMenu &Menu() { return Screen()->GetMenu(); }
	Course &TheCourse() { return *Menu().GetSelectedCourse(); }
	void Press( MenuButton mb, InputEventType type = IET_FIRST_PRESS )
	{
		lib.H().Press( PLAYER_1, mb, type );
		// Gives the screen time to act on the press before the caller reads a row or the course.
		lib.H().Frames( 2 );
	}
	// Relies on the Row values following the order on screen. The row must be one the cursor can
	// stop at, since the loops end only there.
	void ToRow( M::Row row )
	{
		while( Menu().GetSelectedRow() < row )
			Press( MENU_BUTTON_DOWN );
		while( Menu().GetSelectedRow() > row )
			Press( MENU_BUTTON_UP );
	}
	// iSelection counts from 0, so entry 2 is shown as "3 of 6" in a course of six. The values in
	// between are selected on the way.
	void Set( M::Row row, int iSelection )
	{
		ToRow( row );
		while( Menu().GetSelection( row ) > iSelection )
			Press( MENU_BUTTON_LEFT );
		while( Menu().GetSelection( row ) < iSelection )
			Press( MENU_BUTTON_RIGHT );
	}
	// Needs the song menu open. Rows that do not apply to the entry type are skipped by the
	// cursor, so the row may be out of reach: the presses are bounded and the row is checked
	// before its value is changed.
	void SongMenuTo( S::Row row, int iSelection )
	{
		const S &s = Menu().GetSongMenu();
		for( int i = 0; i < 10 && s.GetSelectedRow() != row; ++i )
			Press( s.GetSelectedRow() < row ? MENU_BUTTON_DOWN : MENU_BUTTON_UP );
		ASSERT_EQ( s.GetSelectedRow(), row );
		while( s.GetSelection( row ) > iSelection )
			Press( MENU_BUTTON_LEFT );
		while( s.GetSelection( row ) < iSelection )
			Press( MENU_BUTTON_RIGHT );
	}
	CStdString Text( M::Row row ) { return Menu().GetValue( row ).GetText(); }
	// A running count: tests note it first and compare the difference.
	int Invalids() { return SCREENMAN->GetTimesPlayed( ScreenManager::SOUND_INVALID ); }
};

TEST_F( CourseEditorTest, DuplicateInsertsTheCopyBeforeItsEntryAndTheLastEntryStays )
{
	Start();
	Set( M::ROW_ENTRY, 2 );
	const CStdString sSummary = Text( M::ROW_ENTRY_OPTIONS );
	EXPECT_EQ( sSummary, "(START) Gamma, Medium" );
	Set( M::ROW_ACTION, M::ACTION_DUPLICATE );
	EXPECT_EQ( Text( M::ROW_ACTION ), "(START) Duplicate Current Entry/Add Entry" );
	Press( MENU_BUTTON_START );
	ASSERT_EQ( TheCourse().m_vEntries.size(), 6u );
	EXPECT_EQ( Text( M::ROW_ENTRY ), "3 of 6" );
	EXPECT_EQ( TheCourse().m_vEntries[2].m_pSong, lib.Find( "Gamma" ) );
	EXPECT_EQ( TheCourse().m_vEntries[3].m_pSong, lib.Find( "Gamma" ) );
	// Alpha moved from 3 to 4, so the copy went in next to Gamma and not at the end.
	EXPECT_EQ( TheCourse().m_vEntries[4].m_pSong, lib.Find( "Alpha" ) );

	// Deleting down to one entry; the last one is refused.
	Set( M::ROW_ACTION, M::ACTION_DELETE );
	// The cursor stays on the action row, so each press deletes once more: six entries less five
	// leave one.
	for( int i = 0; i < 5; ++i )
		Press( MENU_BUTTON_START );
	ASSERT_EQ( TheCourse().m_vEntries.size(), 1u );
	EXPECT_EQ( Text( M::ROW_ENTRY ), "1 of 1" );
	const int iInvalids = Invalids();
	Press( MENU_BUTTON_START );
	EXPECT_EQ( TheCourse().m_vEntries.size(), 1u );
	EXPECT_EQ( Invalids(), iInvalids + 1 );
	EXPECT_EQ( SCREENMAN->GetCurrentSystemMessage(), "Cannot delete the last entry from a course" );
	// Rows without an action sound invalid.
	ToRow( M::ROW_ENTRY );
	Press( MENU_BUTTON_START );
	EXPECT_EQ( Invalids(), iInvalids + 2 );
}

TEST_F( CourseEditorTest, SaveWritesTheCourseFileAndAFailedWriteSaysWhy )
{
	Start();
	Set( M::ROW_ENTRY, 1 );
	Set( M::ROW_ACTION, M::ACTION_DUPLICATE );
	Press( MENU_BUTTON_START );
	Set( M::ROW_ACTION, M::ACTION_SAVE );
	Press( MENU_BUTTON_START );
	EXPECT_EQ( SCREENMAN->GetCurrentSystemMessage(), "Course saved." );
	Course reread;
	ASSERT_TRUE( reread.LoadFromCRSFile( TheCourse().m_sFilePath ) );
	EXPECT_EQ( reread.m_vEntries.size(), 6u );
	// Comparing the whole text also covers what the entry count misses, such as modifiers and
	// lives.
	EXPECT_EQ( reread.GetCRSText(), TheCourse().GetCRSText() );

	// A disk that takes no bytes: the writer's warning is the message.
	FILEMAN->Mount( "failwrite", "", "/@fail" );
	FailingFileDriver::SetWriteBudget( 0 );
	TheCourse().m_sFilePath = "/@fail/Five.crs";
	Press( MENU_BUTTON_START );
	// Set back right after the press: the budget is set by a static function, not held by the
	// fixture, and would still apply to later writes.
	FailingFileDriver::SetWriteBudget( -1 );
	const CStdString sMessage = SCREENMAN->GetCurrentSystemMessage();
	// Only the start is compared, as the reason that follows comes from the file driver.
	EXPECT_EQ( sMessage.find( "Could not write course file '/@fail/Five.crs': " ), 0u ) << sMessage;
	EXPECT_EQ( sMessage.find( "Course saved." ), std::string::npos );
}

TEST_F( CourseEditorTest, CourseOptionsPreselectTheLivesAndKeepLivesPastTen )
{
	Start();
	EXPECT_EQ( Text( M::ROW_COURSE_OPTIONS ), "(START)  no repeat, no randomize, 4 lives" );
	ToRow( M::ROW_COURSE_OPTIONS );
	Press( MENU_BUTTON_START );
	lib.H().Frames( 30 );
	ScreenMiniMenu *pMini = lib.H().TopAs<ScreenMiniMenu>();
	ASSERT_NE( pMini, nullptr );
	ASSERT_EQ( pMini->GetShownRows().size(), 3u );
	// The third row holds the lives. Choice N stands for N lives here, which leaves choice 0 for
	// the bar.
	EXPECT_EQ( pMini->GetShownRows()[2].iDefaultChoice, 4 );
	EXPECT_EQ( pMini->GetShownRows()[2].choices[4], "4" );
	lib.H().Press( PLAYER_1, MENU_BUTTON_START );
	lib.H().Frames( 40 );
	ASSERT_NE( Screen(), nullptr );
	EXPECT_EQ( TheCourse().m_iLives, 4 );
	EXPECT_EQ( Text( M::ROW_COURSE_OPTIONS ), "(START)  no repeat, no randomize, 4 lives" );

	// "Use Bar Life" is stored as -1.
	ScreenMiniMenu::s_viLastAnswers = { 1, 1, 0 };
	Menu().HandleScreenMessage( ScreenMessageHelpers::ToScreenMessage( "SM_BackFromCourseOptionsMenu" ) );
	EXPECT_EQ( TheCourse().m_iLives, -1 );
	EXPECT_EQ( Text( M::ROW_COURSE_OPTIONS ), "(START)  repeat, randomize, use bar life" );

	// A number the usual choices lack must be offered as an extra last choice, or confirming the
	// menu untouched would change the lives.
	TheCourse().m_iLives = 12;
	Press( MENU_BUTTON_START );
	lib.H().Frames( 30 );
	pMini = lib.H().TopAs<ScreenMiniMenu>();
	ASSERT_NE( pMini, nullptr );
	EXPECT_EQ( pMini->GetShownRows()[2].choices.back(), "12" );
	lib.H().Press( PLAYER_1, MENU_BUTTON_START );
	lib.H().Frames( 40 );
	EXPECT_EQ( TheCourse().m_iLives, 12 );
}

TEST_F( CourseEditorTest, CourseOptionsBelowFullModeSoundInvalid )
{
	Start( FIVE, 1 );
	ToRow( M::ROW_COURSE_OPTIONS );
	const int iInvalids = Invalids();
	Press( MENU_BUTTON_START );
	lib.H().Frames( 10 );
	EXPECT_NE( Screen(), nullptr );
	EXPECT_EQ( Invalids(), iInvalids + 1 );
}

TEST_F( CourseEditorTest, EntryTypeChangesAtOnceAndTheSongMenuClearsModifiers )
{
	Start();
	Set( M::ROW_ENTRY, 1 );
	EXPECT_EQ( Text( M::ROW_ENTRY_PLAYER_OPTIONS ), "(START) 2x" );
	EXPECT_EQ( Text( M::ROW_ENTRY_SONG_OPTIONS ), "(START) (none)" );
	Set( M::ROW_ENTRY_TYPE, COURSE_ENTRY_RANDOM );
	EXPECT_EQ( TheCourse().m_vEntries[1].m_Type, COURSE_ENTRY_RANDOM );
	EXPECT_EQ( Text( M::ROW_ENTRY_TYPE ), "random" );
	EXPECT_EQ( Text( M::ROW_ENTRY_OPTIONS ), "(START) Hard" );
	Set( M::ROW_ENTRY_TYPE, COURSE_ENTRY_BEST );
	EXPECT_EQ( Text( M::ROW_ENTRY_OPTIONS ), "(START) rank 1" );
	// Back to a fixed entry, which still has its song and difficulty after the two other types.
	Set( M::ROW_ENTRY_TYPE, COURSE_ENTRY_FIXED );

	ToRow( M::ROW_ENTRY_OPTIONS );
	Press( MENU_BUTTON_START );
	ASSERT_TRUE( Menu().IsSongMenuOpen() );
	EXPECT_EQ( Menu().GetSongMenu().GetValue( S::ROW_SONG ).GetText(), "Beta" );
	EXPECT_EQ( Menu().GetSongMenu().GetValue( S::ROW_DIFFICULTY ).GetText(), "Hard" );
	Press( MENU_BUTTON_START );
	EXPECT_FALSE( Menu().IsSongMenuOpen() );
	EXPECT_EQ( TheCourse().m_vEntries[1].m_pSong, lib.Find( "Beta" ) );
	EXPECT_EQ( TheCourse().m_vEntries[1].m_Difficulty, DIFFICULTY_HARD );
	// Confirming the song menu drops the "2x", even though nothing in it was changed.
	EXPECT_EQ( TheCourse().m_vEntries[1].m_sModifiers, "" );
	EXPECT_EQ( Text( M::ROW_ENTRY_PLAYER_OPTIONS ), "(START) (none)" );
}

TEST_F( CourseEditorTest, SongMenuMetersSwapOnlyWhenBothAreSetAndBestSkipsRows )
{
	Start();
	struct Case
	{
		int iLow, iHigh, iStoredLow, iStoredHigh;
	};
	// Selection 0 means no limit and is stored as -1. Low 5 with high 3 is swapped to 3 and 5, but
	// 5 with no high limit must stay 5 and -1: a plain comparison would swap those too.
	for( const Case &c: { Case{ 5, 3, 3, 5 }, Case{ 5, 0, 5, -1 }, Case{ 0, 4, -1, 4 } } )
	{
		SCOPED_TRACE( ssprintf( "low %d high %d", c.iLow, c.iHigh ) );
		ToRow( M::ROW_ENTRY_OPTIONS );
		Press( MENU_BUTTON_START );
		ASSERT_TRUE( Menu().IsSongMenuOpen() );
		SongMenuTo( S::ROW_LOW_METER, c.iLow );
		SongMenuTo( S::ROW_HIGH_METER, c.iHigh );
		Press( MENU_BUTTON_START );
		const CourseEntry &e = TheCourse().m_vEntries[0];
		EXPECT_EQ( e.m_iLowMeter, c.iStoredLow );
		EXPECT_EQ( e.m_iHighMeter, c.iStoredHigh );
	}

	ToRow( M::ROW_ENTRY_OPTIONS );
	Press( MENU_BUTTON_START );
	SongMenuTo( S::ROW_TYPE, COURSE_ENTRY_BEST );
	const S &s = Menu().GetSongMenu();
	EXPECT_EQ( s.GetValue( S::ROW_GROUP ).GetDiffuse(), RageColor( 0.4f, 0.4f, 0.4f, 1 ) );
	// Up finds no row that applies and stays; Down goes straight to the rank, and a second Down
	// stays there.
	Press( MENU_BUTTON_UP );
	EXPECT_EQ( s.GetSelectedRow(), S::ROW_TYPE ) << "Group and Song do not apply";
	Press( MENU_BUTTON_DOWN );
	EXPECT_EQ( s.GetSelectedRow(), S::ROW_BEST_WORST_VALUE );
	Press( MENU_BUTTON_DOWN );
	EXPECT_EQ( s.GetSelectedRow(), S::ROW_BEST_WORST_VALUE );
	Press( MENU_BUTTON_RIGHT );
	Press( MENU_BUTTON_START );
	EXPECT_EQ( TheCourse().m_vEntries[0].m_Type, COURSE_ENTRY_BEST );
	// The rank is stored from 0 and shown from 1, so index 1 reads "rank 2".
	EXPECT_EQ( TheCourse().m_vEntries[0].m_iRankIndex, 1 );
	EXPECT_EQ( TheCourse().m_vEntries[0].m_pSong, nullptr );
	EXPECT_EQ( Text( M::ROW_ENTRY_OPTIONS ), "(START) rank 2" );
}

TEST_F( CourseEditorTest, BackFromTheOptionScreensStoresBothModifierTexts )
{
	Start();
	ToRow( M::ROW_ENTRY_PLAYER_OPTIONS );
	Press( MENU_BUTTON_START );
	lib.H().Frames( 30 );
	EXPECT_EQ( lib.H().Top(), "ScreenPlayerOptions" );
	PlayerOptions &po = GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions;
	// Sets the options directly instead of working the option screen's rows; popping it with its
	// message makes the editor collect them.
	po.FromString( "2x, Reverse" );
	GAMESTATE->m_SongOptions.FromString( "1.5xmusic" );
	SCREENMAN->PopTopScreen( ScreenMessageHelpers::ToScreenMessage( "SM_BackFromPlayerOptions" ) );
	lib.H().Frames( 5 );
	ASSERT_NE( Screen(), nullptr );
	// Built from GetString because the options rewrite their text: "1.5xmusic" comes back as
	// "1.5xMusic". Both texts share the entry's one modifier field, joined by a comma.
	const CStdString sExpected = po.GetString() + "," + GAMESTATE->m_SongOptions.GetString();
	EXPECT_EQ( TheCourse().m_vEntries[0].m_sModifiers, sExpected );
	EXPECT_NE( sExpected.find( "Reverse" ), std::string::npos );
	EXPECT_NE( Text( M::ROW_ENTRY_SONG_OPTIONS ).find( "1.5xMusic" ), std::string::npos ) << Text( M::ROW_ENTRY_SONG_OPTIONS );
}

TEST_F( CourseEditorTest, CourseWithoutEntriesGetsTheLibrarysFirstSong )
{
	// The course has a title, by which Start finds it, but no songs. The editor adds a fixed
	// entry, so there is one to select.
	Start( "#COURSE:Five;\r\n" );
	ASSERT_EQ( TheCourse().m_vEntries.size(), 1u );
	EXPECT_EQ( TheCourse().m_vEntries[0].m_Type, COURSE_ENTRY_FIXED );
	EXPECT_EQ( TheCourse().m_vEntries[0].m_pSong, SONGMAN->GetAllSongs()[0] );
	EXPECT_EQ( Text( M::ROW_ENTRY ), "1 of 1" );
}
} // namespace
