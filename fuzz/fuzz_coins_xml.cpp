// The coin ledger on arbitrary bytes as "Data/Coins.xml": read, every summary
// of both maps at a fixed clock, then written and read back. Hand-edited
// counts may be anything: no sum may overflow, and what was read must write
// and read back to the same totals.
#include "core/global.h"
#include "FuzzFiles.h"
#include "arcade/Bookkeeper.h"
#include "core/WallClock.h"
#include "files/RageFileManager.h"

#include <cstdint>
#include <cstdlib>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

namespace
{
bool Start()
{
	FuzzInitLog();
	setenv( "TZ", "Europe/Berlin", 1 );
	tzset();
	FILEMAN = new RageFileManager( "fuzz" );
	FILEMAN->Mount( "mem", "", "/" );
	WallClock::SetNowFn( [] { return (int64_t) 1730214600; } ); // 2024-10-29 16:10 local
	return true;
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	static const bool s_bStarted = Start();
	(void) s_bStarted;
	FILEMAN->Remove( "Data/Coins.xml" );
	FuzzWriteFile( "Data/Coins.xml", std::string( (const char *) pData, iSize ) );
	int iTotals[2];
	{
		Bookkeeper b;
		for( int s = 0; s < 2; ++s )
		{
			const bool bService = s == 1;
			int aDays[7], aWeeks[52], aWeekdays[7], aHours[24];
			b.GetCoinsLastDays( aDays, bService );
			b.GetCoinsLastWeeks( aWeeks, bService );
			b.GetCoinsByDayOfWeek( aWeekdays, bService );
			b.GetCoinsByHour( aHours, bService );
			iTotals[s] = b.GetCoinsTotal( bService );
			if( !b.GetMap( bService ).empty() )
				b.GetNumCoinsInRange( b.GetMap( bService ).begin()->first, b.GetMap( bService ).rbegin()->first, bService );
		}
	}
	Bookkeeper again;
	CHECK( again.GetCoinsTotal( false ) == iTotals[0] );
	CHECK( again.GetCoinsTotal( true ) == iTotals[1] );
	return 0;
}
