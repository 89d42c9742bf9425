/*
 * Drives an option-row screen through a menu harness and checks where its rows lie, how its
 * cursors move, and what it logs. A test first describes the rows, navigation mode and handlers in
 * the shared OptionsSetup(), then calls Start, which turns them into theme metrics, joins the
 * players and shows the screen. Button presses go in through the harness; results are read back
 * from the screen or from OptionsLog(), the shared list of strings for sounds, commands, exports
 * and exit requests. Both are global, so the fixture resets them around each test, and a test that
 * starts twice drops the old harness before it changes the setup.
 */
#include "core/global.h"
#include "MenuScreenHarness.h"
#include "ScreenOptionsFixture.h"
#include "input/InputFilter.h"
#include "input/InputMapper.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <memory>

// The option-row screen base on the default theme's look (ten slots at
// y 86 + 30 per slot), driven through the menu harness.
namespace
{
// Slots count from 1: slot 1 is at 86, slot 6 at 236 and slot 10 at 356.
float SlotY( int iSlot ) { return 86.0f + 30 * ( iSlot - 1 ); }
// Where an actor is headed (the getter is not const).
const Actor::TweenState &Dest( const Actor &a ) { return const_cast<Actor &>( a ).DestTweenState(); }
// Where hidden rows rest: below the window, or between the two half windows, where 222 falls
// between slot 5 (206) and slot 6 (236). Rows hidden above the window are at -40, written out in
// the tests.
const float OFF_BOTTOM = 520, OFF_CENTER = 222;

OptionRowDefinition Def( const std::string &sName, int iChoices, SelectType st = SELECT_ONE, LayoutType lt = LAYOUT_SHOW_ALL_IN_ROW )
{
	OptionRowDefinition def;
	def.name = sName;
	def.selectType = st;
	def.layoutType = lt;
	for( int i = 0; i < iChoices; ++i )
		def.choices.push_back( ssprintf( "c%d", i ) );
	return def;
}

// The fixture keeps the harness and the handlers; the setup and the log live outside it, behind
// OptionsSetup() and OptionsLog().
struct OptionsBase: testing::Test
{
	std::unique_ptr<MenuHarness> m_pHarness;
	// Owns the handlers, while OptionsSetup().vHands holds only raw pointers to them. They are
	// members, so they are freed after the destructor's body has dropped the screen and those
	// pointers.
	std::vector<std::unique_ptr<RecordingHandler>> m_vHandlers;

