#include "core/global.h"
#include "EditorHarness.h"
#include "RecordingSoundDriver.h"
#include "../themes/LuaTestSupport.h"
#include "display/OpenGL/RageDisplay_OGL.h"
#include "config/PrefsManager.h"
#include "editor/EditMenus.h"
#include "gamestate/GameState.h"
#include "sound/GameSoundManager.h"
#include "themes/MessageManager.h"
#include <gtest/gtest.h>

namespace
{
struct Watcher: IMessageSubscriber
{
	std::vector<std::string> v;
	explicit Watcher( const std::vector<std::string> &asNames )
	{
		for( const std::string &s: asNames )
			MESSAGEMAN->Subscribe( this, s );
	}
	~Watcher() override
	{
		for( const std::string &s: { "StepP1", "DisqualifyPlayer1", "AutoPlayChanged", "MenuLeftP1Press", "MenuLeftP1Lift" } )
			MESSAGEMAN->Unsubscribe( this, s );
	}
	void HandleMessage( const CStdString &s ) override { v.push_back( s ); }
	int Count( const std::string &s ) const { return (int) std::count( v.begin(), v.end(), s ); }
};

// Sunrise Walk's stand-in at offset 0 and 120 BPM: a beat is 0.5 s, 30 frames.
struct EditorPlayTest: public ::testing::Test
{
	std::unique_ptr<EditorHarness> h;
	void Start( const std::vector<std::string> &asPrefs = {} )
	{
		h.reset();
		h.reset( new EditorHarness( 2, {}, asPrefs ) );
		const std::string s = "0000 0000 0000 0000 , 0000 0000 0000 0000";
		ASSERT_TRUE( h->LoadJX( EditorHarness::SmallSong( { "Easy:demo:" + s } ) ) );
		h->Open( DIFFICULTY_EASY );
		ASSERT_NE( h->Edit(), nullptr );
	}
	NoteData &Chart() { return h->Edit()->GetNoteDataForEdit(); }
	void Area( int iCode ) { h->Edit()->HandleAreaMenuChoice( iCode, {}, true ); }
	void StepKey( int iKey )
	{
		h->Step( iKey, true );
		h->Step( iKey, false );
	}
	// Frames until the run ends by itself (the cursor 4 beats past the end).
	bool FramesUntilEditing( int iLimit = 2000 )
	{
		for( int i = 0; i < iLimit && h->Edit()->GetEditState() != STATE_EDITING; ++i )
			h->Frames( 1 );
		return h->Edit()->GetEditState() == STATE_EDITING;
	}
};

TEST_F( EditorPlayTest, RecordingStartsOneMeasureBeforeTheAreaAndPlaysTheMusicFromThere )
{
	Start();
	h->Edit()->SetMarkers( 0, 192 );
	// An input mode a script left behind does not reach the recording.
	GAMESTATE->m_iInputMode = 1;
	LogCapture log;
	Area( AREA_RECORD );
	EXPECT_EQ( h->Edit()->GetEditState(), STATE_RECORDING );
	EXPECT_EQ( GAMESTATE->m_iInputMode, 0 );
	EXPECT_FLOAT_EQ( h->Beat(), -4 );
	EXPECT_TRUE( log.Has( "Starting playback at -2.000000" ) ) << log.Text();
	h->Frames( 30 );
	EXPECT_NEAR( h->Beat(), -3, 0.05 );
}

// Presses at beats 1, 2 (held 0.5 s) and 3.97 on 16ths; the first held only
// 0.25 s. The run ends by itself past the area, which keeps its old note.
TEST_F( EditorPlayTest, RecordedPressesSnapToTheGridLongPressesBecomeHoldsAndOldNotesStay )
{
	Start();
	Chart().SetTapNote( 3, 168, TAP_ORIGINAL_TAP );
	Chart().SetTapNote( 0, 480, TAP_ORIGINAL_TAP ); // outside the area
	for( int i = 0; i < 3; ++i )
		h->Tap( KB_RIGHT );
	ASSERT_EQ( h->Edit()->GetSnapNoteType(), NOTE_TYPE_16TH );
	h->Edit()->SetMarkers( 0, 240 );
	Area( AREA_RECORD );

	ASSERT_TRUE( h->FramesUntilBeat( 1 ) );
	h->Step( EditorHarness::ColumnKey( 0 ), true );
	h->Frames( 15 );
	h->Step( EditorHarness::ColumnKey( 0 ), false );
	ASSERT_TRUE( h->FramesUntilBeat( 2 ) );
	h->Step( EditorHarness::ColumnKey( 1 ), true );
	h->Frames( 30 );
	h->Step( EditorHarness::ColumnKey( 1 ), false );
	ASSERT_TRUE( h->FramesUntilBeat( 3.97f ) );
	StepKey( EditorHarness::ColumnKey( 2 ) );
	EXPECT_EQ( EditorHarness::Notes( h->Edit()->GetRecordNoteData() ),
		"48 0 tap\n96 1 hold 144\n168 3 tap\n192 2 tap\n480 0 tap\n" );

	ASSERT_TRUE( FramesUntilEditing() );
	EXPECT_FLOAT_EQ( h->Beat(), 5 );
	EXPECT_EQ( h->Notes(), "48 0 tap\n96 1 hold 144\n168 3 tap\n192 2 tap\n480 0 tap\n" );
	EXPECT_TRUE( h->Edit()->HasUndo() );
	h->Tap( 'u' );
	EXPECT_EQ( h->Notes(), "168 3 tap\n480 0 tap\n" );
}

TEST_F( EditorPlayTest, EscapeEndsARecordingAndPressesBeforeTheSongAreDropped )
{
	Start();
	h->Edit()->SetMarkers( 0, 384 );
	Area( AREA_RECORD );
	StepKey( EditorHarness::ColumnKey( 0 ) );
	EXPECT_EQ( EditorHarness::Notes( h->Edit()->GetRecordNoteData() ), "" );
	ASSERT_TRUE( h->FramesUntilBeat( 0 ) );
	StepKey( EditorHarness::ColumnKey( 0 ) );
	h->Step( KB_ESC, true );
	EXPECT_EQ( h->Edit()->GetEditState(), STATE_EDITING );
	EXPECT_EQ( h->Notes(), "0 0 tap\n" );
}

// AutoPlay on: presses do not reach the players; F8 hands them back; F11
// moves the offset; Start disqualifies and steps go on; Escape then asks
// about the changed sync.
TEST_F( EditorPlayTest, PlayKeysAutoPlayOffsetAndDisqualifyThenSaveSyncOnLeaving )
{
	Start( { "AutoPlay=1" } );
	Chart().SetTapNote( 0, 192, TAP_ORIGINAL_TAP );
	h->Edit()->SetMarkers( 0, 768 );
	Watcher w( { "StepP1", "DisqualifyPlayer1", "AutoPlayChanged", "MenuLeftP1Press", "MenuLeftP1Lift" } );
	LogCapture log;
	Area( AREA_PLAY );
	ASSERT_EQ( h->Edit()->GetEditState(), STATE_PLAYING );
	EXPECT_TRUE( log.Has( "Starting playback at -1.000000" ) ) << log.Text();
	EXPECT_FLOAT_EQ( h->Beat(), -2 );
	EXPECT_EQ( h->Edit()->GetPlayer( 0 ).GetNoteData().GetNumTapNotes(), 1 );
	EXPECT_EQ( GAMESTATE->m_pPlayerState[0]->m_PlayerController, PC_AUTOPLAY );
	EXPECT_EQ( GAMESTATE->m_iScreenID, 573555 );

	h->Frames( 10 );
	StepKey( EditorHarness::ColumnKey( 0 ) );
	EXPECT_EQ( w.Count( "StepP1" ), 0 );

	StepKey( KB_F8 );
	EXPECT_EQ( w.Count( "AutoPlayChanged" ), 1 );
	EXPECT_EQ( PREFSMAN->m_iAutoPlay.Get(), (int) PC_HUMAN );
	for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
		EXPECT_EQ( GAMESTATE->m_pPlayerState[i]->m_PlayerController, PC_HUMAN ) << i;
	StepKey( EditorHarness::ColumnKey( 0 ) );
	EXPECT_EQ( w.Count( "StepP1" ), 1 );

	StepKey( KB_F11 );
	EXPECT_FLOAT_EQ( h->GetSong().m_Timing.m_fBeat0OffsetInSeconds, -0.02f );

	StepKey( KB_ENTER );
	EXPECT_EQ( w.Count( "DisqualifyPlayer1" ), 1 );
	StepKey( EditorHarness::ColumnKey( 0 ) );
	EXPECT_EQ( w.Count( "StepP1" ), 2 );
	// The column is also player 1's Left: a press and a lift.
	EXPECT_EQ( w.Count( "MenuLeftP1Press" ), 3 );
	EXPECT_EQ( w.Count( "MenuLeftP1Lift" ), 3 );

	h->Step( KB_ESC, true );
	h->Step( KB_ESC, false );
	EXPECT_EQ( h->Edit()->GetEditState(), STATE_EDITING );
	EXPECT_EQ( GAMESTATE->m_iScreenID, 0 );
	h->Frames( 10 );
	EXPECT_EQ( h->Top(), "ScreenSaveSync" );
}

TEST_F( EditorPlayTest, PlayingPastTheEndReturnsToEditingOnTheEndMarkerWithoutAskingWhenNothingChanged )
{
	Start();
	h->Edit()->SetMarkers( 0, 192 );
	ScopedRecordingSound sound;
	Area( AREA_PLAY );
	EXPECT_EQ( sound->m_asEvents, std::vector<std::string>( { "start music.ogg" } ) );
	ASSERT_TRUE( FramesUntilEditing( 600 ) );
	EXPECT_FLOAT_EQ( h->Beat(), 4 );
	EXPECT_EQ( sound->Count( "start" ), 1 );
	EXPECT_EQ( sound->m_asEvents.back(), "stop music.ogg" );
	h->Frames( 10 );
	EXPECT_EQ( h->Top(), "ScreenEdit" );
}

// One tick per note row of player 1 (two notes on a row tick once), none
// for "EditorAssistTickPlayer" 1.
TEST_F( EditorPlayTest, AssistTickSoundsOncePerNoteRowOfTheFirstPlayer )
{
	for( int iPlayer: { 0, 1 } )
	{
		SCOPED_TRACE( iPlayer );
		Start( { "EditorAssistTickPlayer=" + std::to_string( iPlayer ) } );
		Chart().SetTapNote( 0, 48, TAP_ORIGINAL_TAP );
		Chart().AddHoldNote( 1, 96, 120, TAP_ORIGINAL_HOLD_HEAD );
		Chart().SetTapNote( 2, 96, TAP_ORIGINAL_TAP );
		Chart().SetTapNote( 3, 144, TAP_ORIGINAL_TAP );
		h->Edit()->SetMarkers( 0, 192 );
		GAMESTATE->m_SongOptions.m_bAssistTick = false;
		// F4 switches it while editing as well as while playing.
		StepKey( KB_F4 );
		EXPECT_TRUE( GAMESTATE->m_SongOptions.m_bAssistTick );
		StepKey( KB_F4 );
		EXPECT_FALSE( GAMESTATE->m_SongOptions.m_bAssistTick );
		ScopedRecordingSound sound;
		Area( AREA_PLAY );
		StepKey( KB_F4 );
		EXPECT_TRUE( GAMESTATE->m_SongOptions.m_bAssistTick );
		ASSERT_TRUE( FramesUntilEditing( 600 ) );
		EXPECT_EQ( h->Edit()->GetAssistTickRows(), iPlayer == 0 ? std::vector<int>( { 48, 96, 144 } ) : std::vector<int>() );
		int iTicks = 0;
		for( const std::string &e: sound->m_asEvents )
			iTicks += e == "start ScreenEdit assist tick.wav";
		EXPECT_EQ( iTicks, iPlayer == 0 ? 3 : 0 );
		GAMESTATE->m_SongOptions.m_bAssistTick = false;
	}
}

TEST_F( EditorPlayTest, ASongNeedingANewerVersionPlaysWithoutItsBackgroundAndSaysSo )
{
	Start( { "EditorShowBGChangesPlay=1" } );
	h->GetSong().m_iRequiredVersionDate = 99999999;
	Chart().SetTapNote( 0, 48, TAP_ORIGINAL_TAP );
	h->Edit()->SetMarkers( 0, 192 );
	Area( AREA_PLAY );
	EXPECT_EQ( h->Message(), "Vornex version too old! Please use version 99999999 or newer." );
	// The chart was written into the steps before playing.
	NoteData nd;
	h->Edit()->GetSteps()->GetNoteData( nd );
	EXPECT_EQ( EditorHarness::Notes( nd ), "48 0 tap\n" );
}
} // namespace

