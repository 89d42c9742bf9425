// ThreadSanitizer: BookkeeperTest\.Writer
#include "core/global.h"
#include "FailingFileDriver.h"
#include "TestSupport.h"
#include "arcade/Bookkeeper.h"
#include "core/WallClock.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include <gtest/gtest.h>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The time the bookkeeper sees through Now. It is shared by all tests here and keeps its value
// between them, so a test whose result depends on the time calls At before it counts.
int64_t g_iNow = 0;
int64_t Now() { return g_iNow; }

// Local wall-clock time "YYYY-MM-DD HH:MM" in the zone of the test.
int64_t LocalTime( const char *sz )
{
	// tm counts years from 1900 and months from 0, so 2018-08 becomes 118 and 7. With tm_isdst at
	// -1, mktime works out from the zone whether summer time applies; a 0 would shift summer times
	// in Berlin by an hour.
	tm t = {};
	EXPECT_EQ( sscanf( sz, "%d-%d-%d %d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min ), 5 ) << sz;
	t.tm_year -= 1900;
	t.tm_mon -= 1;
	t.tm_isdst = -1;
	return (int64_t) mktime( &t );
}

struct BookkeeperTest: public ::testing::Test
{
	LogCapture m_Log;
	ScopedFileManager m_FileMan;
	TestDir m_Root;
	BookkeeperTest()
	{
		// A fixed zone and a fixed clock keep the expected hours and days independent of the
		// machine the test runs on.
		SetZone( "UTC" );
		WallClock::SetNowFn( Now );
		FILEMAN->Mount( "dir", m_Root.HostPath(), "/" );
	}
	~BookkeeperTest() override
	{
		// The clock function and TZ belong to the whole process, so they are put back for the
		// tests that follow.
		WallClock::SetNowFn( nullptr );
		unsetenv( "TZ" );
		tzset();
	}
	// tzset makes the C library take up the new zone. LocalTime reads its text in that zone, so
	// SetZone has to come before At.
	static void SetZone( const char *sz ) { setenv( "TZ", sz, 1 ); tzset(); }
	static void At( const char *sz ) { g_iNow = LocalTime( sz ); }
	// The end of a range is exclusive: asking for hour 14 passes 14 and 15 and leaves out coins of
	// hour 15. The final false selects inserted coins, true would select service credits.
	static int Coins( const Bookkeeper &b, int iHour, int iDay, int iYear )
	{
		return b.GetNumCoinsInRange( Bookkeeper::Date( iHour, iDay, iYear ), Bookkeeper::Date( iHour + 1, iDay, iYear ), false );
	}
	// Writes on the host side, past FILEMAN, and has to run before the Bookkeeper that is to load
	// the text is constructed.
	void WriteLedger( const std::string &sXml ) { m_Root.WriteFile( "Data/Coins.xml", sXml ); }
};
}

TEST_F( BookkeeperTest, CountsByClockHourAndReadsBack )
{
	{
		Bookkeeper b;
		// The arrays start uninitialised, so finding zeros shows that the getters fill all their
		// elements even when the ledger is empty.
		int aDays[7], aWeeks[52], aWeekdays[7], aHours[24];
		b.GetCoinsLastDays( aDays, false );
		b.GetCoinsLastWeeks( aWeeks, true );
		b.GetCoinsByDayOfWeek( aWeekdays, false );
		b.GetCoinsByHour( aHours, true );
		for( int i: aDays ) EXPECT_EQ( i, 0 );
		for( int i: aWeeks ) EXPECT_EQ( i, 0 );
		for( int i: aWeekdays ) EXPECT_EQ( i, 0 );
		for( int i: aHours ) EXPECT_EQ( i, 0 );
		EXPECT_EQ( b.GetCoinsTotal( false ), 0 );

		At( "2018-08-26 14:10" );
		b.CoinInserted();
		b.CoinInserted();
		b.CoinInserted();
		At( "2018-08-26 15:05" );
		b.CoinInserted();
		b.ServiceCredit();
	}
	// Written on the way out (and before: every change goes to the writer).
	const std::string sXml = m_Root.ReadFile( "Data/Coins.xml" );
	// Days of the year count from 0: the months up to July have 212 days in 2018, so August 26 is
	// 212 + 25 = 237.
	EXPECT_NE( sXml.find( "<Coins Day=\"237\" Hour=\"14\" Year=\"2018\">3</Coins>" ), std::string::npos ) << sXml;
	EXPECT_NE( sXml.find( "<Coins Day=\"237\" Hour=\"15\" Year=\"2018\">1</Coins>" ), std::string::npos ) << sXml;
	EXPECT_NE( sXml.find( "<ServiceData>" ), std::string::npos ) << sXml;
	EXPECT_FALSE( m_Root.Exists( "Data/Coins.xml.new" ) );

	// The first Bookkeeper is destroyed by now, so these numbers come from the file and not from
	// memory.
	Bookkeeper again;
	EXPECT_EQ( Coins( again, 14, 237, 2018 ), 3 );
	EXPECT_EQ( Coins( again, 15, 237, 2018 ), 1 );
	EXPECT_EQ( again.GetCoinsTotal( false ), 4 );
	EXPECT_EQ( again.GetCoinsTotal( true ), 1 );
	int aDays[7];
	again.GetCoinsLastDays( aDays, false );
	// The clock still stands at 15:05 on the 26th, so both hours fall under today: 3 + 1 = 4,
	// without the service credit.
	EXPECT_EQ( aDays[0], 4 );
}

TEST_F( BookkeeperTest, FileDuplicatesAndOutOfRangeHours )
{
	// Day 5 is January 6 and day 6 is January 7. The entries cover a repeated hour, hours outside
	// 0 to 23, a missing Hour, which is dropped with a warning, and counts at and beyond the
	// largest int.
	WriteLedger( "<?xml version=\"1.0\"?><Bookkeeping><Data>"
		"<Coins Hour=\"10\" Day=\"5\" Year=\"2020\">5</Coins>"
		"<Coins Hour=\"10\" Day=\"5\" Year=\"2020\">2</Coins>"
		"<Coins Hour=\"30\" Day=\"5\" Year=\"2020\">4</Coins>"
		"<Coins Hour=\"-3\" Day=\"5\" Year=\"2020\">1</Coins>"
		"<Coins Day=\"5\" Year=\"2020\">100</Coins>"
		"<Coins Hour=\"1\" Day=\"6\" Year=\"2020\">2147483647</Coins>"
		"<Coins Hour=\"2\" Day=\"6\" Year=\"2020\">99999999999</Coins>"
		"</Data></Bookkeeping>" );
	Bookkeeper b;
	EXPECT_TRUE( m_Log.Has( "Incomplete date field" ) );
	// The later duplicate wins; hour 30 counts everywhere but by hour (hour
	// -3 sorts before the day's hour 0).
	EXPECT_EQ( Coins( b, 10, 5, 2020 ), 2 );
	EXPECT_EQ( b.GetNumCoinsInRange( Bookkeeper::Date( 0, 5, 2020 ), Bookkeeper::Date( 0, 6, 2020 ), false ), 2 + 4 );
	int aHours[24];
	b.GetCoinsByHour( aHours, false );
	EXPECT_EQ( aHours[10], 2 );
	EXPECT_TRUE( m_Log.Has( "Hour 30 >= 24" ) );
	EXPECT_FALSE( m_Log.Has( "Hour -3" ) );
	// Hand-edited counts saturate instead of wrapping.
	EXPECT_EQ( Coins( b, 2, 6, 2020 ), INT_MAX );
	// Here the sum would overflow: day 6 alone holds two hours of INT_MAX.
	EXPECT_EQ( b.GetCoinsTotal( false ), INT_MAX );
	int aWeekdays[7];
	b.GetCoinsByDayOfWeek( aWeekdays, false );
	EXPECT_EQ( aWeekdays[1], 2 + 4 + 1 ); // 2020-01-06 was a Monday
	EXPECT_EQ( aWeekdays[2], INT_MAX );
	// A full hour counts no further.
	At( "2020-01-07 01:30" );
	// 01:30 on January 7 is hour 1 of day 6, which the file has already filled to INT_MAX.
	b.CoinInserted();
	EXPECT_EQ( Coins( b, 1, 6, 2020 ), INT_MAX );
}

TEST_F( BookkeeperTest, UnreadableLedgerIsMovedAsideNotOverwritten )
{
	// A wrong root element, a missing Data node and XML cut off in the middle: three different
	// ways to fail, each with its own warning.
	const struct { const char *szXml, *szWarning; } aCases[] = {
		{ "<?xml version=\"1.0\"?><Ledger><Data/></Ledger>", "Error loading bookkeeping: unexpected \"Ledger\"" },
		{ "<?xml version=\"1.0\"?><Bookkeeping><ServiceData/></Bookkeeping>", "Error loading bookkeeping: Data node missing" },
		{ "<?xml version=\"1.0\"?><Bookkeeping><Data><Coins", "LoadFromFile failed" },
	};
	// The clock goes into the name of the moved file, hence the 20190304-050600 below. The cases
	// share that second, so each moved ledger takes the place of the one before it.
	At( "2019-03-04 05:06" );
	for( const auto &c: aCases )
	{
		SCOPED_TRACE( c.szXml );
		WriteLedger( c.szXml );
		{
			Bookkeeper b;
			EXPECT_TRUE( m_Log.Has( c.szWarning ) );
			EXPECT_EQ( b.GetCoinsTotal( false ), 0 );
			EXPECT_EQ( m_Root.ReadFile( "Data/Coins-unreadable-20190304-050600.xml" ), c.szXml );
			b.CoinInserted();
		}
		// Drops the cached listing of Data, so that fresh looks for the ledger as it is on the
		// disk now.
		FILEMAN->FlushDirCache( "Data" );
		Bookkeeper fresh;
		// The unreadable ledger counted as empty, so the new file holds just the coin inserted
		// after it.
		EXPECT_EQ( fresh.GetCoinsTotal( false ), 1 );
	}
}

TEST_F( BookkeeperTest, WindowsFollowTheLocalCalendar )
{
	enum Kind { DAYS, WEEKS };
	// One coin goes in at szCoin and is looked for at szNow; iIndex is the one element that may
	// count it. Week starts are inclusive: 2017-09-02 15:00 lies exactly 51 weeks, or 357 days,
	// before Saturday 2018-08-25 15:00 and still lands in element 51.
	const struct
	{
		const char *szZone, *szCoin, *szNow;
		Kind kind;
		int iIndex;
	} aCases[] = {
		{ "UTC", "2018-08-29 09:00", "2018-08-29 15:00", DAYS, 0 },
		{ "UTC", "2017-12-31 23:00", "2018-01-01 10:00", DAYS, 1 },
		{ "UTC", "2018-08-23 00:00", "2018-08-29 15:00", DAYS, 6 },
		{ "UTC", "2018-08-25 15:00", "2018-08-29 15:00", WEEKS, 0 }, // Wednesday: from Saturday 15:00
		{ "UTC", "2018-09-01 14:59", "2018-09-01 15:30", WEEKS, 0 }, // a Saturday ends its own week
		{ "UTC", "2018-08-25 14:00", "2018-08-29 15:00", WEEKS, 1 },
		{ "UTC", "2017-09-02 15:00", "2018-08-29 15:00", WEEKS, 51 },
		// The day of the clock change: stepping by 86,400 s would put its
		// first hour under the day before.
		{ "Europe/Berlin", "2024-10-27 00:30", "2024-10-29 15:30", DAYS, 2 },
		{ "Europe/Berlin", "2024-03-31 00:30", "2024-04-01 12:00", DAYS, 1 },
		{ "America/New_York", "2024-10-27 15:00", "2024-11-03 16:00", WEEKS, 1 },
	};
	for( const auto &c: aCases )
	{
		SCOPED_TRACE( std::string( c.szZone ) + " " + c.szCoin + " seen " + c.szNow );
		SetZone( c.szZone );
		Bookkeeper b;
		// All cases share one ledger file, so the coin of the previous case has been loaded again
		// and must go.
		b.ClearAll();
		At( c.szCoin );
		b.CoinInserted();
		At( c.szNow );
		int aDays[7], aWeeks[52];
		b.GetCoinsLastDays( aDays, false );
		b.GetCoinsLastWeeks( aWeeks, false );
		const int *pArray = c.kind == DAYS ? aDays : aWeeks;
		const int iSize = c.kind == DAYS ? 7 : 52;
		for( int i = 0; i < iSize; ++i )
			EXPECT_EQ( pArray[i], i == c.iIndex ? 1 : 0 ) << "element " << i;
	}
	// A coin after now falls in no window.
	SetZone( "UTC" );
	// The coin is inserted three days ahead, then the clock is turned back.
	Bookkeeper b;
	b.ClearAll();
	At( "2018-09-01 15:00" );
	b.CoinInserted();
	At( "2018-08-29 15:00" );
	int aWeeks[52];
	b.GetCoinsLastWeeks( aWeeks, false );
	for( int i: aWeeks )
		EXPECT_EQ( i, 0 );
}

TEST_F( BookkeeperTest, LedgerSurvivesAKill )
{
	At( "2021-06-01 12:00" );
	{
		Bookkeeper b;
		b.CoinInserted();
	}
	CStdString sBefore;
	ASSERT_TRUE( GetFileContents( "Data/Coins.xml", sBefore ) );
	// fork copies only the calling thread, so the first Bookkeeper is gone before it and the child
	// makes one of its own. The child never leaves its loop and never destroys that object, so the
	// new coin can reach the disk only through the writer.
	const pid_t pid = fork();
	if( pid == 0 )
	{
		Bookkeeper *b = new Bookkeeper;
		At( "2021-06-01 13:00" );
		b->CoinInserted();
		for( ;; )
			pause();
	}
	ASSERT_GT( pid, 0 );
	// The kill comes once the child's writer has replaced the ledger on its
	// own (the file is only ever replaced whole): up to ten seconds, as a
	// loaded machine may take long to start the child and sync the disk.
	bool bReplaced = false;
	for( int i = 0; i < 1000 && !bReplaced; ++i )
	{
		usleep( 10000 );
		FILEMAN->FlushDirCache( "Data" );
		CStdString sNow;
		bReplaced = GetFileContents( "Data/Coins.xml", sNow ) && sNow != sBefore;
	}
	// The child is killed and reaped before bReplaced is asserted; otherwise a failure would
	// return from the test and leave it running.
	kill( pid, SIGKILL );
	int iStatus = 0;
	waitpid( pid, &iStatus, 0 );
	EXPECT_TRUE( WIFSIGNALED( iStatus ) );
	ASSERT_TRUE( bReplaced ) << "the change never reached the disk";
	FILEMAN->FlushDirCache( "Data" );
	Bookkeeper after;
	// Day 151 is June 1: January to May have 151 days in 2021, and days count from 0.
	EXPECT_EQ( Coins( after, 12, 151, 2021 ), 1 );
	EXPECT_EQ( Coins( after, 13, 151, 2021 ), 1 );
}

TEST_F( BookkeeperTest, WriterKeepsOldOrNewLedgerWhenWritesFail )
{
	// Mounted at /Data in addition to the fixture's root, so that ledger writes pass through the
	// driver whose budget is set below.
	FILEMAN->Mount( "failwrite", "", "/Data" );
	At( "2021-06-01 12:00" );
	Bookkeeper b;
	b.CoinInserted();
	b.WriteToDisk();
	CStdString sFull;
	ASSERT_TRUE( GetFileContents( "Data/Coins.xml", sFull ) );
	// The budget climbs in steps of 17 from nothing to a little beyond the size of the first
	// ledger, so that writing breaks off at many different points.
	for( int iBudget = 0; iBudget < (int) sFull.size() + 40; iBudget += 17 )
	{
		SCOPED_TRACE( iBudget );
		const int iBefore = b.GetCoinsTotal( false );
		FailingFileDriver::SetWriteBudget( iBudget );
		b.CoinInserted();
		b.WriteToDisk();
		FailingFileDriver::SetWriteBudget( -1 );
		EXPECT_EQ( b.GetCoinsTotal( false ), iBefore + 1 ); // kept in memory
		{
			// What is on the disk is a whole ledger: the one before or this.
			Bookkeeper reader;
			const int iRead = reader.GetCoinsTotal( false );
			EXPECT_TRUE( iRead == iBefore || iRead == iBefore + 1 ) << iRead;
			EXPECT_FALSE( m_Log.Has( "Error loading bookkeeping" ) );
		}
		// The next change writes everything.
		b.ServiceCredit();
		b.WriteToDisk();
		Bookkeeper reader;
		EXPECT_EQ( reader.GetCoinsTotal( false ), iBefore + 1 );
	}
	// The message depends on whether the budget ran out while opening or while writing, so either
	// one will do.
	EXPECT_TRUE( m_Log.Has( "Couldn't write file \"Data/Coins.xml\"" ) || m_Log.Has( "Couldn't open file \"Data/Coins.xml\" for writing" ) );
	FailingFileDriver::SetWriteBudget( -1 );
}

TEST_F( BookkeeperTest, WriterLedgerTakesChangesWhileWriting )
{
	At( "2022-02-02 02:00" );
	{
		Bookkeeper b;
		for( int i = 0; i < 200; ++i )
		{
			// The clear at i = 100 comes after that round's change and wipes changes 0 to 100.
			// Changes 101 to 199 remain, 99 of them, coins and service credits together.
			i % 3 ? b.CoinInserted() : b.ServiceCredit();
			if( i == 100 )
				b.ClearAll();
		}
	}
	Bookkeeper after;
	EXPECT_EQ( after.GetCoinsTotal( false ) + after.GetCoinsTotal( true ), 99 );
}

TEST( BookkeeperTool, CountsAndShowsPagesAtTheClockAndZoneAsked )
{
	TestDir root;
	// The placeholder file is there to make the Data directory exist before the tool runs.
	root.WriteFile( "Data/.keep", "" );
	const std::string sRoot = "ledger --root " + ShellQuote( root.HostPath() ) + " --tz Europe/Berlin ";
	int iExit = -1;
	// Each call is a process of its own, so the two coins and the service credit add up to 3 (2/1)
	// only if the ledger carries them from one run to the next.
	RunTool( "arcadetool", sRoot + "--now '2024-10-27 00:30' coin 2", &iExit );
	ASSERT_EQ( iExit, 0 );
	RunTool( "arcadetool", sRoot + "--now '2024-10-28 09:00' service", &iExit );
	ASSERT_EQ( iExit, 0 );
	const std::string sDays = RunTool( "arcadetool", sRoot + "--now '2024-10-29 15:30' show 0", &iExit );
	ASSERT_EQ( iExit, 0 );
	// The first hour of the day of the clock change stays on that day: [2].
	EXPECT_EQ( sDays, "All-time Total: 3 (2/1)\nCoin Data of Last 7 Days (machine)\n"
		"-- column 0\n-- column 1 (left)\nToday\nYesterday\n2 Ago\n3 Ago\n4 Ago\n5 Ago\n6 Ago\nTotal\n"
		"-- column 2\n-- column 3 (right)\n0   \n0   \n2   \n0   \n0   \n0   \n0   \n2   \n" );
	const std::string sHours = RunTool( "arcadetool", sRoot + "show 7", &iExit );
	EXPECT_NE( sHours.find( "Coin Data by Hour of Day (service)\n-- column 0 (left)\n24:00+\n01:00+\n" ), std::string::npos ) << sHours;
	RunTool( "arcadetool", sRoot + "clear", &iExit );
	// The first 24 characters are the whole total line with its newline; the page below it doesn't
	// matter here.
	EXPECT_EQ( RunTool( "arcadetool", sRoot + "show 4", &iExit ).substr( 0, 24 ), "All-time Total: 0 (0/0)\n" );
	// Page 7 was shown above; page 8 is refused with exit code 2.
	RunTool( "arcadetool", sRoot + "show 8", &iExit );
	EXPECT_EQ( iExit, 2 );
}