	OptionsBase()
	{
		OptionsSetup() = OptionsFixtureSetup();
		OptionsLog().clear();
	}
	~OptionsBase() override
	{
		// The screen goes first, while the setup and handlers it was started with still exist.
		m_pHarness.reset();
		OptionsSetup() = OptionsFixtureSetup();
	}
	// Appends to the rows already there and numbers from Row0 on each call, so a second call
	// without clearing vDefs would repeat names and their explanation metrics.
	void Rows( int iNum, int iChoices = 3 )
	{
		for( int i = 0; i < iNum; ++i )
			OptionsSetup().vDefs.push_back( Def( ssprintf( "Row%d", i ), iChoices ) );
	}
	void Navigation( ScreenOptions::NavigationMode nav )
	{
		OptionsSetup().bSetNavigation = true;
		OptionsSetup().nav = nav;
	}
	// Call it after the rows are defined and before Start: vHands is sized to vDefs, so iRow must
	// be below the number of rows defined so far. Rows without a handler of their own get a null
	// entry.
	RecordingHandler *Handler( int iRow )
	{
		m_vHandlers.emplace_back( new RecordingHandler );
		OptionsSetup().vHands.resize( OptionsSetup().vDefs.size(), nullptr );
		OptionsSetup().vHands[iRow] = m_vHandlers.back().get();
		return m_vHandlers.back().get();
	}
	// Call it last, once the setup is complete: the explanation metrics are made from the rows
	// present now. Extra metrics from the test come ahead of the fixture's own.
	void Start( int iHumans = 1, std::vector<std::string> asMetrics = {} )
	{
		asMetrics.push_back( "ScreenOptionsFixture::Class=ScreenOptionsFixture" );
		asMetrics.push_back( "ScreenOptionsFixture::Fallback=ScreenOptions" );
		for( const OptionRowDefinition &def: OptionsSetup().vDefs )
			asMetrics.push_back( "OptionExplanations::" + def.name + "=About " + def.name );
		// The new harness is built before reset() frees an old one, so tests that start again
		// reset m_pHarness themselves to keep the two from overlapping.
		m_pHarness.reset( new MenuHarness( asMetrics, { "DelayedBack=0" } ) );
		// Players join before the screen is shown, so that it opens with its final number of
		// humans.
		for( int p = 0; p < iHumans; ++p )
			GAMESTATE->JoinPlayer( (PlayerNumber) p );
		m_pHarness->Show( "ScreenOptionsFixture", 90, false );
		ASSERT_NE( Screen(), nullptr );
		// Drops what opening the screen logged, so that the tests' exact counts and lists cover
		// only their own input.
		OptionsLog().clear();
	}
	// Looked up afresh on each call; a pointer or row reference taken from it must not be used
	// after the harness is reset.
	ScreenOptionsFixture *Screen() { return m_pHarness->TopAs<ScreenOptionsFixture>(); }
	void Press( MenuButton mb, PlayerNumber pn = PLAYER_1, InputEventType type = IET_FIRST_PRESS )
	{
		m_pHarness->Press( pn, mb, type );
	}
	void Presses( MenuButton mb, int iTimes, PlayerNumber pn = PLAYER_1 )
	{
		for( int i = 0; i < iTimes; ++i )
			Press( mb, pn );
	}
	// A menu button held down on a key of its own, mapped here.
	void Hold( PlayerNumber pn, MenuButton mb, bool bDown )
	{
		GameInput gi[4];
		INPUTMAPPER->MenuToGame( MenuInput( pn, mb ), gi );
		ASSERT_TRUE( gi[0].IsValid() );
		// Each player has a block of eight keys, so for button values below 8 no two holds share a
		// key: player 2's block starts at KB_F1 + 8.
		const DeviceInput di( DEVICE_KEYBOARD, (DeviceButton) ( KB_F1 + pn * 8 + mb ) );
		INPUTMAPPER->SetInputMap( di, gi[0], 0 );
		INPUTFILTER->ButtonPressed( DeviceInput( di.device, di.button, bDown ? 1.0f : 0.0f, RageTimer() ), bDown );
		INPUTFILTER->Update( 0 );
		std::vector<InputEvent> v;
		// The events are fetched and dropped here, never passed to the screen. Hold therefore
		// changes only which buttons count as down, and a test sends the press it wants
		// separately.
		INPUTFILTER->GetInputEvents( v );
		ASSERT_EQ( INPUTMAPPER->IsBeingPressed( MenuInput( pn, mb ) ), bDown );
	}
	int Row( PlayerNumber pn = PLAYER_1 ) { return Screen()->GetCurrentRow( pn ); }
	// The choice under the player's cursor, which need not be the selected one: toggle modes and
	// multiple rows keep the two apart.
	int Focus( int iRow, PlayerNumber pn = PLAYER_1 ) { return Screen()->GetRow( iRow ).GetChoiceInRowWithFocus( pn ); }
	// Counts whole entries, not parts of them, so the text must match the log exactly.
	int Count( const std::string &s ) { return (int) std::count( OptionsLog().begin(), OptionsLog().end(), s ); }
	bool Logged( const std::string &s ) { return Count( s ) > 0; }
	// Expected: for each row, its slot (0: hidden at fOff).
	void ExpectLayout( int iFirst, int iLast, int iFirstSlot )
	{
		// Rows take consecutive slots: ExpectLayout( 18, 22, 6 ) wants row 18 in slot 6 at y 236
		// and row 22 in slot 10 at y 356.
		for( int i = iFirst; i <= iLast; ++i )
		{
			EXPECT_FLOAT_EQ( Screen()->GetRow( i ).GetRowY(), SlotY( iFirstSlot + i - iFirst ) ) << "row " << i;
			EXPECT_FALSE( Screen()->GetRow( i ).GetRowHidden() ) << "row " << i;
		}
	}
	void ExpectHidden( int iFirst, int iLast, float fY )
	{
		for( int i = iFirst; i <= iLast; ++i )
		{
			EXPECT_FLOAT_EQ( Screen()->GetRow( i ).GetRowY(), fY ) << "row " << i;
			EXPECT_TRUE( Screen()->GetRow( i ).GetRowHidden() ) << "row " << i;
		}
	}
};
}

