#ifndef DATE_TIME_H
#define DATE_TIME_H

// Local dates and times as saved in profiles and statistics, and the names
// of the report rows of the coin and play-count tables.

#include "core/global.h"
#include <ctime>

const int DAYS_IN_WEEK = 7;
const int HOURS_IN_DAY = 24;
const int NUM_LAST_DAYS = 7;
const int NUM_LAST_WEEKS = 52;
const int DAYS_IN_YEAR = 366; // a leap year's days, for tables indexed by day of the year

struct DateTime
{
	int tm_sec;  // 0-59
	int tm_min;  // 0-59
	int tm_hour; // 0-23
	int tm_mday; // 1-31
	int tm_mon;  // 0-11
	int tm_year; // years since 1900

	DateTime() { Init(); }
	void Init(); // all zero

	static DateTime GetNow();
	// Today at midnight.
	static DateTime GetNowDate();
	void StripTime();

	bool operator<( const DateTime &other ) const;
	bool operator>( const DateTime &other ) const { return other < *this; }
	bool operator==( const DateTime &other ) const;
	bool operator!=( const DateTime &other ) const { return !(*this == other); }

	// "%d-%02d-%02d", followed by " %02d:%02d:%02d" unless it is midnight.
	CStdString GetString() const;
	CStdString ToString() const { return GetString(); }
	// Reads "%d-%d-%d %d:%d:%d" or "%d-%d-%d"; false (unchanged) otherwise.
	bool FromString( const CStdString &sDateTime );

	static DateTime FromTm( const tm &t );
	tm ToTm() const;
};

// Broken-down local time n days later (negative: earlier), through mktime.
tm AddDays( tm start, int iDaysToMove );
tm GetYesterday( tm start );
// Sunday is day 0; a Sunday gives the Sunday after it.
int GetDayOfWeek( tm time );
tm GetNextSunday( tm start );
// iDayInYear 0 is the first of January of iYear (a full year, e.g. 2024).
tm GetDateFromDayAndYear( int iDayInYear, int iYear );

// Report row names: "Today", "Yesterday", "Day2Ago".."Day6Ago"; "ThisWeek",
// "LastWeek", "Week%02dAgo"; "Sunday".."Saturday"; "Hour%02d".
CStdString LastDayToString( int iLastDayIndex );
CStdString LastWeekToString( int iLastWeekIndex );
CStdString DayOfWeekToString( int iDayOfWeekIndex );
CStdString HourInDayToString( int iHourInDayIndex );
// The same names for display: "3 Ago", "02 Ago"; hours as "%02d:00+" where
// hour h is shown as ((h - 1) wrapped to 0..23) + 1, so 0 reads "24:00+".
CStdString LastDayToLocalizedString( int iLastDayIndex );
CStdString LastWeekToLocalizedString( int iLastWeekIndex );
CStdString HourInDayToLocalizedString( int iHourIndex );

#endif
