/*
 * Checks UnlockManager against a small song library that each test builds on disk. Most tests
 * write songs and courses, call Load(), turn the unlock preference on and then pass the entries to
 * LoadUnlocks() as plain name and value pairs. Locks open through points counted from the machine
 * profile, through codes, or through a Lua script named in the song's own file. Answers are read
 * from the manager itself, from Lua, and through the hooks by which the song library asks about
 * locks.
 */
#include "core/global.h"
#include "GameFlowTestSupport.h"
#include "charts/Steps.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "gamestate/UnlockManager.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "themes/LuaBinding.h"
#include "themes/LuaManager.h"
#include "../themes/LuaTestSupport.h"
#include <gtest/gtest.h>

namespace
{
class Unlocks: public GameFlowLibrary
{
protected:
	// The global goes first, so nothing reached during the rest of the teardown can use the
	// manager after it is destroyed.
	void TearDown() override
	{
		UNLOCKMAN = nullptr;
		m_pUnlocks.reset();
		GameFlowLibrary::TearDown();
	}
	// Loads entries from "name=value" pairs of the "Unlocks" group.
	void LoadUnlocks( std::map<CStdString, CStdString> metrics )
	{
		m_pUnlocks.reset( new UnlockManager );
		// The lambda holds its own copy of the map. A missing name returns false and leaves sOut
		// alone, which keeps it distinct from a name whose value is empty.
		m_pUnlocks->Load( [metrics]( const CStdString &sName, CStdString &sOut ) {
			auto it = metrics.find( sName );
			if( it == metrics.end() )
				return false;
			sOut = it->second;
			return true;
		} );
		UNLOCKMAN = m_pUnlocks.get();
	}
	Profile &Machine() { return *PROFILEMAN->GetMachineProfile(); }
	Song *SongS() { return SONGMAN->FindSong( "G/S" ); }

	std::unique_ptr<UnlockManager> m_pUnlocks;
};
}

TEST_F( Unlocks, EntriesOpenByPointsOrCode )
{
	AddSong( "G", "S" );
	Load();
	PREFSMAN->m_bUseUnlockSystem.Set( true );
	// With the system on but no names listed, nothing is locked: a song without an entry is open.
	LoadUnlocks( { { "UnlockNames", "" } } );
	EXPECT_TRUE( m_pUnlocks->GetEntries().empty() );
	EXPECT_FALSE( m_pUnlocks->SongIsLocked( SongS() ) );

	// The empty name between C and D is skipped, so four entries result. In each value the first
	// part says what is locked; the parts after it give the points needed and the code.
	LoadUnlocks( { { "UnlockNames", "A,B,C,,D" }, { "UnlockA", "song,G/S;SongPoints,50;code,7" },
		{ "UnlockB", "mod,Toast;Toasties,1" }, { "UnlockC", "mod,Nothing" },
		{ "UnlockD", "mod,Arc;ArcadePoints,30;code,3" } } );
	ASSERT_EQ( m_pUnlocks->GetEntries().size(), 4u );
	EXPECT_GT( LogCount( "Unlock: song,G/S; SongPoints = 50.000000; code = 7 locked (found song)" ), 0 );
	Machine().m_iNumStagesPassedByGrade[GRADE_TIER01] = 2; // 40 song points, 18 arcade points
	EXPECT_TRUE( m_pUnlocks->SongIsLocked( SongS() ) );
	// D needs 30 arcade points and the profile has 18, which leaves 12.
	EXPECT_FLOAT_EQ( m_pUnlocks->PointsUntilNextUnlock( UNLOCK_ARCADE_POINTS ), 12 );
	// Two more passes add 20 song points: 60 is past the 50 that A needs. Nothing is reloaded in
	// between, so the lock follows the profile as it stands.
	Machine().m_iNumStagesPassedByGrade[GRADE_TIER02] = 2; // 60 song points
	EXPECT_FALSE( m_pUnlocks->SongIsLocked( SongS() ) );
	// Back to 40 points, below A's 50, so the next open result has to come from code 7.
	Machine().m_iNumStagesPassedByGrade[GRADE_TIER02] = 0;
	EXPECT_EQ( m_pUnlocks->FindEntryID( "G/S" ), 7 );
	m_pUnlocks->UnlockCode( 7 );
	EXPECT_FALSE( m_pUnlocks->SongIsLocked( SongS() ) );
	// The entry says "Toast": modifier names are matched without regard to case.
	EXPECT_TRUE( m_pUnlocks->ModifierIsLocked( "toast" ) );
	// C has neither points nor a code, so it has no way to open and stays locked while the system
	// is on.
	EXPECT_TRUE( m_pUnlocks->ModifierIsLocked( "Nothing" ) );
	PREFSMAN->m_bUseUnlockSystem.Set( false );
	EXPECT_FALSE( m_pUnlocks->ModifierIsLocked( "Nothing" ) );

	// Lua.
	lua_State *L = LUA->Get();
	LuaBinding<UnlockManager>::PublishSingleton( L );
	LUA->Release( L );
	// An unknown name gives nil in Lua, and the miss is logged as well.
	EXPECT_EQ( LuaEval( "return UNLOCKMAN:FindCode('NoSuch')" ), "nil" );
	EXPECT_GT( LogCount( "Couldn't find locked entry \"NoSuch\"" ), 0 );
	EXPECT_EQ( LuaEval( "return UNLOCKMAN:FindCode('Arc')" ), "3" );
	EXPECT_EQ( LuaEval( "return #UNLOCKMAN:GetSongsUnlockedByCode(7)" ), "1" );
}