TEST_F( OptionsBase, OneWindowFollowsThePlayerAndFillsFromTheTop )
{
	Rows( 30 );
	Start();
	ASSERT_EQ( Screen()->GetNumRows(), 31 ) << "the exit row is appended";
	EXPECT_EQ( Screen()->GetRow( 30 ).GetRowType(), OptionRow::ROW_EXIT );
	EXPECT_EQ( Row(), 0 );
	ExpectLayout( 0, 9, 1 );
	ExpectHidden( 10, 30, OFF_BOTTOM );
	EXPECT_TRUE( Screen()->GetMoreShown() );

	// Near the end the window holds the last ten rows.
	for( int i = 0; i < 28; ++i )
		Press( MENU_BUTTON_DOWN );
	// Row 28 is in slot 8 of a window over rows 21 to 30; the window stops at the exit row instead
	// of scrolling past it.
	EXPECT_EQ( Row(), 28 );
	ExpectHidden( 0, 20, -40 );
	ExpectLayout( 21, 30, 1 );
	EXPECT_FALSE( Screen()->GetMoreShown() );
}

TEST_F( OptionsBase, WindowOfTheLastRowsAndShortLists )
{
	Rows( 30 );
	Start( 1, { "ScreenOptionsFixture::ShowExitRow=0" } );
	Presses( MENU_BUTTON_DOWN, 28 );
	// Without the exit row there are 30 rows, so the last window starts one row earlier than in
	// the test above, at row 20.
	ExpectHidden( 0, 19, -40 );
	ExpectLayout( 20, 29, 1 );

	m_pHarness.reset();
	OptionsSetup().vDefs.clear();
	Rows( 4 );
	Start( 1, { "ScreenOptionsFixture::ShowExitRow=0" } );
	ExpectLayout( 0, 3, 1 );
	Presses( MENU_BUTTON_DOWN, 3 );
	// Four rows fit in the ten slots, so moving to the last one scrolls nothing.
	ExpectLayout( 0, 3, 1 );
}

TEST_F( OptionsBase, TwoPlayersApartGetTwoHalfWindows )
{
	Rows( 30 );
	Start( 2 );
	Presses( MENU_BUTTON_DOWN, 2 );
	Presses( MENU_BUTTON_DOWN, 20, PLAYER_2 );
	ASSERT_EQ( Row( PLAYER_1 ), 2 );
	ASSERT_EQ( Row( PLAYER_2 ), 20 );
	// Each player gets five slots with the cursor's row in the middle: row 2 shows rows 0 to 4 in
	// slots 1 to 5, row 20 shows rows 18 to 22 in slots 6 to 10. The rows between wait at the
	// centre.
	ExpectLayout( 0, 4, 1 );
	ExpectHidden( 5, 17, OFF_CENTER );
	ExpectLayout( 18, 22, 6 );
	ExpectHidden( 23, 30, OFF_BOTTOM );
}

