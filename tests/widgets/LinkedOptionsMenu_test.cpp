/*
 * Checks a chain of three option menus: moving between rows and pages, handing the focus to a
 * neighbour, and what happens when menus are empty. Each key press goes to the menu in focus,
 * which may replace the caller's focus pointer, so the next press lands in the new menu. Theme
 * commands write to a shared trace log, and the tests clear it before a press to see exactly what
 * that press played.
 */
#include "core/global.h"
#include "MenuWidgetTestSupport.h"
#include "widgets/LinkedOptionsMenu.h"
#include <gtest/gtest.h>

namespace
{
struct LinkedMenuTest: MenuWidgetFixture
{
	LinkedOptionsMenu m_Menu[3];

	LinkedMenuTest()
	{
		std::string s;
		for( const char *m: { "MenuA", "MenuB", "MenuC" } )
		{
			s += ssprintf( "[%s]\nRowOffsetX=10\nRowOffsetY=100\nRowSpacingY=20\nCursorOffsetX=-4\nMenuWrapping=1\nRowsPerPage=5\n", m );
			// The command text goes in as an argument and not as part of the format, so its own
			// percent sign is left alone.
			for( const char *a: { "IndicatorUp", "IndicatorDown" } )
				for( const char *c: { "TweenOn", "TweenOff", "PageChange" } )
					s += ssprintf( "%s%sCommand=%s\n", a, c, TraceCommand( c ).c_str() );
			for( const char *c: { "MoveUp", "MoveDown" } )
				s += ssprintf( "Cursor%sCommand=%s\n", c, TraceCommand( c ).c_str() );
		}
		SetMetrics( s );
	}
	void Load()
	{
		const char *const aNames[3] = { "MenuA", "MenuB", "MenuC" };
		for( int i = 0; i < 3; ++i )
		{
			m_Menu[i].SetName( aNames[i] );
			// Links the menus both ways as A, B, C, with null at the two outer ends.
			m_Menu[i].Load( i > 0 ? &m_Menu[i - 1] : nullptr, i < 2 ? &m_Menu[i + 1] : nullptr );
		}
	}
	static std::vector<CStdString> Choices( int n )
	{
		std::vector<CStdString> v;
		for( int i = 0; i < n; ++i )
			v.push_back( ssprintf( "row%d", i ) );
		return v;
	}
	// The pointer is passed by reference because Input writes the newly focused menu into it.
	int Press( LinkedOptionsMenu *&pFocus, MenuButton mb )
	{
		return pFocus->Input( MenuInput( PLAYER_1, mb ), pFocus );
	}
};

TEST_F( LinkedMenuTest, PagesAndIndicators )
{
	Load();
	LinkedOptionsMenu &a = m_Menu[0];
	a.SetChoices( Choices( 12 ) );
	a.Focus();
	EXPECT_TRUE( a.IsIndicatorDownShown() );
	LinkedOptionsMenu *pFocus = &a;
	// Four moves reach row 4, the last of the five rows on page 0.
	for( int i = 0; i < 4; ++i )
		EXPECT_EQ( Press( pFocus, MENU_BUTTON_RIGHT ), LinkedOptionsMenu::MOVED );
	TraceLog().clear();
	Press( pFocus, MENU_BUTTON_RIGHT );
	// Row 5 is the first of page 1, as 5 / 5 = 1.
	EXPECT_EQ( a.GetCurrentIndex(), 5 );
	EXPECT_EQ( a.GetCurPage(), 1 );
	// A move to a later row plays "MoveUp", as themes know it.
	EXPECT_EQ( TraceLog(), std::vector<std::string>( { "IndicatorUp TweenOn", "IndicatorDown PageChange", "Cursor MoveUp" } ) );
	// The row's place on its page.
	EXPECT_EQ( Dest( a.GetCursor() ).pos.y, 100 );
	// Five more moves reach row 10. With 12 rows that is page 2, the last, so nothing is left for
	// the down indicator.
	for( int i = 0; i < 5; ++i )
		Press( pFocus, MENU_BUTTON_RIGHT );
	EXPECT_EQ( a.GetCurPage(), 2 );
	EXPECT_FALSE( a.IsIndicatorDownShown() );
	EXPECT_TRUE( a.IsIndicatorUpShown() );
	// The cursor's own command is logged last, so the indicator's is the one before it.
	EXPECT_EQ( TraceLog()[TraceLog().size() - 2], "IndicatorDown TweenOff" );
	TraceLog().clear();
	Press( pFocus, MENU_BUTTON_LEFT );
	EXPECT_EQ( a.GetCurPage(), 1 );
	EXPECT_EQ( TraceLog(), std::vector<std::string>( { "IndicatorDown TweenOn", "IndicatorUp PageChange", "Cursor MoveDown" } ) );
	EXPECT_EQ( a.GetCurrentSelection(), "row9" );
	// One sound per move: 4 + 1 + 5 + 1 = 11.
	EXPECT_EQ( Started( "MenuA move row.wav" ), 11 );
}

TEST_F( LinkedMenuTest, FocusPassesToTheNextMenuWithRows )
{
	Load();
	m_Menu[0].SetChoices( Choices( 2 ) );
	// The middle menu gets no rows, so that moves between the outer two must pass over it.
	m_Menu[2].SetChoices( Choices( 3 ) );
	m_Menu[0].Focus();
	LinkedOptionsMenu *pFocus = &m_Menu[0];
	Press( pFocus, MENU_BUTTON_RIGHT );
	// Past the end: the empty neighbour is skipped.
	EXPECT_EQ( Press( pFocus, MENU_BUTTON_RIGHT ), LinkedOptionsMenu::SWITCHED_RIGHT );
	EXPECT_EQ( pFocus, &m_Menu[2] );
	EXPECT_EQ( m_Menu[2].GetCurrentIndex(), 0 );
	EXPECT_TRUE( m_Menu[2].HasFocus() );
	EXPECT_FALSE( m_Menu[0].HasFocus() );
	// Back past the top: the last row of the menu to the left.
	EXPECT_EQ( Press( pFocus, MENU_BUTTON_LEFT ), LinkedOptionsMenu::SWITCHED_LEFT );
	EXPECT_EQ( pFocus, &m_Menu[0] );
	EXPECT_EQ( m_Menu[0].GetCurrentIndex(), 1 );
	// Select goes right, wrapping round to the leftmost menu with rows.
	EXPECT_EQ( Press( pFocus, MENU_BUTTON_SELECT ), LinkedOptionsMenu::SWITCHED_RIGHT );
	EXPECT_EQ( pFocus, &m_Menu[2] );
	// From the rightmost menu the search wraps to the left end and finds the first menu again.
	EXPECT_EQ( Press( pFocus, MENU_BUTTON_SELECT ), LinkedOptionsMenu::SWITCHED_RIGHT );
	EXPECT_EQ( pFocus, &m_Menu[0] );
	EXPECT_EQ( Press( pFocus, MENU_BUTTON_UP ), LinkedOptionsMenu::IGNORED );

	// Without wrapping, the ends hold the focus.
	SetMetrics( "[MenuA]\nMenuWrapping=0\n" );
	Load();
	m_Menu[0].SetChoices( Choices( 2 ) );
	m_Menu[1].SetChoices( Choices( 2 ) );
	m_Menu[0].Focus();
	pFocus = &m_Menu[0];
	EXPECT_EQ( Press( pFocus, MENU_BUTTON_LEFT ), LinkedOptionsMenu::BLOCKED );
	EXPECT_EQ( pFocus, &m_Menu[0] );
	EXPECT_TRUE( m_Menu[0].HasFocus() );
}

TEST_F( LinkedMenuTest, LoneMenuAndEmptying )
{
	Load();
	// Only the middle menu has rows, so a search in either direction comes back to it.
	m_Menu[1].SetChoices( Choices( 1 ) );
	m_Menu[1].SetChangeMenuMessage( 77 );
	m_Menu[1].Focus();
	EXPECT_EQ( m_Menu[1].NextMenuRight(), &m_Menu[1] );
	EXPECT_EQ( m_Menu[1].NextMenuLeft(), &m_Menu[1] );
	LinkedOptionsMenu *pFocus = &m_Menu[1];
	EXPECT_EQ( Press( pFocus, MENU_BUTTON_SELECT ), LinkedOptionsMenu::BLOCKED );
	EXPECT_EQ( Press( pFocus, MENU_BUTTON_RIGHT ), LinkedOptionsMenu::BLOCKED );
	EXPECT_EQ( pFocus, &m_Menu[1] );

	// The focused menu emptied: the host is told to move on.
	m_Menu[1].SetChoices( {} );
	EXPECT_EQ( m_Menu[1].GetCurrentIndex(), -1 );
	// The message is queued, so it reaches the log only once the top screen has been updated.
	DeliverMessages();
	EXPECT_EQ( MessagesOf( 77 ), 1 );
	// This menu is neither focused nor given a message, so emptying it must not add a second one.
	m_Menu[0].SetChoices( {} );
	DeliverMessages();
	EXPECT_EQ( MessagesOf( 77 ), 1 );

	SetMetrics( "[MenuB]\nRowsPerPage=0\n" );
	// The death test runs Load in a child process, so the failure does not end this one.
	EXPECT_DEATH( Load(), "MenuB::RowsPerPage is 0; it must be 1 or more" );
}
}
