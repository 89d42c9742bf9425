/*
 * Runs Lua snippets against the profiles of a real ProfileManager and compares the returned text
 * with what the C++ side put in. The fixture writes a small song library, loads it, then builds
 * the Lua state and the manager on top, and TearDown undoes this in reverse. Tests change profiles
 * directly through Machine() or GetProfile() and read them back through PROFILEMAN in Lua, or the
 * other way round. A Lua failure arrives as text starting with "error: ". The last test skips Lua
 * and reads the saved machine file as XML.
 */
#include "core/global.h"
#include "../songs/SongManagerTest.h"
#include "../themes/LuaTestSupport.h"
#include "charts/Steps.h"
#include "core/RageUtil.h"
#include "config/XmlFile.h"
#include "files/RageFileManager.h"
#include "gamestate/ProfileManager.h"
#include "songs/Course.h"
#include "songs/Trail.h"
#include <fstream>
#include <iterator>

namespace
{
// A library of two songs, one hidden, a fixed course and a random one;
// the profiles of a manager of the test's own, seen from Lua.
class ProfileLuaTest: public SongManagerTest
{
protected:
	std::unique_ptr<LuaManager> m_pLua;
	std::unique_ptr<ProfileManager> m_pProfiles;

	void SetUp() override
	{
		// The base fixture goes first, because AddSong, Write, Load and PREFSMAN below rely on
		// what it sets up.
		SongManagerTest::SetUp();
		AddSong( "G", "S" );
		AddSong( "G", "T" );
		AddSong( "G", "Hidden", "#SELECTABLE:NO;\n" );
		Write( "Courses/G/Fixed.crs", "#COURSE:Fixed;\n#SONG:G/S:Hard;\n#SONG:G/T:Hard;\n" );
		Write( "Courses/G/Random.crs", "#COURSE:Random;\n#SONG:*:Hard;\n" );
		// Set before the library is used, so that the song marked #SELECTABLE:NO counts as hidden.
		PREFSMAN->m_bHiddenSongs.Set( true );
		Load();
		m_pLua.reset( new LuaManager );
		std::ifstream serialize( TREVALION_SOURCE_DIR "/Themes/default/Scripts/Serialize.lua" );
		// "nil" means the script ran and returned nothing. An error in it would come back as text
		// and stop the test here.
		ASSERT_EQ( LuaEval( std::string( std::istreambuf_iterator<char>( serialize ), {} ) ), "nil" );
		m_pProfiles.reset( new ProfileManager );
		PROFILEMAN = m_pProfiles.get();
		m_pProfiles->Init();
	}
	void TearDown() override
	{
		// The global goes first, so nothing can reach a manager that is being destroyed. The
		// manager goes before Lua, since profiles hold Lua tables that need a living state.
		PROFILEMAN = nullptr;
		m_pProfiles.reset();
		m_pLua.reset();
		SongManagerTest::TearDown();
	}
	Song *FindSong( const char *sz ) { return m_pMan->FindSong( sz ); }
	// Finds a course by its exact full title and returns null when there is none, so callers
	// assert the result before using it.
	Course *FindCourse( const char *szTitle )
	{
		std::vector<Course *> v;
		m_pMan->GetAllCourses( v, false );
		for( Course *p: v )
			if( p->GetDisplayFullTitle() == szTitle )
				return p;
		return nullptr;
	}
	// The score is tied to the percentage, so 0.5 becomes 500 and a test can recognise a score by
	// either value.
	static HighScore Score( float fPercent, Grade g )
	{
		HighScore hs;
		hs.m_iScore = (int) (fPercent * 1000);
		hs.m_fPercentDP = fPercent;
		hs.m_Grade = g;
		hs.m_sName = "AB";
		return hs;
	}
	Profile &Machine() { return *m_pProfiles->GetMachineProfile(); }
};
}