TEST_F( OptionsBase, SeparateExitRowAndMore )
{
	Rows( 30 );
	Start( 1, { "ScreenOptionsFixture::SeparateExitRow=1" } );
	const OptionRow &exit = Screen()->GetRow( 30 );
	EXPECT_TRUE( exit.GetRowHidden() );
	// A separate exit row has a fixed place below the ten slots (the last is at 356), so the
	// window later holds rows 20 to 29 and not the exit row.
	EXPECT_FLOAT_EQ( exit.GetRowY(), 400 );
	EXPECT_TRUE( Screen()->GetMoreShown() );
	EXPECT_FLOAT_EQ( Dest( Screen()->GetMore() ).diffuse[0].a, 1 ) << "ShowMore ran";

	Press( MENU_BUTTON_START ); // five-key: to the last row
	EXPECT_EQ( Row(), 30 );
	EXPECT_FALSE( exit.GetRowHidden() );
	ExpectLayout( 20, 29, 1 );
	EXPECT_TRUE( Logged( "command More HideMore" ) );
	EXPECT_TRUE( Logged( "command More ExitSelectedP1" ) );
	EXPECT_TRUE( Logged( "command More ExitSelectedP2" ) ) << "one human: both slots follow";
	EXPECT_FALSE( Screen()->GetMoreShown() );
}

TEST_F( OptionsBase, RowEnabledForNobodyLeavesThePlayerOut )
{
	Rows( 3 );
	for( OptionRowDefinition &def: OptionsSetup().vDefs )
		def.enabledForPlayers = { PLAYER_1 };
	// No exit row here: the screen appends that one itself, so the loop above could not close it
	// to player 2. With no row left, player 2's row is -1 and presses must be ignored.
	Start( 2, { "ScreenOptionsFixture::ShowExitRow=0" } );
	EXPECT_EQ( Row( PLAYER_1 ), 0 );
	EXPECT_EQ( Row( PLAYER_2 ), -1 );
	EXPECT_FALSE( Screen()->GetLineHighlight( PLAYER_2 ).GetVisible() );
	EXPECT_TRUE( Screen()->GetLineHighlight( PLAYER_1 ).GetVisible() );
	Press( MENU_BUTTON_DOWN, PLAYER_2 );
	Press( MENU_BUTTON_UP, PLAYER_2 );
	Press( MENU_BUTTON_RIGHT, PLAYER_2 );
	EXPECT_EQ( Row( PLAYER_2 ), -1 );
	EXPECT_EQ( OptionsLog(), std::vector<std::string>() );
}

TEST_F( OptionsBase, HeldButtonsNeverWrapAndOppositesCancel )
{
	Rows( 3 );
	Start( 1, { "ScreenOptionsFixture::ShowExitRow=0" } );
	Presses( MENU_BUTTON_DOWN, 2 );
	Press( MENU_BUTTON_DOWN, PLAYER_1, IET_SLOW_REPEAT );
	Press( MENU_BUTTON_DOWN, PLAYER_1, IET_FAST_REPEAT );
	EXPECT_EQ( Row(), 2 ) << "held Down stays on the last row";
	Press( MENU_BUTTON_DOWN );
	EXPECT_EQ( Row(), 0 ) << "a fresh press wraps";

	// Row 1 is needed here: on row 0 a held Up would stay put anyway, since repeats do not wrap,
	// and would prove nothing about the opposite button.
	Press( MENU_BUTTON_DOWN );
	Hold( PLAYER_1, MENU_BUTTON_DOWN, true );
	OptionsLog().clear();
	Press( MENU_BUTTON_UP, PLAYER_1, IET_SLOW_REPEAT );
	EXPECT_EQ( Row(), 1 );
	EXPECT_EQ( OptionsLog(), std::vector<std::string>() );
	Hold( PLAYER_1, MENU_BUTTON_DOWN, false );
	Press( MENU_BUTTON_UP, PLAYER_1, IET_SLOW_REPEAT );
	EXPECT_EQ( Row(), 0 );
}

TEST_F( OptionsBase, RowsDisabledForAPlayerAreSkippedByThatPlayerOnly )
{
	Rows( 4 );
	OptionsSetup().vDefs[1].enabledForPlayers = { PLAYER_1 };
	Start( 2, { "ScreenOptionsFixture::ShowExitRow=0" } );
	Press( MENU_BUTTON_DOWN, PLAYER_2 );
	EXPECT_EQ( Row( PLAYER_2 ), 2 );
	Press( MENU_BUTTON_UP, PLAYER_2 );
	EXPECT_EQ( Row( PLAYER_2 ), 0 );
	Press( MENU_BUTTON_DOWN );
	EXPECT_EQ( Row( PLAYER_1 ), 1 );
}