namespace
{
// What the game state's Lua methods reach through the top screen.
// With a constant frame time (as the harness runs) play follows the frames
// even where the music plays, so runs faster or slower than real time draw
// the same pictures: here a beat every 30 frames from the start.
TEST_F( EditorPlayTest, AConstantFrameTimePlaysByTheFramesNotTheMusic )
{
	Start();
	ScreenEdit::MusicFollowsFrames() = false;
	h->Edit()->SetMarkers( 0, 192 );
	LogCapture log;
	Area( AREA_PLAY );
	ASSERT_EQ( h->Edit()->GetEditState(), STATE_PLAYING );
	const float fStart = h->Beat();
	for( int i = 1; i <= 3; ++i )
	{
		h->Frames( 30 );
		EXPECT_NEAR( h->Beat(), fStart + i, 0.001 ) << i;
	}
	EXPECT_FALSE( log.Has( "is not playing" ) ) << log.Text();
}

TEST_F( EditorPlayTest, ScriptHooksMoveThePlayingMusicAndReloadOrClearThePlayersCharts )
{
	Start();
	Chart().SetTapNote( 0, 48, TAP_ORIGINAL_TAP );
	h->Edit()->SetMarkers( 0, 768 );
	Area( AREA_PLAY );
	Chart().SetTapNote( 1, 96, TAP_ORIGINAL_TAP );
	h->Edit()->ReloadSteps();
	EXPECT_EQ( h->Edit()->GetPlayer( 0 ).GetNoteData().GetNumTapNotes(), 2 );
	h->Edit()->UnloadSteps( 1 );
	EXPECT_EQ( h->Edit()->GetPlayer( 1 ).GetNoteData().GetNumTapNotes(), 0 );
	EXPECT_EQ( h->Edit()->GetPlayer( 0 ).GetNoteData().GetNumTapNotes(), 2 );

	h->Edit()->SetSongPosition( 2.0f );
	h->Frames( 1 );
	EXPECT_NEAR( h->Beat(), 4, 0.05 );

	h->Step( KB_ESC, true );
	h->Step( KB_ESC, false );
	ASSERT_EQ( h->Edit()->GetEditState(), STATE_EDITING );
	const float fBeat = h->Beat();
	h->Edit()->SetSongPosition( 10.0f );
	h->Frames( 10 );
	EXPECT_EQ( h->Beat(), fBeat );
}
// Editing, the song position is the cursor: the music manager's frames do
// not move it, at first or once a menu opened on top has closed.
TEST_F( EditorPlayTest, TheMusicManagersSongTimerLeavesTheCursorAlone )
{
	Start();
	const auto MusicFrames = [] {
		for( int i = 0; i < 30; ++i )
			SOUND->Update( 1 / 60.0f );
	};
	h->SetBeat( 4 );
	MusicFrames();
	EXPECT_FLOAT_EQ( h->Beat(), 4 );
	h->Tap( KB_ESC );
	h->Frames( 20 );
	h->Menu( MENU_BUTTON_BACK );
	ASSERT_EQ( h->Top(), "ScreenEdit" );
	MusicFrames();
	EXPECT_FLOAT_EQ( h->Beat(), 4 );
}

// A fresh editor's cursor starts at beat 0, whatever song position the
// screens before it (their music under the song timer) left.
TEST_F( EditorPlayTest, AFreshEditorStartsAtBeatZero )
{
	Start();
	GAMESTATE->m_fSongBeat = 7;
	SCREENMAN->SetNewScreen( "ScreenEdit" );
	h->Frames( 60 );
	ASSERT_EQ( h->Top(), "ScreenEdit" );
	EXPECT_FLOAT_EQ( h->Beat(), 0 );
}

int g_iWindowMoves = 0;
void CountWindowMove( int, int, int, int ) { ++g_iWindowMoves; }

// While playing, a script's line smoothing and shader-recompile choices reach
// the renderer; back to editing they return to the defaults and a window the
// script moved is centred again.
TEST_F( EditorPlayTest, ScriptDisplayOverridesReachTheRendererAndEditingResetsThem )
{
	Start( { "AllowWindowPositionChange=1" } );
	h->Edit()->SetMarkers( 0, 768 );
	Area( AREA_PLAY );
	ASSERT_EQ( h->Edit()->GetEditState(), STATE_PLAYING );
	const RageDisplay_OGL::GameStateFns &fns = RageDisplay_OGL::GetGameStateFns();
	ASSERT_NE( fns.GetForceSmoothLines, nullptr );
	ASSERT_NE( fns.GetRecompileShadersOnResize, nullptr );
	EXPECT_EQ( LuaEval( "GAMESTATE:ForceSmoothLines(1) GAMESTATE:RecompileShadersOnResize(false) return true" ), "true" );
	EXPECT_EQ( fns.GetForceSmoothLines(), 1 );
	EXPECT_FALSE( fns.GetRecompileShadersOnResize() );

	DisplayWindowFns window;
	window.Move = CountWindowMove;
	RageDisplay::SetWindowFns( window );
	g_iWindowMoves = 0;
	GAMESTATE->m_bWindowMoved = true;
	h->Step( KB_ESC, true );
	h->Step( KB_ESC, false );
	ASSERT_EQ( h->Edit()->GetEditState(), STATE_EDITING );
	RageDisplay::SetWindowFns( DisplayWindowFns() );
	EXPECT_EQ( g_iWindowMoves, 1 );
	EXPECT_FALSE( GAMESTATE->m_bWindowMoved );
	EXPECT_EQ( fns.GetForceSmoothLines(), -1 );
	EXPECT_TRUE( fns.GetRecompileShadersOnResize() );
}
} // namespace

