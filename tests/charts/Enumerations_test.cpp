/*
 * Pins down how enumeration values turn into names and back, how themed names and Lua constants
 * are found, and how rows and dates are classified. Most checks are tables of input and expected
 * value, with the input streamed so that a failure names its case. The themed string provider is
 * state shared by the whole process, so the test that installs one must also remove it. The date
 * checks use fixed dates, apart from one that reads the current day.
 */
#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/Grade.h"
#include "charts/NoteTypes.h"
#include "core/DateTime.h"
#include "core/PlayerNumber.h"
#include <gtest/gtest.h>
#include <algorithm>

TEST( Enumerations, NamesInvalidValueAndParsing )
{
	EXPECT_EQ( DifficultyToString( DIFFICULTY_HARD ), "Hard" );
	EXPECT_EQ( DifficultyToString( DIFFICULTY_INVALID ), "" );
	EXPECT_EQ( CourseDifficultyToString( COURSE_DIFFICULTY_DIFFICULT ), "Difficult" );
	EXPECT_EQ( PlayModeToString( PLAY_MODE_RAVE ), "Rave" );
	EXPECT_EQ( TapNoteScoreToString( TNS_AVOID_MINE ), "AvoidMine" );
	EXPECT_EQ( HoldNoteScoreToString( HNS_NG ), "NG" );
	EXPECT_EQ( SortOrderToString( SORT_ROULETTE ), "Roulette" );
	EXPECT_EQ( SortOrderToString( SORT_INVALID ), "" );
	EXPECT_EQ( StageToString( STAGE_EXTRA2 ), "Extra2" );
	EXPECT_EQ( MemoryCardStateToString( MEMORY_CARD_STATE_REMOVED ), "removed" );
	EXPECT_EQ( StyleTypeToString( STYLE_TYPE_ONE_PLAYER_TWO_SIDES ), "OnePlayerTwoSides" );

	// Parsing ignores case, and text that matches nothing gives the enumeration's invalid value
	// instead of failing.
	EXPECT_EQ( StringToCourseDifficulty( "REGULAR" ), COURSE_DIFFICULTY_REGULAR );
	EXPECT_EQ( StringToCourseDifficulty( "Medium" ), COURSE_DIFFICULTY_INVALID );
	EXPECT_EQ( StringToStyleType( "twoplayerstwosides" ), STYLE_TYPE_TWO_PLAYERS_TWO_SIDES );
	EXPECT_EQ( StringToGoalType( "time" ), GOAL_TIME );
	EXPECT_EQ( StringToSortOrder( "" ), SORT_INVALID );
	EXPECT_EQ( StringToPlayMode( "nonstop" ), PLAY_MODE_NONSTOP );
}

TEST( Enumerations, DifficultyTakesNumbersAndSynonyms )
{
	// Digits are accepted as values from 0 to 5. "6" is already invalid, and it gives
	// DIFFICULTY_INVALID, not a difficulty with the value 6.
	const struct { const char *sz; Difficulty dc; } aCases[] = {
		{ "hard", DIFFICULTY_HARD }, { "CHALLENGE", DIFFICULTY_CHALLENGE }, { "0", DIFFICULTY_BEGINNER },
		{ "5", DIFFICULTY_EDIT }, { "6", DIFFICULTY_INVALID }, { "maniac", DIFFICULTY_HARD },
		{ "Basic", DIFFICULTY_EASY }, { "bogus", DIFFICULTY_INVALID }, { "", DIFFICULTY_INVALID },
	};
	for( const auto &c : aCases )
		EXPECT_EQ( StringToDifficulty( c.sz ), c.dc ) << c.sz;
}

TEST( EnumerationsDeathTest, ValueAboveInvalidFails )
{
	// The invalid value is 7 and has an empty name, so 8 is the first value that must stop the
	// program. EXPECT_DEATH runs the call in a child process and matches its error output.
	EXPECT_DEATH( DifficultyToString( (Difficulty) 8 ), "out of range" );
	EXPECT_DEATH( NoteTypeToString( NUM_NOTE_TYPES ), "out of range" );
}

TEST( Enumerations, ThemedNamesComeFromTheInstalledProvider )
{
	EXPECT_EQ( DifficultyToThemedString( DIFFICULTY_EASY ), "Easy" );
	EXPECT_EQ( GradeToThemedString( GRADE_TIER03 ), "Tier03" );

	SetThemedStringProvider( []( const CStdString &sGroup, const CStdString &sName, CStdString &sOut ) {
		if( sGroup != "Difficulty" )
			return false;
		sOut = "Themed " + sName;
		return true;
	} );
	EXPECT_EQ( DifficultyToThemedString( DIFFICULTY_EASY ), "Themed Easy" );
	EXPECT_EQ( PlayModeToThemedString( PLAY_MODE_ONI ), "Oni" ); // the theme lacks it
	EXPECT_EQ( GradeToThemedString( GRADE_TIER03 ), "???" );
	// An empty provider brings back the plain names. Without this step, tests run later in the
	// same process would still get themed ones.
	SetThemedStringProvider( ThemedStringProvider() );
	EXPECT_EQ( DifficultyToThemedString( DIFFICULTY_EASY ), "Easy" );
}

