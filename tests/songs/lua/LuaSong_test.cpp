// The Lua classes of the song library and of sound, run against one small
// library: a song with labels and an unlock text, a player song from a card,
// a course with a secret entry, and sounds on the Null driver.
#include "../SongManagerTest.h"
#include "../../themes/LuaTestSupport.h"
#include "arch/Sound/RageSoundDriver_Null.h"
#include "charts/RadarValues.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "sound/GameSoundManager.h"
#include "sound/RageSound.h"
#include "sound/RageSoundManager.h"
#include "themes/LuaBinding.h"
#include <map>
#include <optional>

namespace
{
// Both functions ignore the slot, so every player counts as having a persistent profile under
// /Card. LoadPlayerSongs( PLAYER_1 ) in SetUp therefore picks up the song written to Card/Songs/P.
CStdString CardDir( ProfileSlot ) { return "/Card"; }
bool Persistent( ProfileSlot ) { return true; }

// Bindings() looks each of these up as a global table.
const char *const CLASSES[] = { "Song", "SongManager", "Course", "Trail", "RageSound", "GameSoundManager" };
}

// Builds the library and the sounds, then hands them to Lua as the globals s, course, snd, snd2
// and loop. The C++ objects stay owned by the fixture, so a test can change or destroy one and see
// what the Lua side makes of it.
class LuaSongBindings: public SongManagerTest
{
protected:
	void SetUp() override
	{
		SongManagerTest::SetUp();
		SongServices::SetIsPersistentProfileFn( Persistent );
		SongServices::SetProfileDirFn( CardDir );
		PREFSMAN->m_bSongEdits.Set( true );
		SOUNDMAN = new RageSoundManager;
		SOUNDMAN->SetDriver( new RageSoundDriver_Null );
		m_pLua.reset( new LuaManager );
		// Taken before SONGMAN and SOUND are created and kept for a later test, because the
		// ResetState below publishes both.
		m_bGlobalsNilBeforeManagers = LuaEval( "return SONGMAN == nil and SOUND == nil" ) == "true";

		AddSong( "G", "S", "#UNLOCK:U;\n" );
		WriteMusic( "Card/Songs/P/m.wav", 1 );
		WriteJX( "Card/Songs/P/s.jx", "#TITLE:P;\n#MUSIC:m.wav;\n" );
		WriteFile( "Courses/x.crs", "#COURSE:X;\n#SONG:G/S:Hard:noshowcourse;\n" );
		Load().LoadPlayerSongs( PLAYER_1 );
		m_pSong = m_pMan->FindSong( "G/S" );
		ASSERT_NE( m_pSong, nullptr );
		// The AddLabel cases count on from these two labels.
		m_pSong->m_Labels = { SongLabel{ 0, "Intro" }, SongLabel{ 4, "Verse" } };
		SOUND = new GameSoundManager;
		WriteMusic( "tone.wav", 1 );
		WriteMusic( "a loop.wav", 1 );
		// emplace builds the sound inside its optional, so a test can destroy it with reset()
		// while the Lua global still refers to it.
		for( auto *p: { &m_Snd, &m_Snd2 } )
			p->emplace().Load( m_Dir.VPath( "tone.wav" ) );
		m_Loop.emplace().Load( m_Dir.VPath( "a loop.wav" ) );
		// Both managers exist by now, so the reset can publish them. The fixture's own globals are
		// set only after it, in the state that the tests run in.
		LUA->ResetState();

		lua_State *L = LUA->Get();
		// PushSelf leaves the object on the stack and lua_setglobal pops it, so the stack is level
		// again after each pair.
		m_pSong->PushSelf( L );
		lua_setglobal( L, "s" );
		m_pMan->GetCourseFromName( "X" )->PushSelf( L );
		lua_setglobal( L, "course" );
		const std::pair<const char *, std::optional<RageSound> *> sounds[] = { { "snd", &m_Snd }, { "snd2", &m_Snd2 }, { "loop", &m_Loop } };
		for( const auto &it: sounds )
		{
			(*it.second)->PushSelf( L );
			lua_setglobal( L, it.first );
		}
		LUA->Release( L );
	}
	void TearDown() override
	{
		// Order matters: the sounds and SOUND go while SOUNDMAN still exists, and SOUNDMAN is
		// deleted last, after the base teardown.
		m_Snd.reset();
		m_Snd2.reset();
		m_Loop.reset();
		m_pLua.reset();
		SAFE_DELETE( SOUND );
		// These hooks are static and would otherwise stay set for the next fixture.
		SongServices::SetIsPersistentProfileFn( nullptr );
		SongServices::SetProfileDirFn( nullptr );
		SongManagerTest::TearDown();
		SAFE_DELETE( SOUNDMAN );
	}

