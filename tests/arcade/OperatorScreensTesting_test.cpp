/*
 * Drives the operator's test screens through key presses, menu buttons and raw device input, then
 * reads back what they show. Each fixture owns a harness and opens its screen in the constructor;
 * its Screen() looks up the top screen again on each call and gives null when another type is on
 * top. Nothing moves on by itself: a test sends input, runs frames, then checks. The lights
 * fixture also has to step the lights manager, so it has a frame loop of its own.
 */
#include "core/global.h"
#include "OperatorScreensSupport.h"
#include "arcade/ScreenTest.h"
#include "arcade/ScreenTestFonts.h"
#include "arcade/ScreenTestInput.h"
#include "arcade/ScreenTestLights.h"
#include "arcade/ScreenTestSound.h"
#include "charts/Game.h"
#include "engine/ScreenTextEntry.h"

namespace
{
struct TestContainer: public ::testing::Test
{
	OperatorHarness o;
	MenuHarness &h = o.h;
	TestContainer() { h.Show( "ScreenTest", 10 ); }
	ScreenTest *Screen() { return h.TopAs<ScreenTest>(); }
	// An empty name stands for "no such screen", so a failed lookup shows up as a mismatch in the
	// comparison and not as a crash.
	CStdString Current() { return Screen() && Screen()->GetCurrentScreen() ? Screen()->GetCurrentScreen()->GetName() : CStdString(); }
	// The container can hold other tests than this one, so the cast gives null unless the font
	// test is current. Callers assert on it before using it.
	ScreenTestFonts *Fonts() { return Screen() ? dynamic_cast<ScreenTestFonts *>( Screen()->GetCurrentScreen() ) : nullptr; }
	ScreenTestSound *Sound() { return Screen() ? dynamic_cast<ScreenTestSound *>( Screen()->GetCurrentScreen() ) : nullptr; }
};
}

TEST_F( TestContainer, FunctionKeysSwitchTheTestAndEscapeLeaves )
{
	EXPECT_EQ( Current(), "ScreenSandbox" );
	// Two of the four keys lead to ScreenSandbox, so the rows alternate it with the named tests.
	// Each row expects a different name from the row before, and a key that does nothing fails at
	// once.
	const struct { DeviceButton key; const char *szScreen; } aCases[] = {
		{ KB_F10, "ScreenTestSound" }, { KB_F12, "ScreenSandbox" }, { KB_F11, "ScreenTestFonts" }, { KB_F9, "ScreenSandbox" },
	};
	for( const auto &c: aCases )
	{
		OperatorHarness::Tap( c.key );
		h.Frames( 1 );
		EXPECT_EQ( Current(), c.szScreen ) << c.key;
	}
	OperatorHarness::Tap( KB_ESC );
	h.Frames( 5 );
	EXPECT_EQ( h.Top(), "ScreenHarnessIdle" );
}

TEST_F( TestContainer, TheFontTestsSamplesAndTheCustomTextEntry )
{
	OperatorHarness::Tap( KB_F11 );
	h.Frames( 1 );
	ASSERT_NE( Fonts(), nullptr );
	EXPECT_EQ( Fonts()->GetCurText(), "Foo" );
	EXPECT_EQ( Fonts()->GetCurFont(), "Themes/default/Fonts/Common Normal" );
	OperatorHarness::Tap( '2' );
	EXPECT_EQ( Fonts()->GetCurText(), "WAAI &#9769;" );
	// Five more keys are tapped in a row, and after them both the font and the sample text must be
	// what they were before.
	for( const char c: { 'e', 'q', 'r', 't', 'w' } )
		OperatorHarness::Tap( c );
	EXPECT_EQ( Fonts()->GetCurFont(), "Themes/default/Fonts/Common Normal" );
	EXPECT_EQ( Fonts()->GetCurText(), "WAAI &#9769;" );

	// The first grave shows the custom text, empty so far; the second edits it.
	OperatorHarness::Tap( '`' );
	EXPECT_EQ( Fonts()->GetCurText(), "" );
	OperatorHarness::Tap( '`' );
	h.Frames( 2 );
	const ScreenTextEntry *pEntry = h.TopAs<ScreenTextEntry>();
	ASSERT_NE( pEntry, nullptr ) << h.Top();
	EXPECT_EQ( pEntry->GetAnswer().GetMaxLength(), 100 );
	EXPECT_EQ( pEntry->GetAnswer().GetUtf8(), "" );
}

