#include "core/global.h"
#include "TestSupport.h"
#include "ScopedDisplay.h"
#include "display/RageDisplay_Null.h"
#include "ScreenTestSupport.h"
#include "../online/NetTestSupport.h"
#include "engine/EngineMain.h"
#include "arcade/Bookkeeper.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "gamestate/StatsManager.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "io/UsbBoardError.h"
#include <gtest/gtest.h>
#include <filesystem>

namespace
{
// The engine started in this process on the null renderer, its first screen
// a recording screen, then the game loop until the script's Alt+F4.
std::vector<std::string> RunLoop( const std::string &sScript, const std::vector<std::string> &asExtraArgs = {},
	const std::function<void()> &BeforeLoop = nullptr, const std::function<void()> &AfterLoop = nullptr )
{
	TestDir home;
	home.WriteFile( "script.txt", sScript );
	setenv( "TREVALION_HOME", home.HostPath().c_str(), 1 );
	std::vector<std::string> asArgs = { "trevalion", "--VideoRenderers=null", "--SoundDrivers=null",
		"--ConstantUpdateDeltaSeconds=0.02", "--metric=Common::InitialScreen=ScreenRec",
		"--metric=ScreenRec::Class=ScreenRecording", "--InputScript=" + home.HostPath( "script.txt" ) };
	asArgs.insert( asArgs.end(), asExtraArgs.begin(), asExtraArgs.end() );
	std::vector<char *> argv;
	for( std::string &s: asArgs )
		argv.push_back( &s[0] );
	argv.push_back( nullptr );

	// The start-up makes the file manager of its own.
	SAFE_DELETE( FILEMAN );
	ScreenEvents().clear();
	ClearQuitRequest();
	StartUpGame( (int) asArgs.size(), argv.data() );
	if( BeforeLoop )
		BeforeLoop();
	GameLoop();
	if( AfterLoop )
		AfterLoop();
	ShutdownGame();
	return ScreenEvents();
}

// The events that start with one of the prefixes, in order.
std::vector<std::string> Only( const std::vector<std::string> &asEvents, const std::vector<std::string> &asPrefixes )
{
	std::vector<std::string> out;
	for( const std::string &s: asEvents )
		for( const std::string &p: asPrefixes )
			if( s.compare( 0, p.size(), p ) == 0 )
				out.push_back( s );
	return out;
}
}

// The constant delta reaches the screen every frame; the debug keys warp it,
// and tab with backquote stops time while frames are still drawn.
TEST( EngineGameLoop, ConstantDeltaAndTimeWarps )
{
	const std::vector<std::string> asEvents = RunLoop(
		"1 tab down\n2 tab up\n"
		"2 left shift down\n2 tab down\n3 tab up\n3 left shift up\n"
		"3 ` down\n4 ` up\n"
		"4 left shift down\n4 ` down\n5 ` up\n5 left shift up\n"
		"5 tab down\n5 ` down\n7 tab up\n7 ` up\n"
		"8 left alt down\n8 F4 down\n" );
	const std::vector<std::string> asUpdates = Only( asEvents, { "update ScreenRec" } );
	// The update after a screen load is zeroed by the screen manager.
	const std::vector<std::string> asExpected = { "update ScreenRec 0", "update ScreenRec 0.08", "update ScreenRec 0.2",
		"update ScreenRec 0.005", "update ScreenRec 0.002", "update ScreenRec 0", "update ScreenRec 0",
		"update ScreenRec 0.02", "update ScreenRec 0.02" };
	EXPECT_EQ( asUpdates, asExpected );
	// Drawing went on while time stood still.
	EXPECT_EQ( Only( asEvents, { "draw ScreenRec" } ).size(), asUpdates.size() );
}