TEST_F( ProfileLuaTest, CompletionCountsTheVisibleLibrary )
{
	Song *pS = FindSong( "G/S" ), *pHidden = FindSong( "G/Hidden" );
	ASSERT_TRUE( pS && pHidden && FindSong( "G/T" ) );
	Course *pFixed = FindCourse( "Fixed" );
	ASSERT_TRUE( pFixed && FindCourse( "Random" ) );
	Trail *pTrail = pFixed->GetTrail( STEPS_TYPE_DANCE_SINGLE, COURSE_DIFFICULTY_REGULAR );
	ASSERT_TRUE( pTrail );
	const Steps *pHard = pS->GetStepsByDifficulty( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD );
	// Only receives the place in the list, which this test does not look at.
	int iIndex = -1;
	Machine().AddStepsHighScore( pS, pHard, Score( 0.5f, GRADE_TIER03 ), iIndex );
	// A perfect score on the hidden song: if hidden songs were counted, the sums and grade counts
	// below would come out higher.
	Machine().AddStepsHighScore( pHidden, pHidden->GetStepsByDifficulty( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD ), Score( 1, GRADE_TIER01 ), iIndex );
	Machine().AddCourseHighScore( pFixed, pTrail, Score( 0.25f, GRADE_TIER05 ), iIndex );

	const int st = STEPS_TYPE_DANCE_SINGLE, dc = DIFFICULTY_HARD, cd = COURSE_DIFFICULTY_REGULAR;
	// Two visible songs have hard steps. S scored 0.5 and T was never played, so the sum is 0.5
	// and the completion 0.5 / 2 = 0.25. For courses only the fixed one counts, giving 0.25 / 1.
	// Where nothing is possible, the percentage must be 0 and not the result of a division by
	// zero.
	struct { std::string sCall, sResult; } aCases[] = {
		{ ssprintf( "GetSongsPossible(%d,%d)", st, dc ), "2" },
		{ ssprintf( "GetSongsActual(%d,%d)", st, dc ), "0.5" },
		{ ssprintf( "GetSongsPercentComplete(%d,%d)", st, dc ), "0.25" },
		{ ssprintf( "GetSongsPossible(%d,%d)", st, DIFFICULTY_EASY ), "0" },
		{ ssprintf( "GetSongsPercentComplete(%d,%d)", st, DIFFICULTY_EASY ), "0" },
		{ ssprintf( "GetTotalStepsWithTopGrade(%d,%d,%d)", st, dc, GRADE_TIER03 ), "1" },
		{ ssprintf( "GetTotalStepsWithTopGrade(%d,%d,%d)", st, dc, GRADE_TIER01 ), "0" }, // hidden
		// The random course is not counted.
		{ ssprintf( "GetCoursesPossible(%d,%d)", st, cd ), "1" },
		{ ssprintf( "GetCoursesActual(%d,%d)", st, cd ), "0.25" },
		{ ssprintf( "GetCoursesPercentComplete(%d,%d)", st, cd ), "0.25" },
		{ ssprintf( "GetCoursesPercentComplete(%d,%d)", STEPS_TYPE_PUMP_SINGLE, cd ), "0" },
		{ ssprintf( "GetTotalTrailsWithTopGrade(%d,%d,%d)", st, cd, GRADE_TIER05 ), "1" },
		{ ssprintf( "GetTotalTrailsWithTopGrade(%d,%d,%d)", st, cd, GRADE_TIER03 ), "0" },
		{ "GetSongNumTimesPlayed(SONGMAN:FindSong('G/S'))", "0" },
	};
	for( const auto &c: aCases )
		EXPECT_EQ( LuaEval( "return PROFILEMAN:GetMachineProfile():" + c.sCall ), c.sResult ) << c.sCall;
	// A difficulty out of range is a Lua error and not a count of 0. Calling rfind with position 0
	// tests only the start of the text.
	EXPECT_TRUE( LuaEval( ssprintf( "return PROFILEMAN:GetMachineProfile():GetSongsPossible(%d,99)", st ) ).rfind( "error: ", 0 ) == 0 );
}