TEST_F( TestContainer, SoundCopiesOverlapAndGoOnceStopped )
{
	OperatorHarness::Tap( KB_F10 );
	h.Frames( 1 );
	ASSERT_NE( Sound(), nullptr );
	// Sound 0's block has a fixed order of lines: name, state, stop mode, positions, then the
	// "^^^^^^" mark. The indexes used further down rely on that order.
	EXPECT_NE( Sound()->GetStatusText( 0 ).find( "1: _common menu music (loop).ogg\nStopped\nStop when finished\n(none playing)\n^^^^^^" ), std::string::npos )
		<< Sound()->GetStatusText( 0 );
	// Each tap starts another copy without ending the earlier ones, and the frames in between let
	// each start before the next tap.
	for( int i = 0; i < 3; ++i )
	{
		OperatorHarness::Tap( 'p' );
		h.Frames( 3 );
	}
	EXPECT_EQ( Sound()->GetNumCopies( 0 ), 3 );
	std::vector<CStdString> asLines;
	split( Sound()->GetStatusText( 0 ), "\n", asLines, false );
	ASSERT_GE( asLines.size(), 5u );
	std::vector<CStdString> asPositions;
	split( asLines[3], ", ", asPositions, false );
	EXPECT_EQ( asPositions.size(), 3u ) << asLines[3];

	// 'l' comes before '2' because it has to act while sound 0 still carries the mark; '2' then
	// takes the mark away from it.
	OperatorHarness::Tap( 'l' );
	EXPECT_NE( Sound()->GetStatusText( 0 ).find( "\nLoop\n" ), std::string::npos );
	OperatorHarness::Tap( '2' );
	EXPECT_EQ( Sound()->GetStatusText( 0 ).find( "^^^^^^" ), std::string::npos );

	// Sound 0 no longer has the mark here, yet its three copies must still be gone after 's'.
	OperatorHarness::Tap( 's' );
	h.Frames( 1 );
	EXPECT_EQ( Sound()->GetNumCopies( 0 ), 0 );
	EXPECT_NE( Sound()->GetStatusText( 0 ).find( "(none playing)" ), std::string::npos );
}

namespace
{
struct InputTest: public ::testing::Test
{
	OperatorHarness o;
	MenuHarness &h = o.h;
	InputTest() { h.Show( "ScreenTestInput", 10 ); }
	ScreenTestInput *Screen() { return h.TopAs<ScreenTestInput>(); }
};
}

TEST_F( InputTest, HeldKeysShowTheirMappingEveryFrame )
{
	ASSERT_NE( Screen(), nullptr );
	EXPECT_EQ( LIGHTSMAN->GetCurrentMode(), LIGHTSMODE_MENU );
	const Game *pGame = GAMESTATE->GetCurrentGame();
	DeviceInput up;
	// The key is looked up in the default mapping and not written out, so the test holds whatever
	// key the game gives to "Up".
	ASSERT_TRUE( INPUTMAPPER->GameToDevice( GameInput( GAME_CONTROLLER_2, pGame->ButtonNameToIndex( "Up" ) ), InputMapper::DEFAULTS_SLOT, up ) );
	MessageCounter messages( { "P2Up", "ResetButtons" } );
	// Level 1 is a press and level 0 a release. No release is sent for three frames, so the key
	// counts as held and both messages go out once per frame, 3 times each.
	INPUTFILTER->ButtonPressed( DeviceInput( up.device, up.button, 1, RageTimer() ), true );
	h.Frames( 3 );
	EXPECT_EQ( messages.Count( "P2Up" ), 3 );
	EXPECT_EQ( messages.Count( "ResetButtons" ), 3 );
	// A result of 0 means the text begins with this line; more may follow it.
	EXPECT_EQ( Screen()->GetInputsText().find( up.ToString() + " - Controller 2 Up" ), 0u ) << Screen()->GetInputsText();
	INPUTFILTER->ButtonPressed( DeviceInput( up.device, up.button, 0, RageTimer() ), false );

	DeviceInput unmapped( DEVICE_KEYBOARD, KB_F13 );
	// The "not mapped" text below depends on this, so a keymap that came to use F13 would stop the
	// test here.
	ASSERT_FALSE( INPUTMAPPER->IsMapped( unmapped ) );
	INPUTFILTER->ButtonPressed( DeviceInput( unmapped.device, unmapped.button, 1, RageTimer() ), true );
	h.Frames( 1 );
	EXPECT_EQ( Screen()->GetInputsText(), unmapped.ToString() + " - not mapped" );
	// A fourth frame has run since, but "Up" was released before it, so its count stays at 3.
	EXPECT_EQ( messages.Count( "P2Up" ), 3 );
	INPUTFILTER->ButtonPressed( DeviceInput( unmapped.device, unmapped.button, 0, RageTimer() ), false );
}

