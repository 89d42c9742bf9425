// charttool date/hour/lastday/lastweek/nextsunday: dates and report names.
#include "CoreTool.h"
#include "core/global.h"
#include "core/DateTime.h"
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
int Date( const std::vector<std::string> &args )
{
	if( args.size() != 1 )
		return CoreToolUsage( "date \"YYYY-MM-DD[ hh:mm:ss]\"" );
	DateTime dt;
	// Text that cannot be read as a date gives exit code 1, apart from the 2 of a usage error.
	if( !dt.FromString( args[0] ) )
	{
		fprintf( stderr, "not a date: \"%s\"\n", args[0].c_str() );
		return 1;
	}
	printf( "%s\n", dt.GetString().c_str() );
	return 0;
}

int NextSunday( const std::vector<std::string> &args )
{
	DateTime dt;
	// The count is tested first, so args[0] is read only when it exists. Here an unreadable date
	// is a usage error too.
	if( args.size() != 1 || !dt.FromString( args[0] ) )
		return CoreToolUsage( "nextsunday YYYY-MM-DD" );
	printf( "%s\n", DateTime::FromTm( GetNextSunday( dt.ToTm() ) ).GetString().c_str() );
	return 0;
}

// CoreToolFn is a plain function pointer with no room for extra data, so the naming function is a
// template parameter; each one makes a separate command function.
template<CStdString (*Name)( int )>
int PrintNames( const std::vector<std::string> &args )
{
	if( args.empty() )
		return CoreToolUsage( "hour|lastday|lastweek INDEX..." );
	// Arguments are handled in order, one line each; atoi turns text that is not a number into
	// index 0.
	for( const std::string &s : args )
		printf( "%s\n", Name( atoi( s.c_str() ) ).c_str() );
	return 0;
}
}

// These static objects register the commands during static initialisation, before main runs.
static CoreToolCommand g_Date( "date", "date TEXT   (reads a date and prints it back)", Date );
static CoreToolCommand g_NextSunday( "nextsunday", "nextsunday YYYY-MM-DD", NextSunday );
static CoreToolCommand g_Hour( "hour", "hour HOUR...   (hour names for display)", PrintNames<HourInDayToLocalizedString> );
static CoreToolCommand g_LastDay( "lastday", "lastday INDEX...   (day names for display)", PrintNames<LastDayToLocalizedString> );
static CoreToolCommand g_LastWeek( "lastweek", "lastweek INDEX...   (week names for display)", PrintNames<LastWeekToLocalizedString> );
