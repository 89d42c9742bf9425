/*
 * Opens the coin bookkeeping screen with the clock held at a fixed afternoon and compares its
 * texts with coins booked during the test. The screen is read from outside: Texts collects its
 * text actors by name and Lines cuts a column into rows. Input and bookings show only after a
 * frame, so the tests run one before reading. The fixture fixes zone and time before showing the
 * screen and gives the real clock back at the end.
 */
#include "core/global.h"
#include "../menus/MenuScreenHarness.h"
#include "actors/BitmapText.h"
#include "arcade/Bookkeeper.h"
#include "arcade/ScreenBookkeeping.h"
#include "core/WallClock.h"
#include <algorithm>

namespace
{
int64_t g_iNow = 0;

struct BookkeepingScreen: public ::testing::Test
{
	BookkeepingScreen()
	{
		setenv( "TZ", "UTC", 1 );
		tzset();
		g_iNow = 1535551200; // Wednesday 2018-08-29 14:00 UTC
		WallClock::SetNowFn( [] { return g_iNow; } );
		h.Show( "ScreenBookkeeping", 60 );
	}
	~BookkeepingScreen() override { WallClock::SetNowFn( nullptr ); }

	MenuHarness h{ { "ScreenOptionsMenu::Class=ScreenRecording" } };
	ScreenBookkeeping *Screen() { return h.TopAs<ScreenBookkeeping>(); }
	// The screen's texts by name; the columns in the order they were added.
	std::vector<CStdString> Texts( const char *szName )
	{
		std::vector<CStdString> v;
		// Several actors can share a name: the four columns are all called "Data", so an index
		// into the result picks a column. Children of that name that are not text are passed over.
		for( Actor *p: Screen()->GetChildren() )
			if( p->GetName() == szName )
				if( BitmapText *pText = dynamic_cast<BitmapText *>( p ) )
					v.push_back( pText->GetText() );
		return v;
	}
	// Cuts a column into its rows, for example "1\n0\n" into "1" and "0" without a third, empty
	// one.
	std::vector<CStdString> Lines( const CStdString &s )
	{
		std::vector<CStdString> v;
		split( s, "\n", v, false );
		if( !v.empty() && v.back().empty() ) // every line ends in "\n"
			v.pop_back();
		return v;
	}
};
}

TEST_F( BookkeepingScreen, ShowsCoinsInsertedWhileUp )
{
	ASSERT_NE( Screen(), nullptr );
	// The brackets hold coins, then service credits, and the number before them is the sum of
	// both.
	EXPECT_EQ( Texts( "AllTime" ), std::vector<CStdString>{ "All-time Total: 0 (0/0)\n" } );
	EXPECT_EQ( Texts( "Title" ), std::vector<CStdString>{ "Coin Data of Last 7 Days (machine)" } );
	ASSERT_EQ( Texts( "Data" ).size(), 4u );

	BOOKKEEPER->CoinInserted();
	h.Frames( 1 );
	EXPECT_EQ( Texts( "AllTime" )[0], "All-time Total: 1 (1/0)\n" );
	// On this page column 1 holds the labels and column 3 the counts, row by row. Seven days and
	// the total make eight rows.
	const std::vector<CStdString> asLabels = Lines( Texts( "Data" )[1] ), asCounts = Lines( Texts( "Data" )[3] );
	ASSERT_EQ( asLabels.size(), 8u );
	ASSERT_EQ( asCounts.size(), 8u );
	EXPECT_EQ( asLabels[0], "Today" );
	EXPECT_EQ( asLabels[7], "Total" );
	// The three spaces after the number are part of the column's text.
	EXPECT_EQ( asCounts[0], "1   " );
	EXPECT_EQ( asCounts[1], "0   " );
	EXPECT_EQ( asCounts[7], "1   " );
	EXPECT_EQ( Texts( "Data" )[0], "" );

	// A service credit shows on the service pages only.
	BOOKKEEPER->ServiceCredit();
	h.Frames( 1 );
	EXPECT_EQ( Texts( "AllTime" )[0], "All-time Total: 2 (1/1)\n" );
	EXPECT_EQ( Lines( Texts( "Data" )[3] )[0], "1   " );
}

TEST_F( BookkeepingScreen, PagesStopAtBothEnds )
{
	h.Press( PLAYER_1, MENU_BUTTON_LEFT );
	EXPECT_EQ( Screen()->GetView(), 0 );
	// Views 0 to 3 are the machine pages and 4 to 7 repeat the same four for service, so view 5 is
	// the weeks page again. The last row stands twice because Right on view 7 must stay there.
	const struct { int iView; const char *szTitle; } aPages[] = {
		{ 1, "Coin Data of Last 52 Weeks (machine)" },
		{ 2, "Coin Data by Day of Week (machine)" },
		{ 3, "Coin Data by Hour of Day (machine)" },
		{ 4, "Coin Data of Last 7 Days (service)" },
		{ 5, "Coin Data of Last 52 Weeks (service)" },
		{ 6, "Coin Data by Day of Week (service)" },
		{ 7, "Coin Data by Hour of Day (service)" },
		{ 7, "Coin Data by Hour of Day (service)" },
	};
	for( const auto &p: aPages )
	{
		h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
		h.Frames( 1 );
		EXPECT_EQ( Screen()->GetView(), p.iView );
		EXPECT_EQ( Texts( "Title" )[0], p.szTitle );
		if( p.iView == 3 || p.iView == 7 )
		{
			// Hours 0-11 then 12-23, hour 0 read as the day's 24th.
			EXPECT_EQ( Lines( Texts( "Data" )[0] ).front(), "24:00+" );
			EXPECT_EQ( Lines( Texts( "Data" )[0] ).back(), "11:00+" );
			EXPECT_EQ( Lines( Texts( "Data" )[2] ).front(), "12:00+" );
		}
		if( p.iView == 5 )
		{
			// Week 0, 4, 8, ... down the first column.
			const std::vector<CStdString> asCol = Lines( Texts( "Data" )[0] );
			// 52 weeks over four columns make 13 rows. Weeks run across, so row 1 of the first
			// column is week 4 and the second column starts with week 1, "Last".
			ASSERT_EQ( asCol.size(), 13u );
			EXPECT_EQ( asCol[0], "This: 0" );
			EXPECT_EQ( asCol[1], "04 Ago: 0" );
			EXPECT_EQ( Lines( Texts( "Data" )[1] )[0], "Last: 0" );
		}
		if( p.iView == 6 )
			EXPECT_EQ( Lines( Texts( "Data" )[1] )[0], "Sunday" );
	}
	// Fast repeats do not page.
	for( int i = 0; i < 3; ++i )
		h.Press( PLAYER_1, MENU_BUTTON_LEFT, IET_FAST_REPEAT );
	EXPECT_EQ( Screen()->GetView(), 7 );
}

TEST_F( BookkeepingScreen, StartTwiceLeavesOnceForTheOptionsMenu )
{
	// Drops the events logged while the fixture was opening its screen, so the count below covers
	// only this exit.
	ScreenEvents().clear();
	// Three requests to leave arrive before a single frame has run, and only the first may build
	// the next screen.
	h.Press( PLAYER_1, MENU_BUTTON_START );
	h.Press( PLAYER_1, MENU_BUTTON_START );
	h.Press( PLAYER_1, MENU_BUTTON_BACK );
	h.Frames( 240 );
	EXPECT_EQ( h.Top(), "ScreenOptionsMenu" );
	EXPECT_EQ( std::count( ScreenEvents().begin(), ScreenEvents().end(), "construct ScreenOptionsMenu" ), 1 );
}