// The theme's underlay and overlay show only while editing; back from play
// every player has its field of view of 45 again.
TEST_F( EditorPlayTest, LayersShowOnlyWhileEditingAndPlayersComeBackAtFov45 )
{
	Start();
	Actor *pUnderlay = h->Edit()->GetChild( "Underlay" ), *pOverlay = h->Edit()->GetChild( "Overlay" );
	ASSERT_NE( pUnderlay, nullptr );
	ASSERT_NE( pOverlay, nullptr );
	EXPECT_TRUE( pUnderlay->GetVisible() );
	EXPECT_TRUE( pOverlay->GetVisible() );
	h->Edit()->SetMarkers( 0, 768 );
	Area( AREA_PLAY );
	ASSERT_EQ( h->Edit()->GetEditState(), STATE_PLAYING );
	EXPECT_FALSE( pUnderlay->GetVisible() );
	EXPECT_FALSE( pOverlay->GetVisible() );
	h->Edit()->GetPlayer( 0 ).SetFOV( 90 );
	h->Tap( KB_ESC );
	h->Frames( 5 );
	ASSERT_EQ( h->Edit()->GetEditState(), STATE_EDITING );
	EXPECT_TRUE( pUnderlay->GetVisible() );
	EXPECT_TRUE( pOverlay->GetVisible() );
	EXPECT_EQ( h->Edit()->GetPlayer( 0 ).GetFOV(), 45 );
}