namespace
{
struct LightsTest: public ::testing::Test
{
	OperatorHarness o{ {}, { "DebugLights=1" } };
	MenuHarness &h = o.h;
	LightsTest() { Show(); }
	void Show()
	{
		h.Show( "ScreenTestLights", 60 );
		GAMESTATE->JoinPlayer( PLAYER_2 );
	}
	// Steps the lights by a sixtieth of a second before each screen frame. Tests that depend on
	// the lamps must use this and not the harness's Frames.
	void Frames( int n )
	{
		for( int i = 0; i < n; ++i )
		{
			LIGHTSMAN->Update( 1 / 60.0f );
			h.Frames( 1 );
		}
	}
	ScreenTestLights *Screen() { return h.TopAs<ScreenTestLights>(); }
};
}

TEST_F( LightsTest, StepsByHandThenCyclesAgainWhenIdle )
{
	ASSERT_NE( Screen(), nullptr );
	EXPECT_EQ( LIGHTSMAN->GetCurrentMode(), LIGHTSMODE_TEST_AUTO_CYCLE );
	Frames( 2 );
	EXPECT_EQ( Screen()->GetText().find( "Auto Cycle\n" ), 0u ) << Screen()->GetText();

	// The first step goes from no lamp (9): +1 wraps to lamp 2.
	MessageCounter messages( { "CabinetReset", "MarqueeLrLeft" } );
	h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
	Frames( 2 );
	EXPECT_EQ( LIGHTSMAN->GetCurrentMode(), LIGHTSMODE_TEST_MANUAL_CYCLE );
	EXPECT_EQ( Screen()->GetText(), "Manual Cycle\ncabinet light: 2 MarqueeLrLeft\ncontroller light: -----\n" );
	// Two frames ran after the press but the message came once: it marks the change of lamp, not
	// the lamp being lit.
	EXPECT_EQ( messages.Count( "MarqueeLrLeft" ), 1 );

	// Player 2 steps the button lamps instead.
	h.Press( PLAYER_2, MENU_BUTTON_RIGHT );
	Frames( 2 );
	// Stepping the button lamps also clears the cabinet lamp. Only the "P" of the lamp's name is
	// matched, leaving the rest open.
	EXPECT_NE( Screen()->GetText().find( "cabinet light: -----\ncontroller light: P" ), std::string::npos ) << Screen()->GetText();

	// 21 idle seconds: back to cycling.
	MenuHarness::Clock() += 21 * 1000000LL;
	Frames( 1 );
	EXPECT_EQ( LIGHTSMAN->GetCurrentMode(), LIGHTSMODE_TEST_AUTO_CYCLE );

	h.Press( PLAYER_1, MENU_BUTTON_START );
	Frames( 120 );
	EXPECT_EQ( h.Top(), "ScreenOptionsMenu" );
	EXPECT_EQ( LIGHTSMAN->GetCurrentMode(), LIGHTSMODE_MENU );
}
