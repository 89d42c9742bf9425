#include "core/global.h"
#include "../gamestate/ScoringTestSupport.h"
#include "ScopedDisplay.h"
#include "arcade/Bookkeeper.h"
#include "arch/InputHandler/InputHandler_HBT.h"
#include "archutils/SerialPorts.h"
#include "charts/GameManager.h"
#include "config/XmlFile.h"
#include "engine/EngineMain.h"
#include "engine/ScreenHooks.h"
#include "gamestate/PlayerState.h"
#include "gamestate/Profile.h"
#include "gamestate/UnlockManager.h"
#include "../sound/SoundTestUtil.h"
#include "songs/Course.h"
#include "songs/SongManager.h"
#include "songs/SongServices.h"
#include "songs/Trail.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
// The game state over a theme, with the seams the engine fills for it.
struct EngineSeams: ScoringFixture, ::testing::Test
{
	EngineSeams()
	{
		ConnectEngineSeams();
		m_pGS->m_pCurGame = GameManager::StringToGame( "dance" );
	}
	~EngineSeams() override { DisconnectEngineSeams(); }
	GameState &gs() { return *m_pGS; }
};
}

// Random course trails are seeded with the stage seed: each game, and each
// stage in it, draws its own.
TEST_F( EngineSeams, StageSeedFollowsTheGame )
{
	std::set<int> seen;
	for( int i = 0; i < 3; ++i )
	{
		gs().Reset();
		EXPECT_EQ( SongServices::GetStageSeed(), gs().m_iStageSeed );
		seen.insert( SongServices::GetStageSeed() );
		gs().BeginStage();
		EXPECT_EQ( SongServices::GetStageSeed(), gs().m_iStageSeed );
		seen.insert( SongServices::GetStageSeed() );
	}
	EXPECT_EQ( seen.size(), 6u );
}

// Each game begins with the song library's random lists drawn again: a
// random pick finds a song, and a random course chooses its songs anew.
TEST_F( EngineSeams, EachGameDrawsTheRandomListsAgain )
{
	for( int i = 0; i < 8; ++i )
	{
		const std::string sDir = ssprintf( "Songs/G/S%d/", i );
		Write( sDir + "m.wav", SoundTest::MakeWav16( 8000, 1, std::vector<int16_t>( 8000, 0 ) ) );
		Write( sDir + ssprintf( "S%d.jx", i ), ssprintf( "#TITLE:S%d;\n#MUSIC:m.wav;\n#BPMS:0=120;\n"
			"#NOTES:dance-single::Hard:5::\n1000\n0000\n0000\n0000\n;\n", i ) );
	}
	Write( "Courses/G/r.crs", "#COURSE:R;\n#SONG:*:Hard;\n#SONG:*:Hard;\n#SONG:*:Hard;\n" );
	SongManager songs;
	SONGMAN = &songs;
	songs.SetLoadThreads( 1 );
	songs.InitAll( nullptr );
	ASSERT_EQ( songs.GetAllSongs().size(), 8u );
	Course *pCourse = songs.FindCourseByTitle( "R" );
	ASSERT_NE( pCourse, nullptr );

	std::set<std::vector<Song *>> trails;
	for( int iGame = 0; iGame < 4; ++iGame )
	{
		gs().Reset();
		EXPECT_NE( songs.GetRandomSong(), nullptr );
		const Trail *pTrail = pCourse->GetTrail( STEPS_TYPE_DANCE_SINGLE );
		ASSERT_NE( pTrail, nullptr );
		std::vector<Song *> vpSongs;
		for( const TrailEntry &e: pTrail->m_vEntries )
			vpSongs.push_back( e.m_pSong );
		trails.insert( vpSongs );
	}
	EXPECT_GT( trails.size(), 1u );
	SONGMAN = nullptr;
}

// The end of a game puts the coin books on the disk.
TEST_F( EngineSeams, EndOfAGameWritesTheBooks )
{
	Bookkeeper books;
	BOOKKEEPER = &books;
	EXPECT_FALSE( m_Root.Exists( "Data/Coins.xml" ) );
	gs().JoinPlayer( PLAYER_1 );
	m_Stats.m_vPlayedStageStats.push_back( m_Stats.m_CurStageStats );
	gs().EndGame();
	EXPECT_TRUE( m_Root.Exists( "Data/Coins.xml" ) );
	BOOKKEEPER = nullptr;
}

// The shader references a theme gave a player's field are handed back to
// the display when the game resets: the program is deleted with the last.
TEST_F( EngineSeams, ResetGivesTheShaderReferencesBack )
{
	ScopedRecordingDisplay display;
	RageShaderProgram *pProgram = DISPLAY->CreateShaderProgram( "v", "v.vert", "f", "f.frag" );
	ASSERT_NE( pProgram, nullptr );
	PlayerState &p1 = ps( PLAYER_1 );
	for( void **pp: { &p1.m_pArrowShader, &p1.m_pHoldShader, &p1.m_pReceptorShader, &p1.m_pArrowPathShader } )
		*pp = DISPLAY->ShaderAddRef( pProgram );
	DISPLAY->ShaderRelease( pProgram );
	ASSERT_TRUE( display->GetShader( 1 ) );
	gs().Reset();
	EXPECT_EQ( p1.m_pArrowShader, nullptr );
	EXPECT_EQ( p1.m_pArrowPathShader, nullptr );
	EXPECT_FALSE( display->GetShader( 1 ) );
}

