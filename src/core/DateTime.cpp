/*
 * Converts between the six stored fields, the C library's tm and text, and does calendar
 * arithmetic on tm values. The arithmetic leans on mktime, which normalizes fields that are out of
 * range and fills in the weekday; AddDays is the base for the yesterday and next-Sunday functions.
 * The rest builds report row names, where the localized day and week forms are made by editing the
 * plain ones.
 */
#include "core/global.h"
#include "core/DateTime.h"
#include "core/RageUtil.h"

void DateTime::Init()
{
	tm_sec = tm_min = tm_hour = tm_mday = tm_mon = tm_year = 0;
}

DateTime DateTime::FromTm( const tm &t )
{
	DateTime dt;
	dt.tm_sec = t.tm_sec;
	dt.tm_min = t.tm_min;
	dt.tm_hour = t.tm_hour;
	dt.tm_mday = t.tm_mday;
	dt.tm_mon = t.tm_mon;
	dt.tm_year = t.tm_year;
	return dt;
}

tm DateTime::ToTm() const
{
	tm t;
	memset( &t, 0, sizeof(t) );
	t.tm_sec = tm_sec;
	t.tm_min = tm_min;
	t.tm_hour = tm_hour;
	t.tm_mday = tm_mday;
	t.tm_mon = tm_mon;
	t.tm_year = tm_year;
	// Minus one lets mktime work out daylight saving for the date; the weekday and day of the year
	// stay 0 here.
	t.tm_isdst = -1;
	return t;
}

DateTime DateTime::GetNow()
{
	const time_t now = time( nullptr );
	tm t;
	// The _r form fills our own tm, so threads don't share localtime's static buffer.
	localtime_r( &now, &t );
	return FromTm( t );
}

DateTime DateTime::GetNowDate()
{
	DateTime dt = GetNow();
	dt.StripTime();
	return dt;
}

void DateTime::StripTime()
{
	tm_hour = tm_min = tm_sec = 0;
}

bool DateTime::operator<( const DateTime &other ) const
{
	// Ordered from most to least significant, so the first field that differs decides.
	const int a[] = { tm_year, tm_mon, tm_mday, tm_hour, tm_min, tm_sec };
	const int b[] = { other.tm_year, other.tm_mon, other.tm_mday, other.tm_hour, other.tm_min, other.tm_sec };
	for( int i = 0; i < 6; ++i )
		if( a[i] != b[i] )
			return a[i] < b[i];
	return false;
}

bool DateTime::operator==( const DateTime &other ) const
{
	return !(*this < other) && !(other < *this);
}

CStdString DateTime::GetString() const
{
	CStdString s = ssprintf( "%d-%02d-%02d", tm_year + 1900, tm_mon + 1, tm_mday );
	// A midnight value loses its time part, and FromString reads such a date back as midnight.
	if( tm_sec != 0 || tm_min != 0 || tm_hour != 0 )
		s += ssprintf( " %02d:%02d:%02d", tm_hour, tm_min, tm_sec );
	return s;
}

bool DateTime::FromString( const CStdString &sDateTime )
{
	// Parsed into a local value, so that a failure leaves this object as it was.
	DateTime dt;
	int iYear, iMon;
	int iRet = sscanf( sDateTime.c_str(), "%d-%d-%d %d:%d:%d", &iYear, &iMon, &dt.tm_mday, &dt.tm_hour, &dt.tm_min, &dt.tm_sec );
	if( iRet != 6 )
	{
		// The failed scan may have filled some time fields already: "2024-03-05 10:20" yields five
		// values, and without this reset the date would keep 10:20.
		dt.StripTime();
		iRet = sscanf( sDateTime.c_str(), "%d-%d-%d", &iYear, &iMon, &dt.tm_mday );
		if( iRet != 3 )
			return false;
	}
	dt.tm_year = iYear - 1900;
	dt.tm_mon = iMon - 1;
	*this = dt;
	return true;
}

tm AddDays( tm start, int iDaysToMove )
{
	// Through seconds so that month and year ends fall out of the C library.
	start.tm_isdst = -1;
	time_t seconds = mktime( &start );
	// The cast comes first so that the product is computed as time_t; a 32-bit int would overflow
	// from 24856 days on.
	seconds += (time_t) iDaysToMove * 60 * 60 * 24;
	tm out;
	localtime_r( &seconds, &out );
	return out;
}

tm GetYesterday( tm start )
{
	return AddDays( start, -1 );
}

int GetDayOfWeek( tm time )
{
	time.tm_isdst = -1;
	mktime( &time ); // fills in tm_wday
	return time.tm_wday;
}

tm GetNextSunday( tm start )
{
	const int iDayOfWeek = GetDayOfWeek( start );
	ASSERT( iDayOfWeek < DAYS_IN_WEEK );
	// Moves 1 to 7 days: Saturday (6) gives 1, Sunday (0) gives 7.
	return AddDays( start, DAYS_IN_WEEK - iDayOfWeek );
}

tm GetDateFromDayAndYear( int iDayInYear, int iYear )
{
	tm when;
	memset( &when, 0, sizeof(when) );
	when.tm_mon = 0;
	// Deliberately runs past the end of January: day 59 becomes January 60, which mktime turns
	// into February 29 in 2024 and March 1 in 2023.
	when.tm_mday = iDayInYear + 1;
	when.tm_year = iYear - 1900;
	when.tm_isdst = -1;
	mktime( &when );
	return when;
}

CStdString LastDayToString( int iLastDayIndex )
{
	switch( iLastDayIndex )
	{
	case 0: return "Today";
	case 1: return "Yesterday";
	default: return ssprintf( "Day%dAgo", iLastDayIndex );
	}
}

CStdString LastWeekToString( int iLastWeekIndex )
{
	switch( iLastWeekIndex )
	{
	case 0: return "ThisWeek";
	case 1: return "LastWeek";
	default: return ssprintf( "Week%02dAgo", iLastWeekIndex );
	}
}

CStdString DayOfWeekToString( int iDayOfWeekIndex )
{
	static const char *const szNames[DAYS_IN_WEEK] = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
	ASSERT( iDayOfWeekIndex >= 0 && iDayOfWeekIndex < DAYS_IN_WEEK );
	return szNames[iDayOfWeekIndex];
}

CStdString HourInDayToString( int iHourInDayIndex )
{
	return ssprintf( "Hour%02d", iHourInDayIndex );
}

// "Day3Ago" reads "3 Ago", "Week02Ago" "02 Ago"; the names without a number stay.
static CStdString LocalizeAgo( CStdString s, const char *szUnit )
{
	s.Replace( szUnit, "" );
	s.Replace( "Ago", " Ago" );
	return s;
}

CStdString LastDayToLocalizedString( int iLastDayIndex )
{
	return LocalizeAgo( LastDayToString( iLastDayIndex ), "Day" );
}

CStdString LastWeekToLocalizedString( int iLastWeekIndex )
{
	return LocalizeAgo( LastWeekToString( iLastWeekIndex ), "Week" );
}

CStdString HourInDayToLocalizedString( int iHourIndex )
{
	// Hour 0 gives -1 here, as % keeps the sign in C++, hence the correction below; hour 13 gives
	// 12 and reads "13:00+".
	int iBeginHour = (iHourIndex - 1) % HOURS_IN_DAY;
	if( iBeginHour < 0 )
		iBeginHour += HOURS_IN_DAY;
	return ssprintf( "%02d:00+", iBeginHour + 1 );
}
