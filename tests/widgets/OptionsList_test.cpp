/*
 * Drives one options list per player with synthetic button events and checks the menu stack, the
 * cursor, the selections, the player's option string, the messages and the sounds. The fixture
 * defines the lists as theme metrics, loads one list for each player and links the two. A test
 * opens a list, which shows Main; Start on an item enters its line, and Start on a choice there
 * selects it. Start takes effect on release, so the helpers send a press and a release together.
 * Messages gather in a log until Take empties it, so tests call Take just before the steps they
 * check.
 */
#include "core/global.h"
#include "MenuWidgetTestSupport.h"
#include "charts/Style.h"
#include "gamestate/PlayerState.h"
#include "widgets/OptionRowHandler.h"
#include "widgets/OptionsList.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Main opens Speed (3 choices, shown beside its item), Turn (4), Appear
// (5, several at once), Shared (one choice for both players) and has a
// reset; Other opens Speed again.
const char *const g_szLists =
	"[ScreenOptionsMaster]\n"
	"TMain=5\nTMainDefault=\nTMain,1=name,Speed;screen,Speed\nTMain,2=name,Turn;screen,Turn\nTMain,3=name,Appear;screen,Appear\n"
	"TMain,4=name,Shared;screen,Shared\nTMain,5=name,ResetOptions\n"
	"TOther=1\nTOtherDefault=\nTOther,1=name,Speed;screen,Speed\n"
	"TSpeed=3\nTSpeedDefault=mod,1x\nTSpeed,1=mod,1x;name,x1\nTSpeed,2=mod,2x;name,x2\nTSpeed,3=mod,3x;name,x3\n"
	"TTurn=4\nTTurnDefault=\nTTurn,1=name,Off\nTTurn,2=mod,mirror;name,Mirror\nTTurn,3=mod,left;name,Left\nTTurn,4=mod,right;name,Right\n"
	"TAppear=5;selectmultiple\nTAppearDefault=mod,no hidden,no sudden,no stealth,no blink,no reverse\nTAppear,1=mod,hidden;name,Hidden\nTAppear,2=mod,sudden;name,Sudden\n"
	"TAppear,3=mod,stealth;name,Stealth\nTAppear,4=mod,blink;name,Blink\nTAppear,5=mod,reverse;name,Reverse\n"
	"TShared=2;together\nTSharedDefault=\nTShared,1=mod,no dark;name,Light\nTShared,2=mod,dark;name,Dark\n"
	"[OptionsList]\nItemsSpacingY=20\nMaxItemsBeforeSplit=4\nItemsSplitWidth=100\n"
	"[OptionsListP1]\nTopMenu=Main\nTopMenus=Main\nDirectLines=Speed\nLineMain=list,TMain\nLineSpeed=list,TSpeed\n"
	"LineTurn=list,TTurn\nLineAppear=list,TAppear\nLineShared=list,TShared\nLineOther=list,TOther\n"
	"[OptionsListP2]\nFallback=OptionsListP1\n";

// The helpers default to index 0, player 1; pass 1 to act on player 2's list, options or
// controller.
struct OptionsListTest: MenuWidgetFixture
{
	std::unique_ptr<OptionsList> m_pList[NUM_PLAYERS];
	// The names end in P1, so what player 2's list sends under its own name is not recorded here.
	BroadcastLog m_Broadcasts{ { "OptionsListLeftP1", "OptionsListRightP1", "OptionsListStartP1", "OptionsListPushP1", "OptionsListPopP1",
		"OptionsListResetP1", "OptionsListQuickChangeLeftP1", "OptionsListQuickChangeRightP1" } };

