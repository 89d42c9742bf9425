/*
 * Sends keys to the sync and debug overlays and checks their effect on the song's timing, the
 * preferences, the status text and the log. StartGameplay creates both overlays, then a game state
 * holding the unchanged timing and global offset as baseline; the status text, the save question
 * and the revert all compare against that baseline. One fixture serves both overlays because they
 * run stacked, with the sync overlay at index 0 and the debug overlay at index 1. Keys that an
 * overlay does not consume reach the top screen, where the recorded events count them.
 */
#include "core/global.h"
#include "ModalTestSupport.h"
#include "charts/TimingData.h"
#include "engine/ScreenDebugOverlay.h"
#include "engine/ScreenSaveSync.h"
#include "engine/ScreenSyncOverlay.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "gamestate/SongOptions.h"
#include "songs/Song.h"
#include "arch/Sound/RageSoundDriver_Null.h"
#include "sound/RageSoundManager.h"
#include <cmath>

namespace
{
// Values are cast to DeviceButton where they are used; keys with a printable character are passed
// as that character instead.
enum { F2 = 134, F3 = 135, F4 = 136, F8 = 140, F11 = 143, F12 = 144, LSHIFT = 151, LALT = 153 };

// Reports the gameplay type without needing a real gameplay screen, since the offset and autoplay
// keys act only while the top screen has that type.
class ScreenFakeGameplay: public ScreenRecording
{
public:
	using ScreenRecording::ScreenRecording;
	ScreenType GetScreenType() const override { return SCREEN_TYPE_GAMEPLAY; }
};
REGISTER_SCREEN_CLASS( ScreenFakeGameplay );

float g_fClock = 0;
float TestClock() { return g_fClock; }

struct SyncOverlay: ModalFixture
{
	std::unique_ptr<GameState> m_pGS;
	Song m_Song;
	ScopedScreenInput m_Input;

