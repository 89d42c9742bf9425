#include "core/global.h"
#include "arcade/Bookkeeper.h"
#include <ctime>

Bookkeeper *BOOKKEEPER = nullptr;

void Bookkeeper::CoinInserted( bool bServiceCredit )
{
	CoinInsertedAt( time( nullptr ), bServiceCredit );
}

void Bookkeeper::CoinInsertedAt( time_t tWhen, bool bServiceCredit )
{
	const long long iHour = (long long) tWhen / 3600;
	++( bServiceCredit ? m_mapCreditsForHour : m_mapCoinsForHour )[iHour];
}

namespace
{
// Days since 1970-01-01 of a civil date, so that day differences hold
// across months, years and daylight-saving changes.
long long DaysFromCivil( int y, int m, int d )
{
	y -= m <= 2;
	const long long era = (y >= 0 ? y : y - 399) / 400;
	const int yoe = (int) (y - era * 400);
	const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
	const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
	return era * 146097 + doe - 719468;
}

struct LocalTime { long long iDay; int iWeekday, iHour; };
LocalTime ToLocal( time_t t )
{
	tm lt;
	localtime_r( &t, &lt );
	return { DaysFromCivil( lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday ), lt.tm_wday, lt.tm_hour };
}
}

Bookkeeper::Report Bookkeeper::GetReport( bool bServiceCredits, time_t tNow ) const
{
	Report r;
	const LocalTime now = ToLocal( tNow );
	// This week began on the last Sunday.
	const long long iWeekStart = now.iDay - now.iWeekday;
	for( const auto &it: bServiceCredits ? m_mapCreditsForHour : m_mapCoinsForHour )
	{
		const LocalTime when = ToLocal( (time_t) (it.first * 3600) );
		r.iDayOfWeek[when.iWeekday] += it.second;
		r.iHour[when.iHour] += it.second;
		const long long iDaysAgo = now.iDay - when.iDay;
		if( iDaysAgo >= 0 && iDaysAgo < 7 )
			r.iLastDays[iDaysAgo] += it.second;
		if( when.iDay <= now.iDay )
		{
			const long long iWeeksAgo = when.iDay >= iWeekStart ? 0 : (iWeekStart - when.iDay + 6) / 7;
			if( iWeeksAgo < 52 )
				r.iLastWeeks[iWeeksAgo] += it.second;
		}
	}
	return r;
}

void Bookkeeper::ClearAll()
{
	m_mapCoinsForHour.clear();
	m_mapCreditsForHour.clear();
}

int Bookkeeper::GetCoinsTotal( bool bServiceCredits ) const
{
	int iTotal = 0;
	for( const auto &it: bServiceCredits ? m_mapCreditsForHour : m_mapCoinsForHour )
		iTotal += it.second;
	return iTotal;
}