	// The metrics must be set before Make, because Load reads the list's lines from them. Both
	// lists must exist before they can be linked to each other. The last Take drops whatever the
	// setup has sent.
	OptionsListTest()
	{
		SetMetrics( g_szLists );
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			// Both players start at 1x, the first choice of Speed, so the cursor and underline
			// tests know where they begin.
			GAMESTATE->m_pPlayerState[p]->m_PlayerOptions.FromString( "1x" );
			m_pList[p] = Make( (PlayerNumber) p );
		}
		m_pList[0]->SetLinked( m_pList[1].get() );
		m_pList[1]->SetLinked( m_pList[0].get() );
		m_Broadcasts.Take();
	}
	// Without a name the list takes its player's metrics group: PLAYER_1 is 0 and gives
	// "OptionsListP1". The loading tests pass a group of their own. The caller owns the list.
	static std::unique_ptr<OptionsList> Make( PlayerNumber pn, const CStdString &sName = "" )
	{
		std::unique_ptr<OptionsList> p( new OptionsList );
		const CStdString s = sName.empty() ? ssprintf( "OptionsListP%d", pn + 1 ) : sName;
		p->SetName( s );
		p->Load( s, pn );
		return p;
	}
	OptionsList &L( int p = 0 ) { return *m_pList[p]; }
	// Sends one event in which the controller and the menu player are both p. A test that needs
	// the two to differ has to build its own input.
	void Press( MenuButton mb, InputEventType type = IET_FIRST_PRESS, int p = 0 )
	{
		GameInput gi;
		gi.controller = (GameController) p;
		L( p ).Input( DeviceInput(), type, gi, MenuInput( (PlayerNumber) p, mb ), StyleInput() );
	}
	// A full tap. The press alone selects nothing, since Start may still turn into a quick change
	// while it is held.
	void Start( int p = 0 )
	{
		Press( MENU_BUTTON_START, IET_FIRST_PRESS, p );
		Press( MENU_BUTTON_START, IET_RELEASE, p );
	}
	// Opens the list and enters the top-menu item i.
	void Enter( int i, int p = 0 )
	{
		if( !L( p ).IsOpened() )
			L( p ).Open();
		// Moves right until the cursor stands on i, wrapping past Exit if need be; from Turn (1)
		// to Speed (0) it passes Appear, Shared, the reset and Exit. The page shown must be the
		// top menu, and i must be one of its positions, or the loop does not end.
		while( L( p ).GetMenuStackSelection() != i )
			Press( MENU_BUTTON_RIGHT, IET_FIRST_PRESS, p );
		Start( p );
	}
	std::string Options( int p = 0 ) const { return GAMESTATE->m_pPlayerState[p]->m_PlayerOptions.GetString(); }
	// The texts of the page now shown, from top to bottom, with Exit as the last entry.
	std::vector<std::string> Texts( int p = 0 ) const
	{
		std::vector<std::string> v;
		const OptionListRow &row = m_pList[p]->GetCurrentPage();
		for( int i = 0; i < row.GetNumItems(); ++i )
			v.push_back( row.GetText( i ).GetText() );
		return v;
	}
};

// Speed has four cursor positions, 0 to 2 for the choices and 3 for Exit. Left from 0 wraps to 3
// and Right from 3 wraps to 0. Releasing Right neither moves nor sends a message, while a repeat
// moves like a press.
TEST_F( OptionsListTest, CursorWrapsOverItemsAndExit )
{
	Enter( 0 );
	EXPECT_EQ( L().GetMenuStack(), std::vector<CStdString>( { "Main", "Speed" } ) );
	EXPECT_EQ( Texts(), std::vector<std::string>( { "x1", "x2", "x3", "Exit" } ) );
	// The cursor starts on the selected speed.
	EXPECT_EQ( L().GetMenuStackSelection(), 0 );
	m_Broadcasts.Take();
	Press( MENU_BUTTON_LEFT );
	EXPECT_EQ( L().GetMenuStackSelection(), 3 );
	Press( MENU_BUTTON_RIGHT );
	EXPECT_EQ( L().GetMenuStackSelection(), 0 );
	Press( MENU_BUTTON_RIGHT, IET_RELEASE );
	Press( MENU_BUTTON_RIGHT, IET_FAST_REPEAT );
	EXPECT_EQ( L().GetMenuStackSelection(), 1 );
	EXPECT_EQ( m_Broadcasts.Take(), std::vector<std::string>( { "OptionsListLeftP1", "OptionsListRightP1", "OptionsListRightP1" } ) );
	EXPECT_EQ( Started( "OptionsList left.wav" ), 1 );
	EXPECT_EQ( Dest( L().GetCursor() ).pos.x, L().GetCurrentPage().GetItemX( 1 ) );
}

