#include "core/global.h"
#include "arcade/Bookkeeper.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>

namespace
{
// Days and weeks are local: the test fixes the zone.
struct BookkeeperTest: public ::testing::Test
{
	BookkeeperTest() { setenv( "TZ", "UTC", 1 ); tzset(); }
	static time_t At( int y, int m, int d, int h )
	{
		tm t = {};
		t.tm_year = y - 1900;
		t.tm_mon = m - 1;
		t.tm_mday = d;
		t.tm_hour = h;
		return timegm( &t );
	}
};
}

TEST_F( BookkeeperTest, ReportCountsDaysWeeksWeekdaysAndHours )
{
	Bookkeeper b;
	const time_t now = At( 2024, 1, 10, 15 ); // a Wednesday
	b.CoinInsertedAt( At( 2024, 1, 10, 9 ), false );  // today
	b.CoinInsertedAt( At( 2024, 1, 10, 9 ), false );
	b.CoinInsertedAt( At( 2024, 1, 9, 23 ), false );  // yesterday
	b.CoinInsertedAt( At( 2024, 1, 7, 0 ), false );   // this week's Sunday
	b.CoinInsertedAt( At( 2024, 1, 6, 12 ), false );  // last week's Saturday
	b.CoinInsertedAt( At( 2023, 12, 31, 12 ), false ); // last week's Sunday
	b.CoinInsertedAt( At( 2023, 12, 30, 12 ), false ); // two weeks ago
	b.CoinInsertedAt( At( 2022, 1, 1, 5 ), false );   // beyond 52 weeks
	b.CoinInsertedAt( At( 2024, 1, 10, 10 ), true );  // a service credit

	const Bookkeeper::Report r = b.GetReport( false, now );
	EXPECT_EQ( r.iLastDays[0], 2 );
	EXPECT_EQ( r.iLastDays[1], 1 );
	EXPECT_EQ( r.iLastDays[3], 1 );
	EXPECT_EQ( r.iLastDays[4], 1 );
	EXPECT_EQ( r.iLastDays[5], 0 );
	EXPECT_EQ( r.iLastWeeks[0], 4 );
	EXPECT_EQ( r.iLastWeeks[1], 2 );
	EXPECT_EQ( r.iLastWeeks[2], 1 );
	int iWeeks = 0;
	for( int i: r.iLastWeeks )
		iWeeks += i;
	EXPECT_EQ( iWeeks, 7 );
	EXPECT_EQ( r.iDayOfWeek[0], 2 ); // two Sundays
	EXPECT_EQ( r.iDayOfWeek[3], 2 );
	EXPECT_EQ( r.iDayOfWeek[6], 3 ); // two Saturdays and 2022-01-01
	EXPECT_EQ( r.iHour[9], 2 );
	EXPECT_EQ( r.iHour[12], 3 );

	const Bookkeeper::Report rService = b.GetReport( true, now );
	EXPECT_EQ( rService.iLastDays[0], 1 );
	EXPECT_EQ( rService.iHour[10], 1 );
	EXPECT_EQ( b.GetCoinsTotal(), 8 );
}
