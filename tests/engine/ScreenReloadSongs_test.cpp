/*
 * Checks the screen that reloads the songs, first against a miniature library and game state
 * behind the screen hooks, then by running the real tools and reading their log or output. In the
 * fixture tests the screen takes the song pointers out of the game state, calls the ReloadSongs
 * hook, which frees and rebuilds every song, and then points the game state at the new copies.
 * Counters and a fake clock record when the reload ran and how often the loading window was
 * repainted.
 */
#include "core/global.h"
#include "ScreenTestSupport.h"
#include "arch/LoadingWindow/LoadingWindow.h"
#include "charts/Steps.h"
#include "engine/ScreenReloadSongsLoadingWindow.h"
#include "songs/Song.h"
#include "songs/SongLibrary.h"
#include "songs/StepsKey.h"

namespace
{
float g_fFakeClock = 0;
float FakeClock() { return g_fFakeClock; }
}

// A song manager and game state in miniature behind the hooks.
struct ReloadSongs: ScreenFixture
{
	SongListLibrary m_Library;
	std::vector<std::unique_ptr<Song>> m_vpSongs;
	std::set<std::string> m_Folders{ "/Songs/G/One/", "/Songs/G/Two/" };
	GameStateSongs m_GameState;
	int m_iReloads = 0, m_iFramesAtReload = -1, m_iSets = 0;

	// m_vpSongs owns the songs and the library is given raw pointers to them, so the two are
	// always rebuilt together. The set iterates in sorted order, which makes index 0 "One" and
	// index 1 "Two" as long as both folders are present.
	void LoadSongs()
	{
		m_vpSongs.clear();
		m_Library = SongListLibrary();
		for( const std::string &sDir: m_Folders )
		{
			Song *p = new Song;
			p->m_sSongDir = sDir;
			Steps *pSteps = new Steps;
			pSteps->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
			pSteps->SetDifficulty( DIFFICULTY_HARD );
			p->AddSteps( pSteps );
			m_vpSongs.emplace_back( p );
			m_Library.AddSong( p );
		}
	}
	void SetUp() override
	{
		ScreenReloadSongsLoadingWindow::SetClockFn( &FakeClock );
		g_fFakeClock = 0;
		LoadSongs();
		SongLibrary::SetLibrary( &m_Library );
		SCREENHOOKS().GetGameStateSongs = [this]( GameStateSongs &out ) { out = m_GameState; };
		SCREENHOOKS().SetGameStateSongs = [this]( const GameStateSongs &in ) { m_GameState = in; ++m_iSets; };
		// Stands in for the long reload: it notes the frame count on entry, sends progress texts
		// while moving the clock by hand, and then replaces the songs, after which any pointer to
		// an old one is dangling.
		SCREENHOOKS().ReloadSongs = [this]( LoadingWindow *pWindow ) {
			++m_iReloads;
			m_iFramesAtReload = m_Display->m_iFrames;
			// What the game state points at is never used during the reload.
			EXPECT_EQ( m_GameState.pCurSong, nullptr );
			for( int i = 0; i < 1000; ++i )
			{
				g_fFakeClock += 0.0002f;
				pWindow->SetText( ssprintf( "Loading %d", i ) );
			}
			LoadSongs();
		};
		Start();
	}
	void TearDown() override
	{
		// The library is a member of this fixture, so the global pointer to it has to be cleared
		// before the fixture is destroyed.
		SongLibrary::SetLibrary( nullptr );
		ScreenReloadSongsLoadingWindow::SetClockFn( nullptr );
	}
	void PointAt( int iSong )
	{
		m_GameState.pCurSong = m_vpSongs[iSong].get();
		m_GameState.pCurSteps[PLAYER_1] = m_vpSongs[iSong]->GetAllSteps()[0];
	}
};

TEST_F( ReloadSongs, ReloadsInTheSecondUpdateThenMovesOn )
{
	SCREENMAN->SetNewScreen( "ScreenReloadSongs" );
	Frame();
	EXPECT_EQ( m_iReloads, 0 );
	// The first update only draws, so the loading screen is visible before the blocking work
	// starts. The reload hook must later see this same count, which shows it ran before the second
	// frame's draw.
	const int iFramesBefore = m_Display->m_iFrames;
	EXPECT_EQ( iFramesBefore, 1 );
	Frame();
	EXPECT_EQ( m_iReloads, 1 );
	EXPECT_EQ( m_iFramesAtReload, iFramesBefore );
	// 1000 texts over 0.2 seconds: a repaint per 0.05 seconds at most.
	EXPECT_LE( m_Display->m_iFrames - iFramesBefore - 1, 5 ); // less the frame's own draw
	// The lower bound catches a window that never repaints: 0.2 seconds at 0.05 per repaint gives
	// about four, plus the frame's own draw.
	EXPECT_GE( m_Display->m_iFrames - iFramesBefore, 3 );
	EXPECT_EQ( SCREENMAN->GetTopScreen()->GetName(), "ScreenA" );
}