// The messages carry the number of the player whose controller sent the event, not of the player
// who owns the list. With the two-sided style set, the second controller counts as player 2,
// although the list and the menu input are player 1's.
TEST_F( OptionsListTest, MovesAndQuickChangesAreNamedForTheControllersPlayer )
{
	Style versus;
	versus.m_StyleType = STYLE_TYPE_TWO_PLAYERS_TWO_SIDES;
	GAMESTATE->m_pCurStyle.Set( &versus );
	BroadcastLog log( { "OptionsListLeftP1", "OptionsListLeftP2", "OptionsListQuickChangeRightP1", "OptionsListQuickChangeRightP2" } );
	// Player 1's list, driven from the second controller.
	const auto Press2 = [&]( MenuButton mb, InputEventType type ) {
		GameInput gi;
		gi.controller = GAME_CONTROLLER_2;
		L().Input( DeviceInput(), type, gi, MenuInput( PLAYER_1, mb ), StyleInput() );
	};
	L().Open();
	Press2( MENU_BUTTON_LEFT, IET_FIRST_PRESS );
	Press2( MENU_BUTTON_RIGHT, IET_FIRST_PRESS ); // back to Speed, not logged
	Press2( MENU_BUTTON_START, IET_FIRST_PRESS );
	Press2( MENU_BUTTON_RIGHT, IET_FIRST_PRESS );
	Press2( MENU_BUTTON_START, IET_RELEASE );
	// The game state points at the local style, so it has to let go before the style leaves scope.
	GAMESTATE->m_pCurStyle.Set( nullptr );
	EXPECT_EQ( log.Take(), std::vector<std::string>( { "OptionsListLeftP2", "OptionsListQuickChangeRightP2" } ) );
}

// The limit is 4 items before a split. Turn has 4 choices and stays in one column, with Exit fifth
// at y 80. Appear has 5 and splits: choice i lies at y 20 * (i / 2), and the columns stand at half
// the split width of 100 on either side of the centre, where Exit stays.
TEST_F( OptionsListTest, LayoutSplitsPastMaxItems )
{
	struct Case { int iItem; size_t iItems; bool bTwo; std::vector<float> afY; };
	const Case aCases[] = {
		{ 1, 5, false, { 0, 20, 40, 60, 80 } },
		// Two columns: 0 and 1 share a line, 4 has one of its own, then Exit.
		{ 2, 6, true, { 0, 0, 20, 20, 40, 60 } },
	};
	for( const Case &c: aCases )
	{
		L().Open();
		Enter( c.iItem );
		const OptionListRow &row = L().GetCurrentPage();
		// Fatal on a mismatch, because the loop below reads as many items as the case expects.
		ASSERT_EQ( (size_t) row.GetNumItems(), c.iItems );
		EXPECT_EQ( row.GetItemsInTwoRows(), c.bTwo );
		for( size_t i = 0; i < c.iItems; ++i )
			EXPECT_EQ( row.GetItemY( i ), c.afY[i] ) << c.iItem << " item " << i;
		if( c.bTwo )
		{
			EXPECT_EQ( row.GetItemX( 0 ), -50 );
			EXPECT_EQ( row.GetItemX( 1 ), 50 );
			EXPECT_EQ( row.GetItemX( 5 ), 0 );
		}
		// Closing resets the cursor and the stack, so the next case starts from Main again.
		L().Close();
	}
}