	// Both segments run at 120 BPM, stored as 2 beats per second, so a test can change the second
	// one alone and see exactly that segment reported. The debug overlay keeps its state and clock
	// outside any instance, hence the reset here and again in the destructor.
	SyncOverlay()
	{
		m_Song.m_sMainTitle = "Title";
		m_Song.m_sSubTitle = "Sub";
		m_Song.m_Timing.m_BPMSegments = { BPMSegment( 0, 120 ), BPMSegment( 48, 120 ) };
		ScreenDebugOverlay::SetClock( TestClock );
		ScreenDebugOverlay::ResetState();
	}
	~SyncOverlay() override
	{
		ScreenDebugOverlay::ResetState();
		ScreenDebugOverlay::SetClock( nullptr );
	}
	// The original timing is copied before any key is sent. Copied later, it would already contain
	// the change and nothing would be reported.
	void StartGameplay( const std::string &sTop = "ScreenGameplayTest" )
	{
		Start( "ScreenSyncOverlay,ScreenDebugOverlay" );
		m_pGS.reset( new GameState );
		m_pGS->m_pCurSong.Set( &m_Song );
		*m_pGS->m_pTimingDataOriginal = m_Song.m_Timing;
		m_pGS->m_fGlobalOffsetSecondsBaseline = PREFSMAN->m_fGlobalOffsetSeconds.Get();
		SCREENMAN->SetNewScreen( sTop );
		Frame();
	}
	float SongOffset() const { return m_Song.m_Timing.m_fBeat0OffsetInSeconds; }
	// Hands one event straight to the screens, which lets a test choose the event type, such as a
	// repeat, without waiting for real key timing. Hold instead changes the key's state and leaves
	// it down until told otherwise, as modifiers and F3 need.
	void Event( int iKey, InputEventType type )
	{
		SCREENMAN->Input( DeviceInput( DEVICE_KEYBOARD, (DeviceButton) iKey, 1 ), type, GameInput(), MenuInput(), StyleInput() );
	}
	void Hold( int iKey, bool bDown ) { m_Input.Set( DeviceInput( DEVICE_KEYBOARD, (DeviceButton) iKey ), bDown ); }
	// Depends on two positions: the sync overlay comes first in the list given to Start, and its
	// third child is the status text. The cast is unchecked, so a change to either order must be
	// followed here.
	CStdString StatusText()
	{
		const Screen *p = SCREENMAN->GetOverlayScreens()[0];
		return static_cast<const BitmapText *>( p->GetChildren()[2] )->GetText();
	}
};

TEST_F( SyncOverlay, OffsetKeysStepByEventTypeAndModifier )
{
	StartGameplay();
	// A fast repeat steps ten times as far as a first press, and Alt divides either by twenty:
	// 0.02 becomes 0.001 and 0.2 becomes 0.01. Slow repeats and releases change nothing.
	const struct { int iModifier; InputEventType type; float fChange; } aCases[] = {
		{ 0, IET_FIRST_PRESS, 0.02f },
		{ LALT, IET_FIRST_PRESS, 0.001f },
		{ 0, IET_FAST_REPEAT, 0.2f },
		{ LALT, IET_FAST_REPEAT, 0.01f },
		{ 0, IET_SLOW_REPEAT, 0 },
		{ 0, IET_RELEASE, 0 },
	};
	for( const auto &c: aCases )
	{
		SCOPED_TRACE( c.fChange );
		if( c.iModifier )
			Hold( c.iModifier, true );
		const float fBefore = SongOffset();
		Event( F11, c.type );
		EXPECT_NEAR( SongOffset() - fBefore, c.fChange, 1e-5f );
		if( c.iModifier )
			Hold( c.iModifier, false );
	}

	MessageRecorder rec( { "GlobalOffsetSecondsChanged" } );
	const float fGlobal = PREFSMAN->m_fGlobalOffsetSeconds.Get(), fSong = SongOffset();
	// Shift redirects the step from the song's offset to the global one, and F12 steps down where
	// F11 steps up. The song's offset must stay exactly as it was.
	Hold( LSHIFT, true );
	Event( F12, IET_FIRST_PRESS );
	Hold( LSHIFT, false );
	EXPECT_NEAR( PREFSMAN->m_fGlobalOffsetSeconds.Get() - fGlobal, -0.02f, 1e-6f );
	EXPECT_EQ( SongOffset(), fSong );
	EXPECT_EQ( rec.m_asReceived, std::vector<std::string>( { "GlobalOffsetSecondsChanged" } ) );
}

TEST_F( SyncOverlay, StatusTextReportsChangesAboveTheThreshold )
{
	StartGameplay();
	m_Input.Key( (DeviceButton) F11 );
	EXPECT_EQ( StatusText(), "Song offset from +0.000 to +0.020 (notes earlier)\n" );

	// Returns the offset to 0 so the threshold can be measured from the baseline. A change of
	// 0.00001 is not reported and 0.00002 is, although three decimals print both as +0.000.
	m_pGS->RevertSyncChanges();
	m_Song.m_Timing.m_fBeat0OffsetInSeconds = 0.00001f;
	EXPECT_EQ( ScreenSyncOverlay::GetChangesText(), "" );
	m_Song.m_Timing.m_fBeat0OffsetInSeconds = 0.00002f;
	EXPECT_EQ( ScreenSyncOverlay::GetChangesText(), "Song offset from +0.000 to +0.000 (notes earlier)\n" );
	m_Song.m_Timing.m_fBeat0OffsetInSeconds = 0;

	// A value outside the known controllers shows no text, and the hide flag suppresses the text
	// even when autoplay is on.
	const struct { int iAutoPlay; bool bHide; const char *szFirst; } aCases[] = {
		{ PC_AUTOPLAY, false, "AutoPlay\n" }, { PC_CPU, false, "AutoPlayCPU\n" }, { 7, false, "" }, { PC_CPU, true, "" },
	};
	for( const auto &c: aCases )
	{
		SCOPED_TRACE( c.iAutoPlay );
		PREFSMAN->m_iAutoPlay.Set( c.iAutoPlay );
		m_pGS->m_bHideAutoPlayText = c.bHide;
		Frame();
		EXPECT_EQ( StatusText(), c.szFirst );
	}
}

TEST_F( SyncOverlay, RevertCourseModeAndOtherScreens )
{
	StartGameplay();
	m_Song.m_Timing.m_fBeat0OffsetInSeconds = 0.5f;
	// A single key press leaves the message in the log twice, so the counts are compared as
	// differences from before the press.
	const int iWarnings = m_Log.Count( "Sync changes reverted." );
	m_Input.Key( (DeviceButton) F4 );
	EXPECT_EQ( SongOffset(), 0 );
	EXPECT_EQ( m_Log.Count( "Sync changes reverted." ) - iWarnings, 2 );

	m_pGS->m_PlayMode = PLAY_MODE_ONI;
	const int iCourse = m_Log.Count( "Can't sync while playing a course." );
	m_Input.Key( (DeviceButton) F11 );
	EXPECT_EQ( SongOffset(), 0 );
	EXPECT_EQ( m_Log.Count( "Can't sync while playing a course." ) - iCourse, 2 );
	m_pGS->m_PlayMode = PLAY_MODE_REGULAR;

	// With a screen of another type on top, F11 does nothing to the song, and both its press and
	// its release go on to that screen.
	SCREENMAN->SetNewScreen( "ScreenA" );
	Frame();
	ScreenEvents().clear();
	m_Input.Key( (DeviceButton) F11 );
	EXPECT_EQ( SongOffset(), 0 );
	EXPECT_EQ( CountEvents( "input ScreenA" ), 2 ); // not consumed
}

TEST_F( SyncOverlay, ASongOfAnotherShapeIsComparedWhereBothHaveSegments )
{
	StartGameplay();
	Song other;
	// The baseline has two segments and this song three. The second differs, 126 / 60 = 2.1
	// against 2.0, and is reported; the third has no counterpart, so it is left out and logged
	// once.
	other.m_Timing.m_BPMSegments = { BPMSegment( 0, 120 ), BPMSegment( 48, 126 ), BPMSegment( 96, 130 ) };
	m_pGS->m_pCurSong.Set( &other );
	m_Input.Key( (DeviceButton) F11 );
	EXPECT_EQ( StatusText(), "Song offset from +0.000 to +0.020 (notes earlier)\n2nd tempo segment from +2.000 BPS to +2.100 BPS\n" );
	EXPECT_EQ( m_Log.Count( "only the first 2 are compared" ), 1 );
	// The game state must not keep pointing at the local song once this function returns.
	m_pGS->m_pCurSong.Set( &m_Song );
}

TEST_F( SyncOverlay, SavePromptDescribesTheChanges )
{
	StartGameplay();
	m_Song.m_Timing.m_fBeat0OffsetInSeconds = 0.02f;
	m_Song.m_Timing.m_BPMSegments[1].m_fBPS = 2.1f;
	const char *szClosing = "\n\nWould you like to save these changes to the song file?\nChoosing NO will discard your changes.";
	EXPECT_EQ( ScreenSaveSync::GetQuestion(), CStdString( "You have changed the timing of\nTitle Sub:\n\n"
		"The song offset changed from +0.000 to +0.020 (change of +0.020, notes earlier).\n\n\n"
		"The 2nd BPM segment changed from +2.000 BPS to +2.100 BPS (change of +0.100).\n\n" ) + szClosing );

	// Without a current song the question has only the global offset to describe. The song's own
	// changes stay pending for the revert below.
	m_pGS->m_pCurSong.Set( nullptr );
	PREFSMAN->m_fGlobalOffsetSeconds.Set( m_pGS->m_fGlobalOffsetSecondsBaseline - 0.02f );
	EXPECT_EQ( ScreenSaveSync::GetQuestion(), CStdString( "You have changed the Global Offset\nfrom +0.000 to -0.020 (change of -0.020, notes later).\n\n" ) + szClosing );
	m_pGS->m_pCurSong.Set( &m_Song );

	// No reverts both.
	SCREENMAN->AddNewScreenToTop( "ScreenSaveSync" );
	Settle();
	// The prompt opens on Yes, so one step right selects No. At this point the song offset, the
	// second segment and the global offset all differ from the baseline.
	m_Input.Pad( MENU_BUTTON_RIGHT );
	m_Input.Pad( MENU_BUTTON_START );
	Settle();
	EXPECT_EQ( SongOffset(), 0 );
	EXPECT_NEAR( m_Song.m_Timing.m_BPMSegments[1].m_fBPS, 2.0f, 1e-6f );
	EXPECT_EQ( PREFSMAN->m_fGlobalOffsetSeconds.Get(), m_pGS->m_fGlobalOffsetSecondsBaseline );
}

// Yes writes the changed timing into the song's own file and makes it the
// new baseline.
TEST_F( SyncOverlay, SavePromptYesRewritesTheSongFile )
{
	StartGameplay();
	m_Song.m_sSongDir = "/Songs/g/t/";
	m_Song.m_sGroupName = "g";
	m_Song.m_sSongFileName = "/Songs/g/t/t.jx";
	Write( "Songs/g/t/t.jx", "#TITLE:Title;\n" );
	m_Song.m_Timing.m_BPMSegments[1].m_fBPS = 2.1f;
	ASSERT_TRUE( m_pGS->IsSyncDataChanged() );
	SCREENMAN->AddNewScreenToTop( "ScreenSaveSync" );
	Settle();
	m_Input.Pad( MENU_BUTTON_START );
	Settle();
	EXPECT_FALSE( m_pGS->IsSyncDataChanged() );
	const std::string sFile = m_Root.ReadFile( "Songs/g/t/t.jx" );
	// 2.1f is slightly less than 2.1, so the tempo written is just under 126; matching only
	// "125.9" leaves the number of decimals open.
	EXPECT_NE( sFile.find( "#BPMS:0=120,1=125.9" ), std::string::npos ) << sFile;
}

using DebugOverlay = SyncOverlay;

TEST_F( DebugOverlay, HeldF3ShowsTheMenuAndKeysTriggerLines )
{
	StartGameplay( "ScreenA" );
	ScreenEvents().clear();
	m_Input.Key( (DeviceButton) '1' ); // menu hidden: not consumed
	EXPECT_EQ( CountEvents( "input ScreenA" ), 2 );
	m_Input.Key( (DeviceButton) F8 ); // not gameplay
	EXPECT_EQ( CountEvents( "input ScreenA" ), 4 );

	Hold( F3, true );
	EXPECT_TRUE( ScreenDebugOverlay::IsShown() );
	ScreenEvents().clear();
	// The first press switches the setting on. Had the repeat acted too, it would be off again.
	// All three events are consumed while the menu is shown, even those that do nothing.
	Event( '5', IET_FIRST_PRESS );
	Event( '5', IET_FAST_REPEAT );
	Event( '5', IET_RELEASE );
	EXPECT_TRUE( PREFSMAN->m_bInputDuplication.Get() );
	EXPECT_EQ( SCREENMAN->GetCurrentSystemMessage(), "Input Mode - BothAtOnce" );
	EXPECT_EQ( CountEvents( "input ScreenA" ), 0 );

	Frame();
	const ScreenDebugOverlay *pDebug = static_cast<const ScreenDebugOverlay *>( SCREENMAN->GetOverlayScreens()[1] );
	EXPECT_NEAR( pDebug->GetButtonText( 22 ).GetY(), 440, 1e-3f );
	EXPECT_EQ( pDebug->GetButtonText( 0 ).GetText(), DeviceInput( DEVICE_KEYBOARD, (DeviceButton) F8 ).ToString() + " in gameplay: " );
	EXPECT_EQ( pDebug->GetButtonText( 3 ).GetText(), DeviceInput( DEVICE_KEYBOARD, (DeviceButton) '1' ).ToString() + ": " );
	Hold( F3, false );
	EXPECT_FALSE( ScreenDebugOverlay::IsShown() );
}

TEST_F( DebugOverlay, AutoPlayStepsInGameplayAndF2Broadcasts )
{
	StartGameplay();
	// Three presses go once round the cycle and end at off. An out-of-range value is then treated
	// like off, so the next press gives plain autoplay.
	const char *aszExpected[] = { "AutoPlay - on", "AutoPlay - CPU", "AutoPlay - off" };
	for( const char *sz: aszExpected )
	{
		m_Input.Key( (DeviceButton) F8 );
		EXPECT_EQ( SCREENMAN->GetCurrentSystemMessage(), sz );
	}
	PREFSMAN->m_iAutoPlay.Set( 7 );
	m_Input.Key( (DeviceButton) F8 );
	EXPECT_EQ( PREFSMAN->m_iAutoPlay.Get(), (int) PC_AUTOPLAY );

	MessageRecorder rec( { "ShaderKeyPressed" } );
	ScreenEvents().clear();
	// The broadcast happens on the press alone, and the key is not consumed: press and release
	// both reach the gameplay screen.
	m_Input.Key( (DeviceButton) F2 );
	EXPECT_EQ( rec.m_asReceived.size(), 1u );
	EXPECT_EQ( CountEvents( "input ScreenGameplayTest" ), 2 );
}

TEST_F( DebugOverlay, HaltWarnsOnTheTestClockAndMuteSilences )
{
	StartGameplay( "ScreenA" );
	Hold( F3, true );
	m_Input.Key( (DeviceButton) '2' );
	EXPECT_TRUE( ScreenDebugOverlay::IsHalted() );
	// Halting holds button 129 down in the input filter. Leaving the halt has to release it again,
	// or it would stay pressed for the rest of the game.
	EXPECT_TRUE( INPUTFILTER->IsBeingPressed( DeviceInput( DEVICE_KEYBOARD, (DeviceButton) 129 ) ) );
	const int iBefore = m_Log.Count( "Game halted" );
	// Eleven seconds pass in one-second frames and give two warnings, so the warning repeats at an
	// interval rather than appearing once or on every frame.
	for( int i = 0; i < 11; ++i )
	{
		g_fClock += 1;
		Frame();
	}
	EXPECT_EQ( m_Log.Count( "Game halted" ) - iBefore, 2 );
	m_Input.Key( (DeviceButton) '2' );
	EXPECT_FALSE( INPUTFILTER->IsBeingPressed( DeviceInput( DEVICE_KEYBOARD, (DeviceButton) 129 ) ) );
	EXPECT_FALSE( INPUTFILTER->IsBeingPressed( DeviceInput( DEVICE_KEYBOARD, (DeviceButton) 96 ) ) );
	Hold( F3, false );
}

// Mute silences the mix at once; unmuted it comes back at "SoundVolume".
TEST_F( DebugOverlay, MuteSilencesTheMix )
{
	// Swaps in a sound manager with the null driver, so the mix volume can be read without real
	// output. The old one is put back at the end because SOUNDMAN is global.
	RageSoundManager *pOld = SOUNDMAN;
	SOUNDMAN = new RageSoundManager;
	SOUNDMAN->SetDriver( new RageSoundDriver_Null );
	PREFSMAN->m_fSoundVolume.Set( 0.7f );
	SOUNDMAN->SetMixVolume( 0.7f );
	StartGameplay( "ScreenA" );
	Hold( F3, true );
	m_Input.Key( (DeviceButton) 'w' );
	EXPECT_TRUE( ScreenDebugOverlay::IsMuted() );
	EXPECT_EQ( SOUNDMAN->GetMixVolume(), 0 );
	m_Input.Key( (DeviceButton) 'w' );
	EXPECT_FALSE( ScreenDebugOverlay::IsMuted() );
	EXPECT_FLOAT_EQ( SOUNDMAN->GetMixVolume(), 0.7f );
	Hold( F3, false );
	delete SOUNDMAN;
	SOUNDMAN = pOld;
}

TEST_F( DebugOverlay, PayModeRefusesCoinModeAndCrashOutsideTheOperatorMenu )
{
	StartGameplay( "ScreenA" );
	PREFSMAN->m_CoinMode.Set( PrefsManager::COIN_MODE_PAY );
	Hold( F3, true );
	m_Input.Key( (DeviceButton) '1' );
	// Getting past this key is itself part of the test, since an accepted request would end the
	// process.
	m_Input.Key( (DeviceButton) 'i' );
	EXPECT_EQ( PREFSMAN->m_CoinMode.Get(), PrefsManager::COIN_MODE_PAY );
	EXPECT_NE( SCREENMAN->GetCurrentSystemMessage().find( "refused" ), std::string::npos );
	Hold( F3, false );

	// On the operator screen the same coin mode key is accepted in pay mode and moves on to free
	// play.
	SCREENMAN->SetNewScreen( "ScreenOperator" );
	Frame();
	Hold( F3, true );
	m_Input.Key( (DeviceButton) '1' );
	EXPECT_EQ( PREFSMAN->m_CoinMode.Get(), PrefsManager::COIN_MODE_FREE );
	Hold( F3, false );
}

TEST_F( DebugOverlay, ForceCrashInHomeModeReportsTheUsersRequest )
{
	// This style runs the statement in a freshly started process, so neither the crash nor the
	// changed preferences affect the tests that follow.
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	EXPECT_DEATH( {
		StartGameplay( "ScreenA" );
		PREFSMAN->m_CoinMode.Set( PrefsManager::COIN_MODE_HOME );
		Hold( F3, true );
		m_Input.Key( (DeviceButton) 'i' );
	}, "User requested crash" );
}
}
