#ifndef BOOKKEEPER_H
#define BOOKKEEPER_H

// The machine's coin books (global BOOKKEEPER): every inserted coin and
// every service credit, counted per hour. The counts live in memory for now;
// the arcade screens that show them and the file they are kept in come with
// the arcade service.

#include "core/global.h"
#include <ctime>
#include <map>

class Bookkeeper
{
public:
	Bookkeeper() = default;
	Bookkeeper( const Bookkeeper & ) = delete;
	Bookkeeper &operator=( const Bookkeeper & ) = delete;

	// One coin (or, with bServiceCredit, one service credit) in the count of
	// the current hour.
	void CoinInserted( bool bServiceCredit = false );
	void CoinInsertedAt( time_t tWhen, bool bServiceCredit );
	void ClearAll();
	int GetCoinsTotal( bool bServiceCredits = false ) const;

	// The counts in local time as of tNow: the last 7 days (today first),
	// the last 52 weeks (this week, from Sunday, first), all coins by day of
	// the week (Sunday first) and by hour of the day.
	struct Report
	{
		int iLastDays[7] = {};
		int iLastWeeks[52] = {};
		int iDayOfWeek[7] = {};
		int iHour[24] = {};
	};
	Report GetReport( bool bServiceCredits, time_t tNow = time( nullptr ) ) const;

private:
	// Hours since the epoch to the count of that hour.
	std::map<long long, int> m_mapCoinsForHour, m_mapCreditsForHour;
};

extern Bookkeeper *BOOKKEEPER; // global and accessible from anywhere

#endif