TEST_F( Unlocks, PointsUntilNextUnlock )
{
	Load();
	LoadUnlocks( { { "UnlockNames", "A,B" }, { "UnlockA", "mod,x;ArcadePoints,10" }, { "UnlockB", "mod,y;ArcadePoints,30" } } );
	// Each pass at this grade is worth one arcade point. With 12, A's 10 are met and B's 30 are 18
	// away; with 40 no entry is left to reach, which gives 0.
	Machine().m_iNumStagesPassedByGrade[GRADE_TIER05] = 12;
	EXPECT_FLOAT_EQ( m_pUnlocks->PointsUntilNextUnlock( UNLOCK_ARCADE_POINTS ), 18 );
	Machine().m_iNumStagesPassedByGrade[GRADE_TIER05] = 40;
	EXPECT_FLOAT_EQ( m_pUnlocks->PointsUntilNextUnlock( UNLOCK_ARCADE_POINTS ), 0 );
}

TEST_F( Unlocks, SongScripts )
{
	// "F" stands for a script file name made up for each case. The two flags are the expected
	// locks of the song and of its hard steps.
	struct Case { const char *szTag, *szFile, *szScript; bool bSongLocked, bHardLocked; };
	const Case aCases[] = {
		{ "#UNLOCK:F;", "F", "return true", false, true },
		{ "#UNLOCK:F;", "F", "return nil", true, true },
		{ "#UNLOCKSTEPS3:F;", "F", "return false", true, true },
		{ "#UNLOCKSTEPS3:F;", "F", "return 1", true, false },
		{ "#UNLOCK:F;", "F", "return function() end", false, true },
		// A runaway script is stopped by the instruction limit.
		{ "#UNLOCK:F;", "F", "while true do end", false, true },
		// Pattern matching counts towards it.
		{ "#UNLOCK:F;", "F", "local s = ('ab'):rep(20000) for i = 1, 1e9 do s:find('b*c') end return false", false, true },
		{ "#UNLOCK:F;", "F", "Leak = 5 return Leak == 5", false, true },
		{ "#UNLOCK:../x.lua;", "u.lua", "return false", false, true },
		{ "#UNLOCK:a/b.lua;", "u.lua", "return false", false, true },
		{ "#UNLOCK:missing.lua;", "u.lua", "return false", false, true },
	};
	int iCase = 0;
	for( const Case &c: aCases )
	{
		SCOPED_TRACE( std::string( c.szTag ) + " " + c.szScript );
		// Scripts are compiled once per file: each case has its own.
		const std::string sFile = ssprintf( "s%d.lua", iCase++ );
		std::string sTag = c.szTag;
		// Replaces just the letter after the colon: "#UNLOCK:F;" becomes "#UNLOCK:s0.lua;" in the
		// first case. Tags that name a fixed path stay as they are.
		if( sTag.find( ":F;" ) != std::string::npos )
			sTag.replace( sTag.find( ":F;" ) + 1, 1, sFile );
		AddSong( "G", "S", sTag );
		WriteFile( "Songs/G/S/" + ( std::string( c.szFile ) == "F" ? sFile : std::string( c.szFile ) ), c.szScript );
		Load();
		PREFSMAN->m_bUseUnlockSystem.Set( true );
		// Both entries lock without any condition. A script's answer takes the place of the entry
		// for the thing its tag names, and the other one stays locked by its entry.
		LoadUnlocks( { { "UnlockNames", "A,B" }, { "UnlockA", "song,G/S" }, { "UnlockB", "steps,G/S,hard" } } );
		Song *pSong = SongS();
		ASSERT_TRUE( pSong );
		Steps *pHard = pSong->GetStepsByDifficulty( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD );
		ASSERT_TRUE( pHard );
		// False and nil lock, other values open. A script that is stopped or cannot be read also
		// leaves the song open; those cases end in "return false" or do not end, so an open song
		// shows that the script's own result was not used.
		EXPECT_EQ( m_pUnlocks->SongIsLocked( pSong ), c.bSongLocked );
		EXPECT_EQ( m_pUnlocks->StepsIsLocked( pSong, pHard ), c.bHardLocked );
		// A global set by a script must not reach the shared Lua state.
		EXPECT_EQ( LuaEval( "return Leak" ), "nil" );
		if( std::string( c.szTag ).find( "/" ) != std::string::npos )
			EXPECT_GT( LogCount( "cannot be read" ), 0 );
	}
}