// A key pressed in the frame the screen is made reaches it after its first
// update; a coin is counted and the screen still sees it.
TEST( EngineGameLoop, InputAfterTheFirstUpdateAndCoins )
{
	int iCoins = 0, iBooked = 0;
	CStdString sSystemMessage;
	const std::vector<std::string> asEvents = RunLoop( "0 escape down\n0 escape up\n3 F1 down\n4 F1 up\n6 left alt down\n6 F4 down\n",
		{ "--netip=192.0.2.1" }, nullptr, [&] {
			iCoins = GAMESTATE->m_iCoins;
			iBooked = BOOKKEEPER->GetCoinsTotal( false );
			sSystemMessage = SCREENMAN->GetCurrentSystemMessage();
		} );
	EXPECT_EQ( iCoins, 1 );
	EXPECT_EQ( iBooked, 1 );
	// No network client yet: the connection asked for fails, and says so.
	EXPECT_EQ( sSystemMessage, "Connection failed." );
	const std::vector<std::string> asSeen = Only( asEvents, { "update ScreenRec", "MenuBack", "MenuCoin" } );
	ASSERT_GE( asSeen.size(), 3u );
	EXPECT_EQ( asSeen[0], "update ScreenRec 0" );
	EXPECT_EQ( asSeen[1], "MenuBack ScreenRec P1" );
	EXPECT_NE( std::find( asSeen.begin(), asSeen.end(), "MenuCoin ScreenRec P1" ), asSeen.end() );
}

// The start-up sorts the courses for the ranking: those the ranking shows
// first, then the short ones, then the long ones.
TEST( EngineGameLoop, StartUpSortsTheRankingCourses )
{
	std::vector<std::pair<CStdString, int>> aKeys;
	RunLoop( "2 left alt down\n2 F4 down\n", { "--metric=ScreenRanking::CoursesToShow=Courses/Trevalion Demos/Demo Tour.crs" },
		[&] {
			std::vector<Course *> apCourses;
			SONGMAN->GetAllCourses( apCourses, false );
			for( const Course *p: apCourses )
				aKeys.emplace_back( p->m_sFilePath, p->m_iRankingSortKey );
		} );
	ASSERT_FALSE( aKeys.empty() );
	for( const auto &k: aKeys )
		EXPECT_EQ( k.second, k.first == "Courses/Trevalion Demos/Demo Tour.crs" ? 1 : 2 ) << k.first;
}

// While the window lacks focus, the frame's events are dropped.
TEST( EngineGameLoop, EventsWithoutFocusAreDropped )
{
	const ScreenMessage SM_Quit = SM_User + 100;
	Behaviours()["ScreenRec"].OnMessage = [&]( ScreenRecording &, ScreenMessage sm ) {
		if( sm == SM_Quit )
			RequestQuit();
	};
	const std::vector<std::string> asEvents = RunLoop( "2 escape down\n3 escape up\n", {}, [&] {
		FocusChanged( false );
		SCREENMAN->PostMessageToTopScreen( SM_Quit, 0.1f );
	} );
	FocusChanged( true );
	Behaviours().erase( "ScreenRec" );
	EXPECT_TRUE( Only( asEvents, { "MenuBack" } ).empty() );
	EXPECT_FALSE( Only( asEvents, { "update ScreenRec" } ).empty() );
}

// An await holds the script's frame (and every key after it) until the file
// holds the text; a second await of the same text needs a second one. The
// screen writes the file at 0.1 s (frame 5) and adds to it at 0.3 s.
TEST( EngineGameLoop, AwaitHoldsTheScriptUntilTheFileHoldsTheText )
{
	TestDir other;
	const std::string sPath = other.HostPath( "log.txt" );
	const ScreenMessage SM_Write = SM_User + 101;
	Behaviours()["ScreenRec"].OnMessage = [&]( ScreenRecording &, ScreenMessage sm ) {
		if( sm == SM_Write )
			other.WriteFile( "log.txt", other.ReadFile( "log.txt" ) + "... SetNewScreen( X ) ..." );
	};
	const std::vector<std::string> asEvents = RunLoop( "1 await " + sPath + " SetNewScreen( X )\n1 escape down\n2 escape up\n"
		"3 await " + sPath + " SetNewScreen( X )\n3 escape down\n4 escape up\n5 left alt down\n5 F4 down\n",
		{}, [&] {
			SCREENMAN->PostMessageToTopScreen( SM_Write, 0.1f );
			SCREENMAN->PostMessageToTopScreen( SM_Write, 0.3f );
		} );
	Behaviours().erase( "ScreenRec" );
	// The updates before each Back.
	std::vector<int> aiUpdatesBefore;
	int iUpdates = 0;
	for( const std::string &s: Only( asEvents, { "update ScreenRec", "MenuBack" } ) )
		if( s.rfind( "MenuBack", 0 ) == 0 )
			aiUpdatesBefore.push_back( iUpdates );
		else
			++iUpdates;
	ASSERT_EQ( aiUpdatesBefore.size(), 2u );
	EXPECT_GE( aiUpdatesBefore[0], 5 );
	EXPECT_LT( aiUpdatesBefore[0], 10 );
	EXPECT_GE( aiUpdatesBefore[1], 15 );
}