TEST_F( OptionsBase, CursorModesMoveOneOrBothCursors )
{
	// Up from row 0 wraps to row 3. Together takes player 2 along to row 3; Separate leaves player
	// 2 on row 0.
	struct Case { ScreenOptions::CursorMode cm; int iP2Row; } cases[] = { { ScreenOptions::Together, 3 }, { ScreenOptions::Separate, 0 } };
	for( const Case &c: cases )
	{
		SCOPED_TRACE( c.cm );
		m_pHarness.reset();
		OptionsSetup().vDefs.clear();
		Rows( 4 );
		OptionsSetup().cm = c.cm;
		Start( 2, { "ScreenOptionsFixture::ShowExitRow=0" } );
		LogCapture log;
		Press( MENU_BUTTON_UP );
		EXPECT_EQ( Row( PLAYER_1 ), 3 );
		EXPECT_EQ( Row( PLAYER_2 ), c.iP2Row );
		EXPECT_EQ( OptionsLog().back(), "sound prev" );
		EXPECT_TRUE( log.Has( "move pn 0, dir -1, rep 0" ) );
	}
}

TEST_F( OptionsBase, HeldLeftRepeatsOnlyWhenTheThemeAllowsIt )
{
	for( const char *szAllow: { "0", "1" } )
	{
		SCOPED_TRACE( szAllow );
		m_pHarness.reset();
		OptionsSetup().vDefs.clear();
		Rows( 2, 5 );
		Start( 1, { std::string( "ScreenOptionsFixture::AllowRepeatingChangeValueInput=" ) + szAllow } );
		Press( MENU_BUTTON_LEFT );
		Press( MENU_BUTTON_LEFT, PLAYER_1, IET_SLOW_REPEAT );
		Press( MENU_BUTTON_LEFT, PLAYER_1, IET_FAST_REPEAT );
		const bool bAllow = szAllow[0] == '1';
		EXPECT_EQ( Count( "sound change" ), bAllow ? 3 : 1 );
		// Five choices, starting at c0: the first Left wraps to 4, and the two repeats go on to 3
		// and 2 only if the theme allows them.
		EXPECT_EQ( Focus( 0 ), bAllow ? 2 : 4 );
		EXPECT_EQ( Screen()->GetRow( 0 ).GetFirstSelection( PLAYER_1, true ), Focus( 0 ) ) << "five-key selects at once";
	}
}

TEST_F( OptionsBase, ToggleModeKeepsTheFocusWithinTheNextRow )
{
	OptionsSetup().vDefs = { Def( "Wide", 7 ), Def( "Narrow", 3 ) };
	Navigation( ScreenOptions::ToggleFiveKey );
	Start();
	Presses( MENU_BUTTON_RIGHT, 5 );
	EXPECT_EQ( Focus( 0 ), 5 );
	EXPECT_EQ( Screen()->GetRow( 0 ).GetFirstSelection( PLAYER_1, true ), 0 ) << "toggle modes only move the focus";
	Press( MENU_BUTTON_DOWN );
	// Focus 5 does not exist in a row of three choices, so it is pulled back to the last one,
	// index 2.
	EXPECT_EQ( Focus( 1 ), 2 );
}

