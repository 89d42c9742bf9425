/*
 * Drives the modal row menu through simulated pad presses and checks the static results it leaves
 * behind. Each test builds a MenuDef, opens it over a base screen, sends buttons and then reads
 * s_viLastAnswers, s_iLastRowCode or the rows themselves. The answers are read while the menu is
 * still open, so they have to follow each change and not just the closing. The closing test also
 * checks which messages reach the screen underneath, and in what order.
 */
#include "core/global.h"
#include "../engine/ModalTestSupport.h"
#include "gamestate/GameState.h"
#include "menus/ScreenMiniMenu.h"

namespace
{
// Read through RowEnabled(), so a test can flip a row's state while the menu is open. The fixture
// constructor resets it, which keeps one test's value out of the next.
bool g_bRowEnabled = false;
bool RowEnabled() { return g_bRowEnabled; }

struct MiniMenu: ModalFixture
{
	std::unique_ptr<GameState> m_pGS;
	MiniMenu()
	{
		g_bRowEnabled = false;
		StartWithScreen();
		m_pGS.reset( new GameState );
		GAMESTATE->m_bSideIsJoined[PLAYER_1] = GAMESTATE->m_bSideIsJoined[PLAYER_2] = true;
		GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
		// Both players count as human, so player 2's presses are not ruled out for lack of a human
		// player.
		SCREENHOOKS().IsHumanPlayer = []( PlayerNumber ) { return true; };
	}
	~MiniMenu() override
	{
		// The screens go before the GameState they were run with, the reverse of the order of
		// construction.
		m_pScreenMan.reset();
		m_pGS.reset();
	}
	ScreenMiniMenu *Menu() { return Top<ScreenMiniMenu>(); }
	void Open( const MenuDef &def, ScreenMessage smOK = SM_None, ScreenMessage smCancel = SM_None )
	{
		SCREENMAN->MiniMenu( &def, smOK, smCancel );
		// A fatal assertion leaves only this helper; the calling test carries on after it.
		ASSERT_NE( Menu(), nullptr );
		Settle();
	}
	void Pad( MenuButton b, PlayerNumber pn = PLAYER_1 ) { In().Pad( b, pn ); }
};
}

TEST_F( MiniMenu, EditModeHidesRowsAndAnswersFollowTheShownRows )
{
	// Row 11 is hidden by its edit mode, so answer 1 belongs to row code 12, not 11. Down reaches
	// that row, and Right moves its choice from 2 past the end to 0.
	const MenuDef def( "ScreenMiniMenuTest", {
		MenuRowDef( 10, "Speed", true, EDIT_MODE_PRACTICE, 1, { "1x", "2x", "3x" } ),
		MenuRowDef( 11, "Backgrounds", true, EDIT_MODE_FULL, 0, { "off", "on" } ),
		MenuRowDef( 12, "Tempo", true, EDIT_MODE_HOME, 2, { "slow", "mid", "fast" } ),
		MenuRowDef( 13, "", true, EDIT_MODE_PRACTICE, 0, { "dropped" } ),
	} );
	EXPECT_EQ( def.rows.size(), 3u ) << "the row without a name is dropped";
	Open( def );
	ASSERT_EQ( Menu()->GetShownRows().size(), 2u );
	EXPECT_EQ( Menu()->GetShownRows()[1].iRowCode, 12 );
	EXPECT_EQ( ScreenMiniMenu::s_viLastAnswers, ( std::vector<int>{ 1, 2 } ) );
	Pad( MENU_BUTTON_DOWN );
	Pad( MENU_BUTTON_RIGHT );
	EXPECT_EQ( ScreenMiniMenu::s_viLastAnswers, ( std::vector<int>{ 1, 0 } ) ) << "wraps past the last choice";
	EXPECT_EQ( Menu()->GetRow( 1 ).GetChoiceText().GetText(), "slow" );
}

TEST_F( MiniMenu, RowWithoutChoicesKeepsNoSelection )
{
	// A default beyond the choices is brought back to the last one, 7 becoming 1 with two choices.
	// With no choices there is no valid index, so -1 stands and Right must leave it alone.
	const MenuDef def( "ScreenMiniMenuTest", {
		MenuRowDef( 1, "Empty", true, EDIT_MODE_PRACTICE, 3 ),
		MenuRowDef( 2, "Past the end", true, EDIT_MODE_PRACTICE, 7, { "a", "b" } ),
	} );
	Open( def );
	EXPECT_EQ( Menu()->GetRow( 0 ).GetSharedFirstSelection( true ), -1 );
	EXPECT_EQ( ScreenMiniMenu::s_viLastAnswers, ( std::vector<int>{ -1, 1 } ) );
	Pad( MENU_BUTTON_RIGHT );
	EXPECT_EQ( Menu()->GetRow( 0 ).GetSharedFirstSelection( true ), -1 );
}