	// For each class, each method's name and the entry its closure runs.
	static std::map<std::string, const void *> Bindings()
	{
		std::map<std::string, const void *> out;
		lua_State *L = LUA->Get();
		for( const char *szClass: CLASSES )
		{
			lua_getglobal( L, szClass );
			// lua_next takes the previous key from the top of the stack, with nil to start, and
			// pushes the next key and value. Popping only the value leaves the key in place for
			// the following step.
			for( lua_pushnil( L ); lua_next( L, -2 ); lua_pop( L, 1 ) )
			{
				// The upvalue lands on top of the value and the key, which puts the key at -3.
				// This needs each table value to be a function with an upvalue; without one
				// nothing is pushed and the indices shift. The keys are strings, so lua_tostring
				// does not convert them in place, which would upset lua_next.
				lua_getupvalue( L, -1, 1 );
				out[std::string( szClass ) + "." + lua_tostring( L, -3 )] = lua_touserdata( L, -1 );
				lua_pop( L, 1 );
			}
			lua_pop( L, 1 );
		}
		LUA->Release( L );
		return out;
	}

	std::unique_ptr<LuaManager> m_pLua;
	bool m_bGlobalsNilBeforeManagers = false;
	Song *m_pSong = nullptr;
	std::optional<RageSound> m_Snd, m_Snd2, m_Loop;
};

// The cases share one Lua state and one song and run in order, so moving one can break others. The
// labels grow from 2 to 3, 4 and 5, and SetNumSpellCards(2) is what makes index 5 fail later with
// "from 0 to 1".
TEST_F( LuaSongBindings, CaseTable )
{
	// An expected text beginning "error: " is matched as the start of the
	// error, the rest as a part of it.
	const struct { const char *szLua, *szExpected; } aCases[] = {
		{ "return SONGMAN:FindSong('G/S'):GetGroupName()", "G" },
		{ "return SONGMAN:FindSong('S') == SONGMAN:FindSong('/G//S/')", "true" },
		{ "return SONGMAN:FindSong('a/b/c') == nil and SONGMAN:FindCourse('') == nil", "true" },
		{ "return SONGMAN:GetRandomSong()", "nil" },
		{ "return s:GetBannerPath()", "nil" },
		{ "s:AddLabel(16); return #s:GetLabels() .. ' ' .. s:GetLabels()[3].Name", "3 Section 3" },
		{ "s:AddLabel(16); return #s:GetLabels()", "4" },
		{ "s:AddLabel(8,'Chorus'); s:AddLabel(8,'Chorus'); return #s:GetLabels()", "5" },
		{ "return s:GetUnlockMethod() .. tostring(s:GetUnlockMethod(6))", "Unil" },
		{ "s:SetNumSpellCards(2); s:SetSpellCardName(0,'A'); s:SetSpellCardColor(1,1,0,0,1)\n"
		  "local c = s:GetSpellCards(); return c[1].Name .. c[2].Color[1] .. tostring(c[1].Difficulty)", "A1nil" },
		{ "return tostring(s):match('^Song %(.+%)$') ~= nil", "true" },
		{ "return course:GetCourseDir()", "/Courses/x.crs" },
		{ "loop:stopmode('Loop'); return loop:GetStopMode()", "loop" },
		{ "return snd:GetVolume()", "-1" },
		{ "return SONGMAN:FindSong()", "error: bad argument #1 to 'FindSong' (string expected, got no value)" },
		{ "snd:SetParam()", "error: bad argument #1 to 'SetParam' (string expected, got no value)" },
		{ "snd:SetParam('Pitch')", "error: bad argument #2 to 'SetParam' (number expected, got no value)" },
		{ "snd:Pause('yes')", "error: bad argument #1 to 'Pause' (boolean expected, got string)" },
		{ "return SONGMAN.FindSong('x')", "error: bad argument #1" },
		{ "return s.GetSongDir(SONGMAN)", "error: bad argument #1" },
		{ "return s:GetStepsByStepsType(40)", "error: bad argument #1 to 'GetStepsByStepsType' (number from 0 to 27 expected" },
		{ "s:SetSpellCardName(5,'x')", "error: bad argument #1 to 'SetSpellCardName' (number from 0 to 1 expected" },
		{ "s:SetNumSpellCards(-1)", "error: bad argument #1 to 'SetNumSpellCards' (number from 0 to 1000 expected" },
		{ "s:SetNumSpellCards(1/0)", "error: bad argument #1 to 'SetNumSpellCards' (number from 0 to 1000 expected" },
		{ "snd:SetSoundPosition(0/0)", "error: bad argument #1 to 'SetSoundPosition' (finite number expected)" },
		{ "return #s:GetStepsByStepsType(0)", "1" },
	};
	// Setters count spell cards from 0 while the returned Lua table counts from 1: name 'A' set on
	// card 0 is read from c[1], and the red value 1 set on card 1 from c[2].Color[1]. With the
	// unset difficulty as nil this gives "A1nil".
	for( const auto &c: aCases )
	{
		const std::string sGot = LuaEval( c.szLua ), sWant = c.szExpected;
		if( sWant.compare( 0, 7, "error: " ) == 0 )
			EXPECT_TRUE( sGot.compare( 0, 7, "error: " ) == 0 && sGot.find( sWant.substr( 7 ) ) != std::string::npos )
				<< c.szLua << "\n  gave: " << sGot;
		else
			EXPECT_EQ( sGot, sWant ) << c.szLua;
	}
	// Chorus is added twice at beat 8, and the second call is logged and dropped. The two unnamed
	// labels at beat 16 were both kept.
	EXPECT_EQ( m_Log->Count( "Label Chorus at beat 8.000000 already exists" ), 1 );
	// 'Loop' with a capital is rejected, so the "loop" read back in that case does not come from
	// the call.
	EXPECT_TRUE( LogHas( "Invalid stop mode ! Given: Loop" ) );
	// Calling with a dot instead of a colon passes the first argument as self. Here that was the
	// string 'x', and below it SONGMAN in place of a song.
	EXPECT_TRUE( LogHas( "isSelf: luaL_typeError, argument 1 should be SongManager" ) );
	EXPECT_TRUE( LogHas( "isSelf: luaL_typeError, argument 1 should be Song" ) );
	EXPECT_EQ( m_pSong->m_SpellCards.size(), 2u ) << "a refused count changes nothing";
}