TEST_F( OptionsBase, StartByNavigationMode )
{
	// Three-key: Start goes down; Left+Right+Start goes up.
	Rows( 3 );
	Navigation( ScreenOptions::ThreeKey );
	Start();
	Press( MENU_BUTTON_START );
	EXPECT_EQ( Row(), 1 );
	// Start looks at whether Left and Right are down at that moment, so both are held through the
	// input filter before it is pressed.
	Hold( PLAYER_1, MENU_BUTTON_LEFT, true );
	Hold( PLAYER_1, MENU_BUTTON_RIGHT, true );
	Press( MENU_BUTTON_START );
	EXPECT_EQ( Row(), 0 );
	Hold( PLAYER_1, MENU_BUTTON_LEFT, false );
	Hold( PLAYER_1, MENU_BUTTON_RIGHT, false );

	// Five-key: Start jumps to the last row.
	m_pHarness.reset();
	// Only the mode changes; the three rows stay in the setup, so the exit row is row 3.
	Navigation( ScreenOptions::FiveKey );
	Start();
	Press( MENU_BUTTON_START );
	EXPECT_EQ( Row(), 3 );

	// Three-key menu: Start leaves; Left on a one-choice row walks the rows.
	m_pHarness.reset();
	OptionsSetup().vDefs = { Def( "A", 3 ), Def( "B", 1 ) };
	Navigation( ScreenOptions::ThreeKeyMenu );
	Start( 1, { "ScreenOptionsFixture::ShowExitRow=0" } );
	Press( MENU_BUTTON_DOWN );
	OptionsLog().clear();
	Press( MENU_BUTTON_LEFT );
	EXPECT_EQ( Row(), 0 );
	EXPECT_TRUE( Logged( "sound prev" ) );
	EXPECT_FALSE( Logged( "sound change" ) );
	Press( MENU_BUTTON_RIGHT );
	EXPECT_FALSE( Logged( "sound change" ) ) << "the menu mode changes silently";
}

TEST_F( OptionsBase, ThreeKeyMenuStartRequestsExitOnAnyRow )
{
	Rows( 3 );
	Navigation( ScreenOptions::ThreeKeyMenu );
	Start();
	Press( MENU_BUTTON_START );
	EXPECT_EQ( OptionsLog().at( 0 ), "RequestExit" );
}

TEST_F( OptionsBase, ToggleThreeKeyCommitsWithStartAndReturnsToNextRow )
{
	Rows( 3, 4 );
	Navigation( ScreenOptions::ToggleThreeKey );
	Start();
	const OptionRow &row = Screen()->GetRow( 0 );
	// This mode puts NextRow in front of the row's own choices, so four choices become five and
	// index 2 is c1.
	ASSERT_EQ( row.GetRowDef().choices[0], "NextRow" );
	Press( MENU_BUTTON_START );
	EXPECT_EQ( Row(), 1 ) << "Start on NextRow goes down";
	Press( MENU_BUTTON_UP );
	Presses( MENU_BUTTON_RIGHT, 2 );
	OptionsLog().clear();
	Press( MENU_BUTTON_START );
	EXPECT_EQ( Row(), 0 );
	// Start selects only the focused choice, then puts the focus back on NextRow, so that another
	// Start would go down.
	for( int i = 0; i < 5; ++i )
		EXPECT_EQ( row.GetSelected( PLAYER_1, i ), i == 2 ) << i;
	EXPECT_EQ( Focus( 0 ), 0 );
	EXPECT_TRUE( Logged( "sound change" ) );
}

TEST_F( OptionsBase, SelectMultipleRowsToggleWithStart )
{
	OptionsSetup().vDefs = { Def( "Many", 3, SELECT_MULTIPLE ), Def( "Other", 2 ) };
	Start();
	const OptionRow &row = Screen()->GetRow( 0 );
	Press( MENU_BUTTON_RIGHT );
	EXPECT_FALSE( row.GetSelected( PLAYER_1, 1 ) ) << "Left/Right never select in a multiple row";
	Press( MENU_BUTTON_START );
	EXPECT_TRUE( row.GetSelected( PLAYER_1, 1 ) );
	Press( MENU_BUTTON_START );
	EXPECT_FALSE( row.GetSelected( PLAYER_1, 1 ) );
	EXPECT_EQ( Count( "sound toggle on" ), 1 );
	EXPECT_EQ( Count( "sound toggle off" ), 1 );
	EXPECT_GE( Count( "icon 0 P1" ), 2 );
	// In a multiple row Start toggles the focused choice and stays, where in a single-choice row
	// of the same mode it jumps to the last row.
	EXPECT_EQ( Row(), 0 );
}