TEST_F( ProfileLuaTest, HighScoreForSongAndSteps )
{
	Song *pS = FindSong( "G/S" );
	ASSERT_TRUE( pS );
	const Steps *pHard = pS->GetStepsByDifficulty( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD );
	const std::string sGet = "return PROFILEMAN:GetMachineProfile():GetHighScoreForSongAndSteps";
	// An unknown song and missing steps both give nil to the script, and the log tells them apart.
	EXPECT_EQ( LuaEval( sGet + ssprintf( "('G/Gone',%d)", DIFFICULTY_HARD ) ), "nil" );
	EXPECT_TRUE( LogHas( "GetStepsHighScoreList for G/Gone failed:: song no existo" ) );
	EXPECT_EQ( LuaEval( sGet + ssprintf( "('G/S',%d)", DIFFICULTY_EASY ) ), "nil" );
	EXPECT_TRUE( LogHas( ssprintf( "GetStepsHighScoreList for G/S failed:: steps %d no existo", DIFFICULTY_EASY ) ) );
	EXPECT_EQ( LuaEval( sGet + ssprintf( "('G/S',%d)", DIFFICULTY_HARD ) ), "nil" ); // never played
	// A known steps type that this song lacks gives nil, while an unknown type name, below, is an
	// argument error.
	EXPECT_EQ( LuaEval( sGet + ssprintf( "('G/S',%d,'pump-single')", DIFFICULTY_HARD ) ), "nil" );
	const std::string sBadType = LuaEval( sGet + ssprintf( "('G/S',%d,'no-such-type')", DIFFICULTY_HARD ) );
	EXPECT_TRUE( sBadType.rfind( "error: ", 0 ) == 0 && sBadType.find( "bad argument #3" ) != std::string::npos ) << sBadType;

	int iIndex;
	Machine().AddStepsHighScore( pS, pHard, Score( 0.5f, GRADE_TIER03 ), iIndex );
	// The score is a copy: it outlives changes to the list.
	ASSERT_EQ( LuaEval( ssprintf( "g_hs = PROFILEMAN:GetMachineProfile():GetHighScoreForSongAndSteps('S',%d,'dance-single') return g_hs:GetScore()", DIFFICULTY_HARD ) ), "500" );
	// Thirty better scores, from 0.6 to 0.89, push against the list, and then the list itself is
	// cleared. If g_hs pointed into it, the next read would use freed memory instead of giving
	// 500.
	for( int i = 0; i < 30; ++i )
		Machine().AddStepsHighScore( pS, pHard, Score( 0.6f + i / 100.f, GRADE_TIER02 ), iIndex );
	Machine().m_SongHighScores.clear();
	EXPECT_EQ( LuaEval( "collectgarbage() return g_hs:GetScore() .. ' ' .. g_hs:GetName()" ), "500 AB" );
	// Drops the last reference and forces a collection, so that freeing the copy is exercised too.
	// Getting 1 back shows that the state still works.
	EXPECT_EQ( LuaEval( "g_hs = nil collectgarbage() return 1" ), "1" );
}

TEST_F( ProfileLuaTest, FieldsSavedTableAndGuards )
{
	// The first profile created gets the ID 00000000, which the next line loads.
	ASSERT_TRUE( m_pProfiles->CreateLocalProfile( "Ann" ) );
	ASSERT_EQ( m_pProfiles->LoadProfile( PLAYER_1, "/Data/LocalProfiles/00000000/", false ), Profile::success );
	// Lua counts players from 0, so PLAYER_1 is 0 here.
	EXPECT_EQ( LuaEval( "return PROFILEMAN:IsPersistentProfile(0) and not PROFILEMAN:IsPersistentProfile(1)" ), "true" );
	// Only the two players have profiles: another side is an error naming the range.
	for( const char *sz: { "return PROFILEMAN:IsPersistentProfile(7)", "return PROFILEMAN:GetProfile(2)", "return PROFILEMAN:GetProfile(-1)",
		"return PROFILEMAN:GetProfile(0):SetGoalType(99)" } )
	{
		const std::string s = LuaEval( sz );
		// The object before the colon is not counted, so the 99 given to SetGoalType is argument 1
		// as well.
		EXPECT_TRUE( s.rfind( "error: ", 0 ) == 0 && s.find( "bad argument #1" ) != std::string::npos ) << sz << ": " << s;
	}
	EXPECT_EQ( LuaEval( "local p = PROFILEMAN:GetProfile(0) return tostring(p):match('^Profile %(.+%)$') ~= nil" ), "true" );

	// GetSaved must return the same table on each call, or the field x would be written to a table
	// nobody keeps. The seconds lose their fraction, 600.9 becoming 600.
	const char *szSet =
		"local p = PROFILEMAN:GetProfile(0)\n"
		"p:SetWeightPounds(5000) p:SetGoalType(1) p:SetGoalCalories(300) p:SetGoalSeconds(600.9)\n"
		"p:GetSaved().x = 'kept'\n"
		"assert( p:GetSaved() == p:GetSaved() )\n"
		"return p:GetWeightPounds() .. ' ' .. p:GetGoalType() .. ' ' .. p:GetGoalCalories() .. ' ' .. p:GetGoalSeconds()";
	// The setter takes 5000 as it is. The weight limit applies on loading, which is why the same
	// value reads 1000 after the reload below.
	EXPECT_EQ( LuaEval( szSet ), "5000 1 300 600" );
	m_pProfiles->GetProfile( PLAYER_1 )->m_UnlockedSongs.insert( 4 );
	EXPECT_EQ( LuaEval( "local p = PROFILEMAN:GetProfile(0) return tostring(p:IsCodeUnlocked(4)) .. tostring(p:IsCodeUnlocked(5))" ), "truefalse" );
	EXPECT_EQ( LuaEval( "return PROFILEMAN:GetProfile(0):GetCaloriesBurnedToday() + PROFILEMAN:GetProfile(0):GetTotalNumSongsPlayed()" ), "0" );

	ASSERT_TRUE( m_pProfiles->SaveProfile( PLAYER_1 ) );
	// Unloading first makes sure the values checked next come from the file and not from memory.
	m_pProfiles->UnloadProfile( PLAYER_1 );
	ASSERT_EQ( m_pProfiles->LoadProfile( PLAYER_1, "/Data/LocalProfiles/00000000/", false ), Profile::success );
	EXPECT_EQ( LuaEval( "local p = PROFILEMAN:GetProfile(0) return p:GetWeightPounds() .. ' ' .. p:GetGoalSeconds() .. ' ' .. tostring(p:GetSaved().x)" ), "1000 600 kept" );

	// Methods on the wrong object or with bad arguments are Lua errors.
	EXPECT_TRUE( LuaEval( "return Profile.GetWeightPounds(PROFILEMAN)" ).rfind( "error: ", 0 ) == 0 );
	EXPECT_TRUE( LuaEval( "return PROFILEMAN:GetProfile(0):SetWeightPounds('x')" ).rfind( "error: ", 0 ) == 0 );
	// An object of another class counts as no song here and gives 0, unlike the two calls above,
	// which raise errors.
	EXPECT_EQ( LuaEval( "return PROFILEMAN:GetProfile(0):GetSongNumTimesPlayed(PROFILEMAN)" ), "0" );
	EXPECT_EQ( LuaEval( "PROFILEMAN:SaveMachineProfile() return 1" ), "1" );
	EXPECT_TRUE( FILEMAN->DoesFileExist( "/Data/MachineProfile/Stats.xml" ) );
}