// Runs share nothing: a write of one run is gone at the next, and no
// script can change what another's environment reads.
TEST_F( Unlocks, ScriptRunsStartFresh )
{
	AddSong( "G", "S", "#UNLOCK:once.lua;\n#UNLOCKSTEPS3:tamper.lua;" );
	// Returns false, and so locks the song, if Seen has survived from an earlier run. It also
	// locks if the standard functions are gone, which is what tamper.lua tries to bring about.
	WriteFile( "Songs/G/S/once.lua", "if Seen then return false end Seen = true return tostring ~= nil" );
	WriteFile( "Songs/G/S/tamper.lua", "local m = getmetatable( getfenv( 1 ) ) if m then m.__index = {} end return true" );
	Load();
	PREFSMAN->m_bUseUnlockSystem.Set( true );
	// No entries at all: the tags in the song file are enough to have the scripts asked.
	LoadUnlocks( {} );
	Song *pSong = SongS();
	ASSERT_TRUE( pSong );
	Steps *pHard = pSong->GetStepsByDifficulty( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD );
	ASSERT_TRUE( pHard );
	// Going round three times runs each script after the other one and after itself.
	for( int i = 0; i < 3; ++i )
	{
		EXPECT_FALSE( m_pUnlocks->SongIsLocked( pSong ) ) << i;
		EXPECT_FALSE( m_pUnlocks->StepsIsLocked( pSong, pHard ) ) << i;
	}
	EXPECT_EQ( LuaEval( "return Seen" ), "nil" );
}

TEST_F( Unlocks, SongLibraryAsksTheUnlocks )
{
	AddSong( "G", "S" );
	WriteFile( "Courses/c.crs", "#COURSE:Locked Course;\n#SONG:G/S:Hard;\n" );
	Load();
	PREFSMAN->m_bUseUnlockSystem.Set( true );
	LoadUnlocks( { { "UnlockNames", "A,B,C" }, { "UnlockA", "song,G/S" }, { "UnlockB", "steps,G/S,hard" },
		{ "UnlockC", "course,Locked Course;code,4" } } );
	Song *pSong = SongS();
	ASSERT_TRUE( pSong );
	const Steps *pHard = pSong->GetStepsByDifficulty( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD );
	Course *pCourse = SONGMAN->GetCourseFromName( "Locked Course" );
	ASSERT_TRUE( pHard );
	ASSERT_TRUE( pCourse );

	// From here the song library's own questions are answered by the manager.
	UnlockManager::ConnectSongLibrary();
	EXPECT_TRUE( SongServices::IsSongLocked( pSong ) );
	EXPECT_TRUE( Song::IsStepsLocked( pSong, pHard ) );
	EXPECT_TRUE( SongServices::IsCourseLocked( pCourse ) );
	std::vector<SongServices::UnlockEntryInfo> v;
	SongServices::GetUnlockEntries( v );
	ASSERT_EQ( v.size(), 3u );
	// Entries come in the order of UnlockNames, so the course of C is the third.
	EXPECT_EQ( v[2].kind, SongServices::UNLOCK_COURSE );
	EXPECT_TRUE( v[2].bLocked );
	m_pUnlocks->UnlockCode( 4 );
	EXPECT_FALSE( SongServices::IsCourseLocked( pCourse ) );

	// The connection is made by a static call and not by the fixture's manager object, so the test
	// undoes it itself. Without it songs and steps count as open and the list of entries is empty.
	UnlockManager::DisconnectSongLibrary();
	EXPECT_FALSE( SongServices::IsSongLocked( pSong ) );
	EXPECT_FALSE( Song::IsStepsLocked( pSong, pHard ) );
	// Emptied first, so that the three entries from before cannot be mistaken for new ones.
	v.clear();
	SongServices::GetUnlockEntries( v );
	EXPECT_TRUE( v.empty() );
}