TEST_F( OptionsBase, StartHeldOverFromTheScreenBeforeIsIgnored )
{
	Rows( 3 );
	Navigation( ScreenOptions::ThreeKey );
	Start();
	// Repeats with no first press on this screen do nothing. After a real press a repeat counts:
	// the press goes to row 1 and the repeat to row 2.
	Press( MENU_BUTTON_START, PLAYER_1, IET_SLOW_REPEAT );
	Press( MENU_BUTTON_START, PLAYER_1, IET_FAST_REPEAT );
	EXPECT_EQ( Row(), 0 );
	Press( MENU_BUTTON_START );
	Press( MENU_BUTTON_START, PLAYER_1, IET_SLOW_REPEAT );
	EXPECT_EQ( Row(), 2 );
}

TEST_F( OptionsBase, LeavingNeedsEveryHumanOnTheExitRowAndExportsEveryRow )
{
	Rows( 3 );
	Start( 2 );
	Press( MENU_BUTTON_START ); // five-key: P1 to the exit row
	ASSERT_EQ( Row( PLAYER_1 ), 3 );
	OptionsLog().clear();
	Press( MENU_BUTTON_START );
	// Lets a few frames pass, so that a request made late would be caught too.
	m_pHarness->Frames( 5 );
	EXPECT_FALSE( Logged( "RequestExit" ) );

	Press( MENU_BUTTON_START, PLAYER_2 );
	OptionsLog().clear();
	Press( MENU_BUTTON_START, PLAYER_2 );
	m_pHarness->Frames( 1 );
	// Nothing is exported yet: the rows, the exit row (3) included, are written only as the screen
	// is left, just before GoToNextScreen.
	EXPECT_EQ( OptionsLog(), ( std::vector<std::string>{ "RequestExit", "sound start", "command Frame Off" } ) );
	OptionsLog().clear();
	m_pHarness->Frames( 120 );
	EXPECT_EQ( OptionsLog(), ( std::vector<std::string>{ "export 0 P1,P2", "export 1 P1,P2", "export 2 P1,P2", "export 3 P1,P2", "GoToNextScreen" } ) );
}

TEST_F( OptionsBase, ExportOnChangeAndBackWritesNothing )
{
	Rows( 2 );
	OptionsSetup().vDefs[0].bExportOnChange = true;
	RecordingHandler *pHand = Handler( 0 );
	pHand->m_iValue[PLAYER_1] = 1;
	Start();
	EXPECT_EQ( Screen()->GetRow( 0 ).GetFirstSelection( PLAYER_1, false ), 1 ) << "imported";
	Press( MENU_BUTTON_LEFT );
	EXPECT_EQ( pHand->m_iValue[PLAYER_1], 0 );
	Press( MENU_BUTTON_RIGHT );
	Presses( MENU_BUTTON_DOWN, 2 );
	Press( MENU_BUTTON_START );
	m_pHarness->Frames( 120 );
	// Left exports 0, Right exports 1, and leaving exports once more: three in all.
	EXPECT_EQ( pHand->m_iExports, 3 );
	EXPECT_EQ( Count( "export 0 P1" ), 3 );
	EXPECT_TRUE( Logged( "GoToNextScreen" ) );

	m_pHarness.reset();
	OptionsSetup().vDefs[0].bExportOnChange = false;
	Start();
	// The handler is still in vHands from the first run, so a write would show. Right changes the
	// choice, but Back leaves without exporting it.
	Press( MENU_BUTTON_RIGHT );
	Press( MENU_BUTTON_BACK );
	m_pHarness->Frames( 120 );
	EXPECT_EQ( std::count_if( OptionsLog().begin(), OptionsLog().end(), []( const std::string &s ) { return s.rfind( "export", 0 ) == 0; } ), 0 );
	EXPECT_TRUE( Logged( "GoToPrevScreen" ) );
}