namespace
{
// Fills the first day but otherwise the last slot of each array, so that a loop ending one too
// early would show. The slots it leaves alone are expected to be 0 in the file. Service coins get
// their own number, to show that the two sections are not mixed up.
bool FixedCoins( bool bService, Profile::CoinCounts &out )
{
	out.m_iLastDays[0] = bService ? 1 : 3;
	out.m_iLastWeeks[51] = 7;
	out.m_iDayOfWeek[6] = 2;
	out.m_iHour[23] = 5;
	return true;
}
}

TEST_F( ProfileLuaTest, MachineStatsHoldCoinData )
{
	Profile::SetCoinCountsFn( FixedCoins );
	ASSERT_TRUE( m_pProfiles->SaveMachineProfile() );
	// The function is shared by all profiles, so it is taken away right after the save. The second
	// save below depends on this.
	Profile::SetCoinCountsFn( nullptr );
	XmlNode xml;
	ASSERT_TRUE( xml.LoadFromFile( "/Data/MachineProfile/Stats.xml" ) );
	// Index 0 of the days is Today, index 51 of the weeks is Week51Ago, and index 6 of the
	// weekdays is Saturday, so that week starts on Sunday.
	struct { const char *szSection, *szGroup, *szName; int iValue; } aCases[] = {
		{ "CoinData", "LastDays", "Today", 3 },
		{ "CoinData", "LastDays", "Day6Ago", 0 },
		{ "CoinDataService", "LastDays", "Today", 1 },
		{ "CoinData", "LastWeeks", "ThisWeek", 0 },
		{ "CoinData", "LastWeeks", "LastWeek", 0 },
		{ "CoinData", "LastWeeks", "Week51Ago", 7 },
		{ "CoinData", "DayOfWeek", "Saturday", 2 },
		{ "CoinData", "Hour", "Hour23", 5 },
		{ "CoinData", "Hour", "Hour00", 0 },
	};
	for( const auto &c: aCases )
	{
		const XmlNode *pSection = xml.GetChild( c.szSection );
		// A missing section leaves a null group, and the assertion reports it by name instead of
		// crashing.
		const XmlNode *pGroup = pSection ? pSection->GetChild( c.szGroup ) : nullptr;
		int i = -1;
		ASSERT_TRUE( pGroup && pGroup->GetChildValue( c.szName, i ) ) << c.szSection << " " << c.szName;
		EXPECT_EQ( i, c.iValue ) << c.szSection << " " << c.szName;
	}
	EXPECT_EQ( xml.GetChild( "CoinData" )->GetChild( "LastWeeks" )->GetChildren().size(), 52u );

	// A player's file has none, and the sections are never read back.
	ASSERT_EQ( Machine().LoadAllFromDir( "/Data/MachineProfile/", false ), Profile::success );
	// The file just loaded did hold coin data. With no function set, the new file could only have
	// it if loading had kept it.
	ASSERT_TRUE( m_pProfiles->SaveMachineProfile() );
	ASSERT_TRUE( xml.LoadFromFile( "/Data/MachineProfile/Stats.xml" ) );
	EXPECT_EQ( xml.GetChild( "CoinData" ), nullptr );
}