TEST_F( LuaSongBindings, SoundParametersAsCppSeesThem )
{
	LuaEval( "snd:SetParam('Pitch',1.5); snd2:speed(1.5)" );
	// The rate is kept as the fraction in/out. Cross-multiplying checks in/out = 15/10 in whole
	// numbers, without rounding.
	EXPECT_EQ( m_Snd->GetParams().m_iRateIn * 10, m_Snd->GetParams().m_iRateOut * 15 );
	EXPECT_EQ( m_Snd2->GetParams().m_iRateIn, m_Snd->GetParams().m_iRateIn );
	EXPECT_EQ( m_Snd2->GetParams().m_iRateOut, m_Snd->GetParams().m_iRateOut );

	// This has to be a copy: it holds the old values for comparison after the next call.
	const RageSoundParams before = m_Snd->GetParams();
	// An unknown parameter name raises no Lua error, and the checks below show that it changes no
	// setting either.
	EXPECT_EQ( LuaEval( "snd:SetParam('Nope',3)" ), "nil" );
	const RageSoundParams &after = m_Snd->GetParams();
	EXPECT_EQ( after.m_iRateIn, before.m_iRateIn );
	EXPECT_EQ( after.m_iRateOut, before.m_iRateOut );
	EXPECT_EQ( after.m_fVolume, before.m_fVolume );
	EXPECT_EQ( after.m_fBalance, before.m_fBalance );
	EXPECT_EQ( after.m_fStartSecond, before.m_fStartSecond );

	// Finite values outside the range are clamped, not refused: volume 1e9 becomes 1 and pan -7
	// becomes -1.
	EXPECT_EQ( LuaEval( "snd:volume(1e9); snd:Play(); return snd:IsPlaying()" ), "true" );
	EXPECT_EQ( m_Snd->GetParams().m_fVolume, 1.0f );
	EXPECT_EQ( LuaEval( "snd:pan(-7); return snd:GetPan()" ), "-1" );

	EXPECT_EQ( LuaEval( "SOUND:DimMusic(0.3,2)" ), "nil" );
	EXPECT_EQ( SOUND->GetDimState(), 1 );
}