// Keys by music time wait for gameplay: a menu's music sample (here the
// music seconds set by hand) does not send them.
TEST( EngineGameLoop, TimedKeysWaitForGameplay )
{
	const std::vector<std::string> asEvents = RunLoop( "@1 escape down\n@1.1 escape up\n6 left alt down\n6 F4 down\n", {},
		[] { GAMESTATE->m_fMusicSeconds = 12.5f; } );
	EXPECT_TRUE( Only( asEvents, { "MenuBack" } ).empty() );
	EXPECT_FALSE( Only( asEvents, { "update ScreenRec" } ).empty() );
}

// A board thread's error text, raised while it reconnects, shows once as the
// system message and is taken from the board.
TEST( EngineGameLoop, BoardErrorShowsAsASystemMessage )
{
	CStdString sShown, sLeft = "x";
	RunLoop( "4 left alt down\n4 F4 down\n", {}, [] {
			UsbBoardError::Reset();
			UsbBoardError::SetText( "I/O error" );
		},
		[&] {
			sShown = SCREENMAN->GetCurrentSystemMessage();
			sLeft = UsbBoardError::GetText();
		} );
	UsbBoardError::Reset();
	EXPECT_EQ( sShown, "I/O error" );
	EXPECT_EQ( sLeft, "" );
}

// In event mode the theme's "BackInEventMode" code, stepped on the pad keys,
// reaches the screen as player 1's Back (a first press: Back on a tap needs
// "DelayedBack" off); out of event mode the same keys are only moves.
TEST( EngineGameLoop, BackInEventModeCodeBacksOut )
{
	for( const bool bEventMode: { true, false } )
	{
		SCOPED_TRACE( bEventMode ? "event mode" : "no event mode" );
		const std::vector<std::string> asEvents = RunLoop(
			"2 left down\n3 left up\n4 right down\n5 right up\n8 left alt down\n8 F4 down\n",
			{ bEventMode ? "--EventMode=1" : "--EventMode=0", "--DelayedBack=0", "--metric=CodeDetector::BackInEventMode=Left,Right" } );
		const std::vector<std::string> asMenu = Only( asEvents, { "MenuBack", "MenuLeft" } );
		const std::vector<std::string> asWant = bEventMode ?
			std::vector<std::string>{ "MenuLeft ScreenRec P1", "MenuBack ScreenRec P1" } :
			std::vector<std::string>{ "MenuLeft ScreenRec P1" };
		EXPECT_EQ( asMenu, asWant );
	}
}

// The music manager's song timer moves the game state's song position: with
// no music playing, by the frame time.
TEST( EngineGameLoop, SongTimerMovesTheGameStatesSongPosition )
{
	const ScreenMessage SM_Look = SM_User + 102;
	float fSeconds = -1;
	Behaviours()["ScreenRec"].OnMessage = [&]( ScreenRecording &, ScreenMessage sm ) {
		if( sm == SM_Look )
			fSeconds = GAMESTATE->m_fMusicSeconds;
	};
	RunLoop( "20 left alt down\n20 F4 down\n", {}, [] {
		GAMESTATE->m_fMusicSeconds = 0;
		SCREENMAN->PostMessageToTopScreen( SM_Look, 0.2f );
	} );
	Behaviours().erase( "ScreenRec" );
	EXPECT_GT( fSeconds, 0.15f );
	EXPECT_LT( fSeconds, 0.35f );
}