// Three uses of Start are checked in turn: choosing one, toggling one of several, and holding it
// on a Main item while Left or Right steps through that item's choices.
TEST_F( OptionsListTest, StartSelectsOnReleaseAndQuickChanges )
{
	// SelectOne: chosen, exported, cursor to Exit.
	Enter( 0 );
	Press( MENU_BUTTON_RIGHT );
	m_Broadcasts.Take();
	Start();
	EXPECT_EQ( L().GetSelections( "Speed" ), std::vector<bool>( { false, true, false } ) );
	EXPECT_EQ( Options(), "2x" );
	EXPECT_EQ( L().GetMenuStackSelection(), 3 );
	EXPECT_EQ( m_Broadcasts.Take(), std::vector<std::string>( { "OptionsListStartP1" } ) );

	// SelectMultiple: toggled, the cursor stays.
	L().Close();
	Enter( 2 );
	Press( MENU_BUTTON_RIGHT );
	Start();
	EXPECT_EQ( L().GetMenuStackSelection(), 1 );
	EXPECT_EQ( L().GetSelections( "Appear" ), std::vector<bool>( { false, true, false, false, false } ) );
	Start();
	EXPECT_EQ( L().GetSelections( "Appear" ), std::vector<bool>( 5, false ) );

	// On Main's Speed item, Start held with Right: only the quick change.
	L().Close();
	L().Open();
	m_Broadcasts.Take();
	Press( MENU_BUTTON_START );
	Press( MENU_BUTTON_RIGHT );
	// The repeat must not step again: Speed goes from x2 to x3 once, and a second step would have
	// wrapped it to x1.
	Press( MENU_BUTTON_RIGHT, IET_FAST_REPEAT );
	// Since the quick change used up this Start, its release does not enter Speed and sends no
	// start message.
	Press( MENU_BUTTON_START, IET_RELEASE );
	EXPECT_EQ( L().GetMenuStack(), std::vector<CStdString>( { "Main" } ) );
	EXPECT_EQ( L().GetSelections( "Speed" ), std::vector<bool>( { false, false, true } ) );
	EXPECT_EQ( Options(), "3x" );
	EXPECT_EQ( Texts()[0], "Speed: x3" );
	EXPECT_EQ( m_Broadcasts.Take(), std::vector<std::string>( { "OptionsListQuickChangeRightP1" } ) );
	// Wrapping: x3 to x1.
	Press( MENU_BUTTON_START );
	Press( MENU_BUTTON_RIGHT );
	Press( MENU_BUTTON_START, IET_RELEASE );
	EXPECT_EQ( Texts()[0], "Speed: x1" );
	// Other items take no quick change.
	Press( MENU_BUTTON_RIGHT );
	// Turn is not among DirectLines, so Left changes nothing. The release does not enter the line
	// either, as the stack still holds one page.
	Press( MENU_BUTTON_START );
	Press( MENU_BUTTON_LEFT );
	Press( MENU_BUTTON_START, IET_RELEASE );
	EXPECT_EQ( L().GetMenuStack().size(), 1u );
	EXPECT_EQ( L().GetSelections( "Turn" ), std::vector<bool>( { true, false, false, false } ) );
}

// Start returns true when it closes the whole list and false when it merely goes back to the
// parent page, where the cursor returns to the item it came from.
TEST_F( OptionsListTest, ExitPopAndClose )
{
	L().Open();
	// Exit on Main closes.
	Press( MENU_BUTTON_LEFT );
	EXPECT_TRUE( L().Start() );
	EXPECT_FALSE( L().IsOpened() );

	// Exit in Turn: back on Main's Turn item.
	Enter( 1 );
	Press( MENU_BUTTON_LEFT );
	m_Broadcasts.Take();
	EXPECT_FALSE( L().Start() );
	EXPECT_EQ( L().GetMenuStack(), std::vector<CStdString>( { "Main" } ) );
	EXPECT_EQ( L().GetMenuStackSelection(), 1 );
	EXPECT_EQ( m_Broadcasts.Take(), std::vector<std::string>( { "OptionsListPopP1" } ) );

	// Select released pops too: a sub-menu, then the list.
	Enter( 0 );
	Press( MENU_BUTTON_SELECT );
	EXPECT_EQ( L().GetMenuStack().size(), 2u );
	Press( MENU_BUTTON_SELECT, IET_RELEASE );
	EXPECT_EQ( L().GetMenuStack().size(), 1u );
	// One pop came from Exit in Turn and one from Select in Speed; leaving Main plays the closing
	// sound instead.
	EXPECT_EQ( Started( "OptionsList pop.wav" ), 2 );
	Press( MENU_BUTTON_SELECT, IET_RELEASE );
	EXPECT_FALSE( L().IsOpened() );
	EXPECT_EQ( Started( "OptionsList closed.wav" ), 2 );
}