TEST_F( OptionsBase, MenuTimerWhileLeavingAndInputBeforeTheFirstUpdate )
{
	Rows( 2 );
	Start( 1, { "ScreenOptionsFixture::ShowExitRow=0" } );
	Press( MENU_BUTTON_START );
	m_pHarness->Frames( 1 );
	OptionsLog().clear();
	Screen()->HandleScreenMessage( SM_MenuTimerExpired );
	m_pHarness->Frames( 1 );
	// The request is logged again, but the start sound and the Frame Off command that go with a
	// first request do not follow.
	EXPECT_EQ( OptionsLog(), ( std::vector<std::string>{ "RequestExit" } ) ) << "the out transition runs already";

	// A fresh screen takes no input until it has been updated once.
	ScreenOptionsFixture screen( "ScreenOptionsFixture" );
	// This screen is driven by hand, outside the harness, because the harness has already updated
	// its own by the time Start returns.
	screen.Init();
	OptionsLog().clear();
	MenuInput mi( PLAYER_1, MENU_BUTTON_DOWN );
	screen.Input( DeviceInput(), IET_FIRST_PRESS, GameInput(), mi, StyleInput() );
	EXPECT_EQ( screen.GetCurrentRow(), 0 );
	screen.Update( 0.001f );
	screen.Input( DeviceInput(), IET_FIRST_PRESS, GameInput(), mi, StyleInput() );
	EXPECT_EQ( screen.GetCurrentRow(), 1 );
}

TEST_F( OptionsBase, FocusSetsTheKeyRepeatAndLosingItRestoresTheDefault )
{
	Rows( 2 );
	Start();
	float f[4];
	Screen()->HandleScreenMessage( SM_FocusGained );
	INPUTFILTER->GetRepeatRate( f[0], f[1], f[2], f[3] );
	// Gaining focus raises both 8s to 12 and cuts 1.5 to 0.25. These values are exact as floats,
	// so the lists can be compared for equality.
	EXPECT_EQ( std::vector<float>( f, f + 4 ), ( std::vector<float>{ 0.25f, 12, 0.25f, 12 } ) );
	Screen()->HandleScreenMessage( SM_FocusLost );
	INPUTFILTER->GetRepeatRate( f[0], f[1], f[2], f[3] );
	EXPECT_EQ( std::vector<float>( f, f + 4 ), ( std::vector<float>{ 0.25f, 8, 1.5f, 8 } ) );
}

TEST_F( OptionsBase, ScrollBarFollowsTheRow )
{
	Rows( 30 );
	Start();
	Presses( MENU_BUTTON_DOWN, 15 );
	const Sprite &thumb = Screen()->GetScrollBar().GetThumbUnder( PLAYER_1 );
	// The thumb's position is measured from the bar's centre: row 15 of rows 0 to 30 is halfway,
	// so 0. Dest gives the tween's end, so no frames need to pass.
	EXPECT_NEAR( Dest( thumb ).pos.y, 0, 0.01 ) << "row 15 of 31: the middle";

	m_pHarness.reset();
	OptionsSetup().vDefs.clear();
	Rows( 1 );
	Start( 1, { "ScreenOptionsFixture::ShowExitRow=0" } );
	const Sprite &thumb1 = Screen()->GetScrollBar().GetThumbUnder( PLAYER_1 );
	// A single row has no last row to measure against (the count less one is zero), so the top is
	// expected as a case of its own.
	EXPECT_LT( Dest( thumb1 ).pos.y, 0 ) << "one row: the top";
}

TEST_F( OptionsBase, SeparateExplanationsFollowEachPlayer )
{
	Rows( 3 );
	Start( 2 );
	EXPECT_EQ( Screen()->GetExplanation( PLAYER_1 ).GetText(), "About Row0" );
	Press( MENU_BUTTON_DOWN, PLAYER_2 );
	Press( MENU_BUTTON_DOWN, PLAYER_2 );
	EXPECT_EQ( Screen()->GetExplanation( PLAYER_2 ).GetText(), "About Row2" );
	EXPECT_EQ( Screen()->GetExplanation( PLAYER_1 ).GetText(), "About Row0" );
	// Two moves by player 2 replay only that player's explanation; the one shown on opening is not
	// counted, as Start cleared the log.
	EXPECT_EQ( Count( "command ExplanationP2 On" ), 2 );
	EXPECT_EQ( Count( "command ExplanationP1 On" ), 0 );
}