TEST_F( MiniMenu, CallbackRowsFollowTheirCallbackForTheMasterPlayer )
{
	const MenuDef def( "ScreenMiniMenuTest", {
		MenuRowDef( 1, "Locked", &RowEnabled, EDIT_MODE_PRACTICE, 0, { "a", "b", "c" } ),
		MenuRowDef( 2, "Other", true, EDIT_MODE_PRACTICE, 0, { "x", "y" } ),
	} );
	Open( def );
	Pad( MENU_BUTTON_RIGHT );
	EXPECT_EQ( Menu()->GetRow( 0 ).GetSharedFirstSelection( true ), 0 ) << "the callback said no";

	// The menu stays open across the change, so the row has to take its state from the callback
	// again and not from what it said at opening.
	g_bRowEnabled = true;
	Pad( MENU_BUTTON_DOWN );
	Pad( MENU_BUTTON_RIGHT );
	EXPECT_EQ( ScreenMiniMenu::s_viLastAnswers, ( std::vector<int>{ 0, 1 } ) );
	Pad( MENU_BUTTON_UP );
	Pad( MENU_BUTTON_RIGHT, PLAYER_2 );
	EXPECT_EQ( Menu()->GetRow( 0 ).GetSharedFirstSelection( true ), 0 ) << "player 2 is not the master";
	Pad( MENU_BUTTON_RIGHT );
	EXPECT_EQ( Menu()->GetRow( 0 ).GetSharedFirstSelection( true ), 1 );
}

TEST_F( MiniMenu, StartAndBackPopWithTheCallersMessages )
{
	const ScreenMessage smOK = ScreenMessageHelpers::ToScreenMessage( "SM_MiniMenuTestOK" );
	const ScreenMessage smCancel = ScreenMessageHelpers::ToScreenMessage( "SM_MiniMenuTestCancel" );
	const MenuDef def( "ScreenMiniMenuTest", {
		MenuRowDef( 21, "One", true, EDIT_MODE_PRACTICE, 0, { "a" } ),
		MenuRowDef( 22, "Two", true, EDIT_MODE_PRACTICE, 0, { "b" } ),
	} );
	LogCapture log;
	Open( def, smOK, smCancel );
	Pad( MENU_BUTTON_DOWN );
	Pad( MENU_BUTTON_DOWN, PLAYER_2 );
	Pad( MENU_BUTTON_DOWN, PLAYER_2 );
	ScreenEvents().clear();
	Pad( MENU_BUTTON_START );
	// Closing may take several frames. The limit of ten turns a menu that never closes into a
	// failed assertion instead of an endless loop.
	for( int i = 0; i < 10 && Menu() != nullptr; ++i )
		Frame();
	ASSERT_EQ( Menu(), nullptr );
	EXPECT_TRUE( log.Has( "Leaving MiniMenu internal (OK)" ) );
	EXPECT_EQ( ScreenMiniMenu::s_iLastRowCode, 22 ) << "player 1's row";
	// The caller's message comes first and the focus message second, with nothing else in between.
	EXPECT_EQ( Events( "message ScreenA" ), ( std::vector<std::string>{
		"message ScreenA " + std::to_string( smOK ), "message ScreenA " + std::to_string( SM_FocusGained ) } ) );

	Open( def, smOK, smCancel );
	ScreenEvents().clear();
	Pad( MENU_BUTTON_BACK );
	for( int i = 0; i < 10 && Menu() != nullptr; ++i )
		Frame();
	EXPECT_TRUE( log.Has( "Leaving MiniMenu internal (Cancel)" ) );
	// at() throws on an empty list, so a missing message fails the test.
	EXPECT_EQ( Events( "message ScreenA" ).at( 0 ), "message ScreenA " + std::to_string( smCancel ) );

	EXPECT_GT( SM_GoToOK, SM_User );
	EXPECT_GT( SM_GoToCancel, SM_User );
	EXPECT_EQ( ScreenMessageHelpers::ScreenMessageToString( SM_GoToOK ), "SM_GoToOK" );
	EXPECT_EQ( ScreenMessageHelpers::ScreenMessageToString( SM_GoToCancel ), "SM_GoToCancel" );
}