static int FindConstant( const char *szEnum, const char *szName )
{
	for( const EnumLuaTable *p : EnumLuaTable::GetAll() )
	{
		if( CStdString( p->GetEnumName() ) != szEnum )
			continue;
		std::vector<LuaConstant> a;
		p->GetConstants( a );
		for( const LuaConstant &c : a )
			if( c.sName == szName )
				return c.iValue;
	}
	// No expected value in the table below is -100, so a missing enumeration or constant shows up
	// as a mismatch.
	return -100;
}

TEST( Enumerations, LuaConstantsNameTheEnumerators )
{
	// The names are looked up as text while the values come from the compiler, so renaming or
	// renumbering one side alone fails here.
	const struct { const char *szEnum, *szName; int iValue; } aCases[] = {
		{ "TapNoteScore", "TNS_HIT_MINE", TNS_HIT_MINE },
		{ "TapNoteScore", "NUM_TAP_NOTE_SCORES", NUM_TAP_NOTE_SCORES },
		{ "Difficulty", "DIFFICULTY_INVALID", DIFFICULTY_INVALID },
		{ "SortOrder", "SORT_TOP_GRADES", SORT_TOP_GRADES },
		{ "StyleType", "STYLE_TYPE_ONE_PLAYER_TWO_SIDES", STYLE_TYPE_ONE_PLAYER_TWO_SIDES },
		{ "NoteType", "NOTE_TYPE_192ND", NOTE_TYPE_192ND },
		{ "Grade", "GRADE_NO_DATA", GRADE_NO_DATA },
		{ "Grade", "GRADE_TIER20", GRADE_TIER20 },
		{ "PlayerNumber", "PLAYER_2", PLAYER_2 },
		{ "Stage", "STAGE_EXTRA1", STAGE_EXTRA1 },
	};
	for( const auto &c : aCases )
		EXPECT_EQ( FindConstant( c.szEnum, c.szName ), c.iValue ) << c.szName;
}

TEST( Enumerations, Grades )
{
	// Letter grades and tier names are both accepted, in either case for the letters. The tiers
	// end at 20, so "Tier21" is treated like any unknown text and gives GRADE_NO_DATA.
	const struct { const char *sz; Grade g; } aCases[] = {
		{ "AAAA", GRADE_TIER01 }, { "aaa", GRADE_TIER02 }, { "Tier05", GRADE_TIER05 }, { "E", GRADE_FAILED },
		{ "n", GRADE_NO_DATA }, { "Failed", GRADE_FAILED }, { "NoData", GRADE_NO_DATA }, { "Tier21", GRADE_NO_DATA },
		{ "zz", GRADE_NO_DATA },
	};
	for( const auto &c : aCases )
		EXPECT_EQ( StringToGrade( c.sz ), c.g ) << c.sz;
	EXPECT_EQ( GradeToString( GRADE_TIER01 ), "Tier01" );
	EXPECT_EQ( GradeToString( GRADE_TIER20 ), "Tier20" );
	EXPECT_EQ( GradeToString( GRADE_FAILED ), "Failed" );
	EXPECT_EQ( GradeToString( GRADE_NO_DATA ), "NoData" );
}

TEST( Enumerations, NoteTypesOfRows )
{
	// A beat has 48 rows and a row takes the coarsest type that fits it. Row 24 is half a beat, an
	// 8th; row 3 is a 64th, which a grid of 48ths (every 4 rows) can't hold. Row 197 lies 5 rows
	// past a measure and fits no type.
	const struct { int iRow; NoteType nt; bool bFiner; } aCases[] = {
		{ 0, NOTE_TYPE_4TH, false }, { 96, NOTE_TYPE_4TH, false }, { 24, NOTE_TYPE_8TH, false },
		{ 16, NOTE_TYPE_12TH, false }, { 12, NOTE_TYPE_16TH, false }, { 8, NOTE_TYPE_24TH, false },
		{ 6, NOTE_TYPE_32ND, false }, { 4, NOTE_TYPE_48TH, false }, { 3, NOTE_TYPE_64TH, true },
		{ 1, NOTE_TYPE_INVALID, true }, { 197, NOTE_TYPE_INVALID, true },
	};
	for( const auto &c : aCases )
	{
		EXPECT_EQ( GetNoteType( c.iRow ), c.nt ) << c.iRow;
		EXPECT_EQ( IsNoteFinerThan48th( c.iRow ), c.bFiner ) << c.iRow;
	}
	EXPECT_EQ( NoteTypeToString( NOTE_TYPE_INVALID ), "" );
	EXPECT_EQ( BeatToNoteType( 0.5f ), NOTE_TYPE_8TH );
	EXPECT_EQ( BeatToNoteType( 1.0f / 3 ), NOTE_TYPE_12TH ); // rounds to row 16
	EXPECT_FLOAT_EQ( NoteTypeToBeat( NOTE_TYPE_64TH ), 1.0f / 16 );
	// The invalid type still has a length, a single row, so a caller stepping by it moves forward.
	EXPECT_FLOAT_EQ( NoteTypeToBeat( NOTE_TYPE_INVALID ), 1.0f / 48 );
}