// Bad pad data asks for the pads' thread to restart: the game state's next
// update does it while the pads are connected, and clears the request.
TEST_F( EngineSeams, PadThreadRestartsOnRequest )
{
	m_Prefs.m_bHBTConnected.Set( true );
	{
		InputHandler_HBT hbt;
		HBT = &hbt;
		gs().Update( 0 );
		EXPECT_FALSE( m_Log.Has( "Shutting down HBT thread ..." ) );
		hbt.m_bResetRequested = true;
		gs().Update( 0 );
		EXPECT_FALSE( hbt.m_bResetRequested );
		EXPECT_EQ( m_Log.Count( "Shutting down HBT thread ..." ), 1 );
		EXPECT_EQ( m_Log.Count( "HBT thread shut down." ), 1 );

		// Not connected: the request waits.
		m_Prefs.m_bHBTConnected.Set( false );
		hbt.m_bResetRequested = true;
		gs().Update( 0 );
		EXPECT_TRUE( hbt.m_bResetRequested );
		EXPECT_EQ( m_Log.Count( "Shutting down HBT thread ..." ), 1 );
	}
	EXPECT_EQ( HBT, nullptr );
	SerialPorts::SetDevices( {} );
}

// A player's default modifiers loaded from Stats.xml must start with a
// speed the theme's speed list offers (by name or by modifier) or one of
// the player's own; otherwise the preference's defaults take their place.
TEST_F( EngineSeams, LoadedDefaultSpeedMustBeOffered )
{
	AddMetrics( "[ScreenOptionsMaster]\nSpeed=2\nSpeed,1=mod,1x;name,x1\nSpeed,2=mod,2x;name,x2\n" );
	m_Prefs.m_sDefaultModifiers.Set( "1.5x" );
	struct Case { const char *szMods; std::vector<CStdString> vsOwn; const char *szLoaded; };
	const Case cases[] = {
		{ "2x, Reverse", {}, "2x, Reverse" },
		{ "x1", {}, "x1" },
		{ "4x, Reverse", {}, "1.5x" },
		{ "4x, Reverse", { "4x" }, "4x, Reverse" },
		{ "2X", {}, "1.5x" }, // case counts
		// At 1x the text names no speed: the player's modifiers stay.
		{ "Reverse, Hidden", {}, "Reverse, Hidden" },
	};
	for( const Case &c: cases )
	{
		Profile saved;
		saved.SetDefaultModifiers( "dance", c.szMods );
		std::unique_ptr<XmlNode> pTree( saved.SaveStatsXmlCreateNode() );
		Profile loaded;
		loaded.m_sAdditionalSpeedMods = c.vsOwn;
		loaded.LoadStatsXmlFromNode( pTree.get() );
		CStdString s;
		loaded.GetDefaultModifiers( "dance", s );
		EXPECT_EQ( s, c.szLoaded ) << c.szMods;
	}
	EXPECT_EQ( m_Log.Count( "does not exist in the list of possible speed mods, using default..." ), 2 );
}

// A song reload frees the songs the unlock entries point at: they find the
// new copies (a locked song stays locked, the code look-up finds it), and a
// song's unlock script is read again from its file.
TEST_F( EngineSeams, ASongReloadKeepsTheUnlocksAndReadsTheirScriptsAgain )
{
	AddMetrics( "[Unlocks]\nUnlockNames=B\nUnlockB=song,G/B;ArcadePoints,100;code,4\n" );
	for( const char *szSong: { "A", "B" } )
	{
		const std::string sDir = ssprintf( "Songs/G/%s/", szSong );
		Write( sDir + "m.wav", SoundTest::MakeWav16( 8000, 1, std::vector<int16_t>( 8000, 0 ) ) );
		Write( sDir + "s.jx", ssprintf( "#TITLE:%s;\n#MUSIC:m.wav;\n#BPMS:0=120;\n%s"
			"#NOTES:dance-single::Hard:5::\n1000\n0000\n0000\n0000\n;\n", szSong, *szSong == 'A' ? "#UNLOCK:lock.lua;\n" : "" ) );
	}
	Write( "Songs/G/A/lock.lua", "return false" );
	SongManager songs;
	SONGMAN = &songs;
	songs.SetLoadThreads( 1 );
	songs.InitAll( nullptr );
	PREFSMAN->m_bUseUnlockSystem.Set( true );
	UnlockManager unlocks;
	UNLOCKMAN = &unlocks;
	ASSERT_TRUE( unlocks.SongIsLocked( songs.FindSong( "G/A" ) ) );
	ASSERT_TRUE( unlocks.SongIsLocked( songs.FindSong( "G/B" ) ) );

	Write( "Songs/G/A/lock.lua", "return true" );
	const Song *pOldB = songs.FindSong( "G/B" );
	SCREENHOOKS().ReloadSongs( nullptr );
	const Song *pB = songs.FindSong( "G/B" );
	ASSERT_NE( pB, nullptr );
	EXPECT_NE( pB, pOldB );
	ASSERT_EQ( unlocks.GetEntries().size(), 1u );
	EXPECT_EQ( unlocks.GetEntries()[0].m_pSong, pB );
	EXPECT_TRUE( unlocks.SongIsLocked( pB ) );
	EXPECT_EQ( unlocks.FindEntryID( "G/B" ), 4 );
	EXPECT_FALSE( unlocks.SongIsLocked( songs.FindSong( "G/A" ) ) );
	UNLOCKMAN = nullptr;
	SONGMAN = nullptr;
}