// Online, the step-status report of a judged step carries that step's
// offset, as (seconds + 16.384) x 2000: here a tap a little early.
TEST( EngineGameLoop, StepStatusCarriesTheStepsOffset )
{
	TestDir songs;
	// 120 BPM, offset 0: the tap of beat 8 lies at 4 s.
	songs.WriteFile( "Net/Step/step.jx", "#TITLE:Step;\n#MUSIC:music.ogg;\n#OFFSET:0;\n#BPMS:0=120;\n"
		"#NOTES:\n dance-single:\n x:\n Easy:\n 1:\n 0,0,0,0,0:\n"
		"0000\n0000\n0000\n0000\n,\n0000\n0000\n0000\n0000\n,\n1000\n0000\n0000\n0000\n,\n0000\n0000\n0000\n0001\n;\n" );
	std::filesystem::copy_file( std::filesystem::path( TREVALION_SOURCE_DIR ) / "Songs/Trevalion Demos/Sunrise Walk/sunrise-walk.ogg",
		songs.HostPath( "Net/Step/music.ogg" ) );
	// Both start requests (the stage loading, then the song) are let through.
	ScriptedServer peer( "expect 2\nsend 130 u8:1 nt:Peer\ntrace\nexpect 3 30\nsend 131\nexpect 3 30\nsend 131\nexpect 99 60\n" );
	std::vector<float> afJudged;
	RunLoop( "@3.97 left down\n@4.1 left up\n@4.3 left alt down\n@4.3 F4 down\n6000 left alt down\n6000 F4 down\n",
		{ "--netip=" + peer.Address(), "--AdditionalSongFolders=" + songs.HostPath(), "--AutogenSteps=0" }, [] {
			Song *pSong = SONGMAN->FindSong( "Net", "Step" );
			ASSERT_NE( pSong, nullptr );
			GAMESTATE->JoinPlayer( PLAYER_1 );
			GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
			GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
			GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
			GAMESTATE->m_pCurSong.Set( pSong );
			GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSong->GetAllSteps()[0] );
			SCREENMAN->SetNewScreen( "ScreenGameplay" );
		}, [&] { afJudged = STATSMAN->m_CurStageStats.m_player[PLAYER_1].vfStepOffsets; } );
	const std::string sTranscript = peer.Transcript();
	// "got [5, player and judgment, grade, score, combo, life, offset]".
	std::vector<int> aiOffsets;
	for( size_t i = sTranscript.find( "got [5, " ); i != std::string::npos; i = sTranscript.find( "got [5, ", i + 1 ) )
	{
		int a[6];
		if( sscanf( sTranscript.c_str() + i, "got [5, %d, %d, %d, %d, %d, %d]", &a[0], &a[1], &a[2], &a[3], &a[4], &a[5] ) == 6 && a[5] != 0 )
			aiOffsets.push_back( a[5] );
	}
	ASSERT_EQ( aiOffsets.size(), 1u ) << sTranscript;
	ASSERT_EQ( afJudged.size(), 1u );
	// The judged offset, early, in milliseconds.
	EXPECT_LT( afJudged[0], -5 );
	EXPECT_NEAR( aiOffsets[0] / 2000.0f - 16.384f, afJudged[0] / 1000, 0.001f ) << aiOffsets[0];
}

// While editing a coin is not counted but still reaches the screen; Alt+Enter
// toggles the window mode once and the screen does not see the Enter.
TEST( EngineGameLoop, CoinWhileEditingAndWindowModeKey )
{
	int iCoins = -1;
	bool bWindowed = false;
	std::unique_ptr<MessageRecorder> pRecorder;
	const std::vector<std::string> asEvents = RunLoop(
		"2 F1 down\n3 F1 up\n4 left alt down\n5 enter down\n6 enter up\n7 left alt up\n8 left alt down\n9 F4 down\n",
		{ "--Windowed=0" },
		[&] {
			GAMESTATE->m_bEditing = true;
			pRecorder.reset( new MessageRecorder( { "WindowedChanged", "CoinInserted" } ) );
		},
		[&] {
			iCoins = GAMESTATE->m_iCoins;
			bWindowed = PREFSMAN->m_bWindowed;
		} );
	EXPECT_EQ( iCoins, 0 );
	EXPECT_TRUE( bWindowed );
	EXPECT_EQ( pRecorder->m_asReceived, std::vector<std::string>{ "WindowedChanged" } );
	EXPECT_EQ( Only( asEvents, { "MenuCoin", "MenuStart" } ), std::vector<std::string>{ "MenuCoin ScreenRec P1" } );
}