TEST_F( ReloadSongs, TheGameStatePointsAtTheReloadedCopies )
{
	PointAt( 1 ); // "Two"
	m_GameState.pPreferredSong = m_vpSongs[0].get();
	const Song *pOld = m_GameState.pCurSong;
	SCREENMAN->SetNewScreen( "ScreenReloadSongs" );
	Frame();
	Frame();
	ASSERT_NE( m_GameState.pCurSong, nullptr );
	EXPECT_NE( m_GameState.pCurSong, pOld );
	EXPECT_EQ( m_GameState.pCurSong, m_vpSongs[1].get() );
	EXPECT_EQ( m_GameState.pCurSteps[PLAYER_1], m_vpSongs[1]->GetAllSteps()[0] );
	EXPECT_EQ( m_GameState.pCurSteps[PLAYER_2], nullptr );
	EXPECT_EQ( m_GameState.pPreferredSong, m_vpSongs[0].get() );
	// One call empties the game state before the reload and one fills it in afterwards.
	EXPECT_EQ( m_iSets, 2 );
}

TEST_F( ReloadSongs, ASongWhoseFolderIsGoneIsForgotten )
{
	PointAt( 1 );
	// The next LoadSongs then builds only "One", so nothing in the new library matches the
	// remembered song, and its steps have to go with it.
	m_Folders.erase( "/Songs/G/Two/" );
	SCREENMAN->SetNewScreen( "ScreenReloadSongs" );
	Frame();
	Frame();
	EXPECT_EQ( m_GameState.pCurSong, nullptr );
	EXPECT_EQ( m_GameState.pCurSteps[PLAYER_1], nullptr );
}

// The engine's own reload: the song chosen before it is played after it,
// from the reloaded library (the old copies are freed by then).
TEST( ReloadSongsInTheEngine, TheChosenSongIsPlayedFromTheReloadedLibrary )
{
	TestDir home;
	home.WriteFile( "script.txt", "400 left alt down\n401 F4 down\n" );
	setenv( "TREVALION_HOME", home.HostPath().c_str(), 1 );
	int iExit = -1;
	const std::string sOutput = RunTool( "trevalion", "--VideoRenderers=null --SoundDrivers=null --ConstantUpdateDeltaSeconds=0.016667"
		" --player=1 --mode=" + ShellQuote( "style,single;playmode,regular;song,Trevalion Demos/Sunrise Walk;steps,Easy" ) +
		" --metric=Common::InitialScreen=ScreenReloadSongs --metric=ScreenReloadSongs::NextScreen=ScreenGameplay"
		" --InputScript=" + ShellQuote( home.HostPath( "script.txt" ) ), &iExit, true );
	ASSERT_EQ( iExit, 0 ) << sOutput;
	const std::string sLog = home.ReadFile( "Logs/log.txt" );
	// Each search starts where the previous one matched, so the three together prove an order:
	// songs freed, gameplay entered, then a texture loaded from the chosen song's folder.
	const size_t iReload = sLog.find( "SongManager::FreeSongs" );
	ASSERT_NE( iReload, std::string::npos ) << sLog;
	const size_t iGameplay = sLog.find( "SetNewScreen( ScreenGameplay )", iReload );
	ASSERT_NE( iGameplay, std::string::npos ) << sLog;
	EXPECT_NE( sLog.find( "LoadFromTexture( /Songs/Trevalion Demos/Sunrise Walk/", iGameplay ), std::string::npos ) << sLog.substr( iGameplay );
}

// The default theme locks the demo songs: after the engine's reload the
// music selection still opens on the roulette, not on a locked song.
TEST( ReloadSongsInTheEngine, LockedSongsStayLocked )
{
	TestDir home;
	setenv( "TREVALION_HOME", home.HostPath().c_str(), 1 );
	int iExit = -1;
	const std::string sOutput = RunTool( "menutool", "run --screen ScreenReloadSongs --metric ScreenReloadSongs::NextScreen=ScreenSelectMusic"
		" --style single --frames 60 --pref UseUnlockSystem=1", &iExit, true );
	ASSERT_EQ( iExit, 0 ) << sOutput;
	const size_t iSelect = sOutput.find( "screen ScreenSelectMusic" );
	ASSERT_NE( iSelect, std::string::npos ) << sOutput;
	const size_t iMusic = sOutput.find( ": music ", iSelect );
	ASSERT_NE( iMusic, std::string::npos ) << sOutput;
	// 17 is the length of ": music roulette ", so the comparison covers the whole entry, trailing
	// space included.
	EXPECT_EQ( sOutput.compare( iMusic, 17, ": music roulette " ), 0 ) << sOutput.substr( iMusic, 80 );
}