TEST_F( OptionsListTest, ResetAndUnderlines )
{
	// Main's items show no selection of their own; Speed is underlined
	// when its choice is not the first.
	L().Open();
	EXPECT_EQ( L().GetSelections( "Main" ), std::vector<bool>( 5, false ) );
	EXPECT_FALSE( L().GetCurrentPage().IsUnderlineShown( 0 ) );
	Enter( 0 );
	Press( MENU_BUTTON_RIGHT );
	Start();
	L().Pop();
	EXPECT_TRUE( L().GetCurrentPage().IsUnderlineShown( 0 ) );
	EXPECT_FALSE( L().GetCurrentPage().IsUnderlineShown( 1 ) );

	// The reset takes its values from this preference, not from the lines: TSpeedDefault says 1x,
	// yet x3 must come out. The hidden set directly on the player has to be gone afterwards.
	PREFSMAN->m_sDefaultModifiers.Set( "3x, mirror" );
	GAMESTATE->m_pPlayerState[0]->m_PlayerOptions.FromString( "hidden" );
	while( L().GetMenuStackSelection() != 4 )
		Press( MENU_BUTTON_RIGHT );
	m_Broadcasts.Take();
	Start();
	EXPECT_EQ( m_Broadcasts.Take(), std::vector<std::string>( { "OptionsListResetP1" } ) );
	EXPECT_EQ( L().GetSelections( "Speed" ), std::vector<bool>( { false, false, true } ) );
	EXPECT_EQ( L().GetSelections( "Turn" ), std::vector<bool>( { false, true, false, false } ) );
	EXPECT_EQ( L().GetSelections( "Appear" ), std::vector<bool>( 5, false ) );
	EXPECT_EQ( Texts()[0], "Speed: x3" );
	EXPECT_TRUE( L().GetCurrentPage().IsUnderlineShown( 1 ) );
	EXPECT_FALSE( L().GetCurrentPage().IsUnderlineShown( 2 ) );
}

// Shared is marked "together", so a change by player 1 must reach both option strings and also the
// flags and underlines of the page player 2 has open.
TEST_F( OptionsListTest, SharedLineReachesTheLinkedList )
{
	// P2's list is open on the same line; P1 changes it.
	L( 1 ).Open();
	for( int i = 0; i < 4; ++i )
		L( 1 ).SwitchMenu( +1 );
	EXPECT_EQ( L( 1 ).GetMenuStack(), std::vector<CStdString>( { "Main", "Shared" } ) );
	Enter( 3 );
	// Dark comes first and Light second, so both adding and removing the modifier are seen to
	// cross over.
	for( int iChoice: { 1, 0 } )
	{
		while( L().GetMenuStackSelection() != iChoice )
			Press( MENU_BUTTON_RIGHT );
		Start();
		std::vector<bool> v( 2, false );
		v[iChoice] = true;
		EXPECT_EQ( L().GetSelections( "Shared" ), v );
		EXPECT_EQ( L( 1 ).GetSelections( "Shared" ), v );
		for( int p = 0; p < NUM_PLAYERS; ++p )
			EXPECT_EQ( Options( p ).find( "Dark" ) != std::string::npos, iChoice == 1 ) << p << ": " << Options( p );
		EXPECT_TRUE( L( 1 ).GetCurrentPage().IsUnderlineShown( iChoice ) );
		EXPECT_FALSE( L( 1 ).GetCurrentPage().IsUnderlineShown( 1 - iChoice ) );
	}

	// A line for one player stays that player's.
	L().Pop();
	Enter( 0 );
	Press( MENU_BUTTON_RIGHT );
	Start();
	EXPECT_NE( Options( 0 ).find( "2x" ), std::string::npos );
	EXPECT_EQ( Options( 1 ).find( "2x" ), std::string::npos );
}

// The top menus come first in the order, then the lines they open. Speed is opened by both Main
// and Other but appears once. The groups set just what differs and fall back to OptionsListP1 for
// the rest.
TEST_F( OptionsListTest, LoadingIsBreadthFirstOnceAndChecked )
{
	SetMetrics( "[Twice]\nTopMenu=Main\nTopMenus=Main,Other\nDirectLines=\nFallback=OptionsListP1\n" );
	auto p = Make( PLAYER_1, "Twice" );
	EXPECT_EQ( p->GetLoadedRows(), std::vector<CStdString>( { "Main", "Other", "Speed", "Turn", "Appear", "Shared" } ) );

	SetMetrics( "[Bad]\nFallback=OptionsListP1\nLineMain=nosuch,x\n" );
	// The death tests run in a child process, so the failed load leaves this fixture intact. The
	// message must name the group being loaded, not the fallback.
	EXPECT_DEATH( Make( PLAYER_1, "Bad" ), "Invalid OptionRowHandler 'nosuch,x' in Bad::LineMain" );
	SetMetrics( "[NoTop]\nTopMenu=Nowhere\nFallback=OptionsListP1\n" );
	EXPECT_DEATH( Make( PLAYER_1, "NoTop" ), "NoTop::TopMenu 'Nowhere' names no line" );
}
}