// A screenshot that cannot be written gives no name and the invalid sound; a
// written one the screenshot sound.
TEST( EngineGameLoop, ScreenshotFailurePlaysTheInvalidSound )
{
	CStdString sFailed = "x", sWritten;
	int iInvalid = 0, iShutter = 0;
	RunLoop( "2 left alt down\n2 F4 down\n", {}, nullptr, [&] {
		// A file where the folder would be.
		RageFile f;
		ASSERT_TRUE( f.Open( "Blocked", RageFile::WRITE ) );
		f.Write( "x" );
		f.Close();
		sFailed = SaveScreenshot( "Blocked/", true, false, -1 );
		iInvalid = SCREENMAN->GetTimesPlayed( ScreenManager::SOUND_INVALID );
		sWritten = SaveScreenshot( "Screenshots/", false, false, -1 );
		iShutter = SCREENMAN->GetTimesPlayed( ScreenManager::SOUND_SCREENSHOT );
	} );
	EXPECT_EQ( sFailed, "" );
	EXPECT_EQ( iInvalid, 1 );
	EXPECT_EQ( sWritten, "screen00000.png" );
	EXPECT_EQ( iShutter, 1 );
}

// The service button acts only once held until it repeats, and never on a
// system-menu screen.
TEST( EngineGameLoop, HeldServiceButtonOpensTheOperatorMenu )
{
	struct Case
	{
		const char *szScript;
		std::vector<std::string> asExtraArgs;
		const char *szTopScreen;
		const char *szMessage;
	};
	const std::string sGameMenu = "--metric=ScreenRec::AllowOperatorMenuButton=1";
	const Case aCases[] = {
		{ "2 scroll lock down\n3 scroll lock up\n30 left alt down\n30 F4 down\n", { sGameMenu }, "ScreenRec", "" },
		{ "2 scroll lock down\n40 scroll lock up\n50 left alt down\n50 F4 down\n", { sGameMenu }, "ScreenOptionsMenu",
			"Service switch pressed" },
		{ "2 scroll lock down\n40 scroll lock up\n50 left alt down\n50 F4 down\n", { "--metric=ScreenRec::AllowOperatorMenuButton=0" },
			"ScreenRec", "" },
	};
	for( const Case &c: aCases )
	{
		CStdString sTop, sMessage;
		RunLoop( c.szScript, c.asExtraArgs, nullptr, [&] {
			sTop = SCREENMAN->GetTopScreen()->GetName();
			sMessage = SCREENMAN->GetCurrentSystemMessage();
		} );
		EXPECT_EQ( sTop, c.szTopScreen ) << c.szScript;
		EXPECT_EQ( sMessage, c.szMessage ) << c.szScript;
	}
}

namespace
{
float g_fSkipClock = 0;
float SkipClock() { return g_fSkipClock; }
}

// At a steady 60 FPS a frame off by more than 2 ms, yet less than 100 ms, is
// logged; one close to the expected time or far from it is not.
TEST( EngineGameLoop, LogSkipsLogsOnlyIrregularFrames )
{
	LogCapture log;
	ScopedInputFilter prefs;
	PREFSMAN->m_bLogSkips.Set( true );
	RageDisplay::SetStatsClockFn( SkipClock );
	VideoModeParams p;
	p.width = 640;
	p.height = 480;
	p.rate = 60;
	ScopedDisplay<RageDisplay_Null> display( p );
	display->ResetStats();
	for( int iFrame = 0; iFrame < 60; ++iFrame )
	{
		display->BeginFrame();
		g_fSkipClock = ( iFrame + 1 ) / 60.0f;
		display->EndFrame();
	}
	RageDisplay::SetStatsClockFn( nullptr );
	ASSERT_EQ( display->GetFPS(), 60 );

	// The first call at a rate only remembers it.
	CheckGameLoopTimerSkips( 0.0267f );
	EXPECT_FALSE( log.Has( "GameLoop timer skip" ) );
	for( float f: { 0.0267f, 0.0170f, 0.2f } )
		CheckGameLoopTimerSkips( f );
	EXPECT_EQ( log.Count( "GameLoop timer skip" ), 1 ) << log.Text();
	EXPECT_TRUE( log.Has( "GameLoop timer skip: 60 FPS, expected 0.017, got 0.027 (0.010 difference)" ) ) << log.Text();
}
