// arcadetool ledger: the coin ledger of a base folder ("Data/Coins.xml") at a
// clock and in a zone of the caller's choice; counts coins or credits, clears,
// or prints one of the bookkeeping screen's pages as the screen builds it.

#include "CoreTool.h"
#include "core/global.h"
#include "ArcadeToolHost.h"
#include "arcade/Bookkeeper.h"
#include "arcade/ScreenBookkeeping.h"
#include "core/WallClock.h"
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace
{
const char *const LEDGER_USAGE = "ledger [--root DIR] [--tz ZONE] [--now \"YYYY-MM-DD HH:MM\"] (coin [N] | service [N] | clear | show VIEW)   "
	"counts into DIR/Data/Coins.xml, or prints page VIEW (0-7) of the bookkeeping screen";

// Holds the --now time where the captureless lambda given to SetNowFn can read it.
int64_t g_iNow = 0;

int Ledger( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args( argsIn );
	EngineOptions opt;
	opt.Parse( args );
	CStdString sError;
	if( !opt.CheckRoot( sError ) )
	{
		fprintf( stderr, "%s\n", sError.c_str() );
		return 1;
	}
	size_t i = 0;
	std::string sNow;
	// Options come in pairs, so i ends on the verb. The --now text is only stored here and
	// converted after the loop, which lets --tz stand before or after it.
	for( ; i + 1 < args.size() && args[i].rfind( "--", 0 ) == 0; i += 2 )
	{
		if( args[i] == "--tz" )
			setenv( "TZ", args[i + 1].c_str(), 1 );
		else if( args[i] == "--now" )
			sNow = args[i + 1];
		else
			return CoreToolUsage( LEDGER_USAGE );
	}
	// Makes the C library take up the changed TZ before mktime reads the --now time as local time
	// in that zone.
	tzset();
	if( i >= args.size() )
		return CoreToolUsage( LEDGER_USAGE );
	if( !sNow.empty() )
	{
		tm t = {};
		if( sscanf( sNow.c_str(), "%d-%d-%d %d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min ) != 5 )
			return CoreToolUsage( LEDGER_USAGE );
		// A tm counts years from 1900 and months from 0: 2024-03-05 becomes year 124, month 2. The
		// -1 in tm_isdst lets mktime work out daylight saving itself.
		t.tm_year -= 1900;
		t.tm_mon -= 1;
		t.tm_isdst = -1;
		g_iNow = (int64_t) mktime( &t );
		WallClock::SetNowFn( [] { return g_iNow; } );
	}
	const std::string sVerb = args[i];
	// A missing number means 1, so "coin" counts one coin. Text that is not a number gives 0,
	// which counts nothing.
	const int iArg = i + 1 < args.size() ? atoi( args[i + 1].c_str() ) : 1;
	if( i + 2 < args.size() || (sVerb == "show" && i + 1 >= args.size()) )
		return CoreToolUsage( LEDGER_USAGE );

	int iRet = 0;
	{
		// Declared before the ledger and so destroyed after it: the mounts are there while b is
		// built, written to disk and destroyed.
		ArcadeToolFiles files( opt );
		Bookkeeper b;
		// Points at a local object, so it is cleared before the block ends.
		BOOKKEEPER = &b;
		if( sVerb == "coin" || sVerb == "service" )
		{
			for( int n = 0; n < iArg; ++n )
				sVerb == "coin" ? b.CoinInserted() : b.ServiceCredit();
		}
		else if( sVerb == "clear" )
			b.ClearAll();
		else if( sVerb == "show" && iArg >= 0 && iArg < ScreenBookkeeping::NUM_VIEWS )
		{
			const ScreenBookkeeping::Texts t = ScreenBookkeeping::BuildTexts( iArg );
			printf( "%s%s\n", t.sAllTime.c_str(), t.sTitle.c_str() );
			for( int c = 0; c < ScreenBookkeeping::NUM_COLUMNS; ++c )
				printf( "-- column %d%s\n%s", c, t.iAlign[c] == 0 ? " (left)" : t.iAlign[c] == 2 ? " (right)" : "", t.sData[c].c_str() );
		}
		else
			iRet = CoreToolUsage( LEDGER_USAGE );
		b.WriteToDisk();
		BOOKKEEPER = nullptr;
	}
	WallClock::SetNowFn( nullptr );
	return iRet;
}

const CoreToolCommand g_Ledger( "ledger", LEDGER_USAGE, Ledger );
}