TEST( DateTime, TextFormRoundTripsAndOrders )
{
	DateTime dt;
	ASSERT_TRUE( dt.FromString( "2024-03-05 07:08:09" ) );
	// As in the C struct tm, years count from 1900 and months from 0, so March 2024 is 124 and 2.
	EXPECT_EQ( dt.tm_year, 124 );
	EXPECT_EQ( dt.tm_mon, 2 );
	EXPECT_EQ( dt.GetString(), "2024-03-05 07:08:09" );

	DateTime midnight;
	ASSERT_TRUE( midnight.FromString( "2024-03-05" ) );
	// Midnight is written as the date alone, and the date alone reads back as midnight.
	EXPECT_EQ( midnight.GetString(), "2024-03-05" );
	EXPECT_LT( midnight, dt );
	EXPECT_FALSE( dt < midnight );

	DateTime kept = dt;
	// A failed parse must leave the old value whole, with no field partly overwritten.
	EXPECT_FALSE( kept.FromString( "yesterday" ) );
	EXPECT_EQ( kept, dt );
}

TEST( DateTime, DayArithmetic )
{
	DateTime sunday;
	ASSERT_TRUE( sunday.FromString( "2024-03-03" ) );
	EXPECT_EQ( GetDayOfWeek( sunday.ToTm() ), 0 );
	// From a Sunday the next one is a week later, never the same day.
	EXPECT_EQ( DateTime::FromTm( GetNextSunday( sunday.ToTm() ) ).GetString(), "2024-03-10" );

	DateTime wednesday;
	ASSERT_TRUE( wednesday.FromString( "2024-02-28 12:00:00" ) );
	// The step crosses 29 February and the month's end, and the time of day is kept.
	EXPECT_EQ( DateTime::FromTm( GetNextSunday( wednesday.ToTm() ) ).GetString(), "2024-03-03 12:00:00" );
	EXPECT_EQ( DateTime::FromTm( GetYesterday( sunday.ToTm() ) ).GetString(), "2024-03-02" );
	EXPECT_EQ( DateTime::FromTm( AddDays( wednesday.ToTm(), 1 ) ).GetString(), "2024-02-29 12:00:00" );
	// Days count from 0 for 1 January. January and the first 28 days of February take 0 to 58, so
	// 59 is the 29th in a leap year.
	EXPECT_EQ( DateTime::FromTm( GetDateFromDayAndYear( 59, 2024 ) ).GetString(), "2024-02-29" );

	DateTime today = DateTime::GetNowDate();
	// None of the three can be negative, so a sum of 0 means that each is 0.
	EXPECT_EQ( today.tm_hour + today.tm_min + today.tm_sec, 0 );
}

TEST( DateTime, ReportNames )
{
	// These are fixed identifiers without spaces; the localized forms below are the text shown to
	// a player.
	EXPECT_EQ( LastDayToString( 3 ), "Day3Ago" );
	EXPECT_EQ( LastWeekToString( 2 ), "Week02Ago" );
	EXPECT_EQ( DayOfWeekToString( 6 ), "Saturday" );
	EXPECT_EQ( HourInDayToString( 7 ), "Hour07" );
	EXPECT_EQ( LastDayToLocalizedString( 0 ), "Today" );
	EXPECT_EQ( LastDayToLocalizedString( 1 ), "Yesterday" );
	EXPECT_EQ( LastDayToLocalizedString( 3 ), "3 Ago" );
	EXPECT_EQ( LastWeekToLocalizedString( 2 ), "02 Ago" );
	// Hour 0 is shown as 24, not 00.
	EXPECT_EQ( HourInDayToLocalizedString( 0 ), "24:00+" );
	EXPECT_EQ( HourInDayToLocalizedString( 1 ), "01:00+" );
	EXPECT_EQ( HourInDayToLocalizedString( 13 ), "13:00+" );
}