TEST_F( LuaSongBindings, FreedObjectsRaiseInsteadOfRunning )
{
	// Keeps the card song in the global g beyond its life in C++. The assert matters because a nil
	// g would also raise an error below, but for another reason.
	ASSERT_EQ( LuaEval( "for _, x in ipairs(SONGMAN:GetAllSongs()) do if x:GetSongDir():find('^/Card') then g = x end end\n"
		"return g ~= nil" ), "true" );
	m_pMan->FreeAllLoadedPlayerSongs();
	EXPECT_NE( LuaEval( "return g:GetSongDir()" ).find( "no longer exists" ), std::string::npos );

	// Destroys the C++ sound while the global snd still refers to it; the error must name the
	// class as well.
	m_Snd.reset();
	EXPECT_NE( LuaEval( "return snd:GetVolume()" ).find( "RageSound" ), std::string::npos );
	EXPECT_NE( LuaEval( "return snd:GetVolume()" ).find( "no longer exists" ), std::string::npos );

	// The song manager's global outlives the manager.
	SongManager *pMan = SONGMAN;
	SONGMAN = nullptr;
	EXPECT_NE( LuaEval( "return SONGMAN:GetRandomSong()" ).find( "no longer exists" ), std::string::npos );
	// Put back so that teardown finds the manager it was set up with.
	SONGMAN = pMan;
}

TEST_F( LuaSongBindings, SecretTrailHasUnknownRadarValues )
{
	Course *pCourse = m_pMan->GetCourseFromName( "X" );
	ASSERT_NE( pCourse, nullptr );
	Trail *pTrail = pCourse->GetTrail( STEPS_TYPE_DANCE_SINGLE, COURSE_DIFFICULTY_REGULAR );
	ASSERT_NE( pTrail, nullptr );
	lua_State *L = LUA->Get();
	pTrail->PushSelf( L );
	lua_setglobal( L, "t" );
	LUA->Release( L );
	// rv stays a global so that the C++ code below can fetch the same object.
	EXPECT_EQ( LuaEval( "rv = t:GetRadarValues(); return tostring(rv):match('^RadarValues') ~= nil" ), "true" );
	L = LUA->Get();
	lua_getglobal( L, "rv" );
	const RadarValues *pRV = LuaBinding<RadarValues>::CheckArg( L, -1 );
	ASSERT_NE( pRV, nullptr );
	// The course's only entry is hidden by noshowcourse, so every category must read -1 and give
	// nothing away.
	for( int i = 0; i < NUM_RADAR_CATEGORIES; ++i )
		EXPECT_EQ( (*pRV)[(RadarCategory) i], -1 ) << i;
	lua_pop( L, 1 );
	LUA->Release( L );
}

TEST_F( LuaSongBindings, ResetsBindTheSameAndPublishTheManagers )
{
	EXPECT_TRUE( m_bGlobalsNilBeforeManagers );
	EXPECT_EQ( LuaEval( "return tostring(SONGMAN):match('^SongManager') ~= nil and tostring(SOUND):match('^GameSoundManager') ~= nil" ), "true" );
	const auto first = Bindings();
	// These two guard the comparison below, which would also pass if both maps were empty.
	EXPECT_GT( first.count( "Song.AddLabel" ), 0u );
	EXPECT_GT( first.count( "GameSoundManager.DimMusic" ), 0u );
	LUA->ResetState();
	LUA->ResetState();
	// Compares entry addresses as well as names, so a method that is lost, added or bound to
	// another function by a reset shows up.
	EXPECT_EQ( Bindings(), first );
	EXPECT_EQ( LuaEval( "return SONGMAN:FindSong('G/S'):GetGroupName()" ), "G" );
}

TEST_F( LuaSongBindings, EmptyLibraryHasNoSongs )
{
	SongManager empty;
	SONGMAN = &empty;
	// The reset makes the Lua global refer to the manager just put in SONGMAN.
	LUA->ResetState();
	EXPECT_EQ( LuaEval( "return #SONGMAN:GetAllSongs()" ), "0" );
	// Restored before the local manager goes out of scope, or SONGMAN would dangle.
	SONGMAN = m_pMan.get();
}
