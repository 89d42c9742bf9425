#ifndef BOOKKEEPER_H
#define BOOKKEEPER_H

// The machine's coin books (global BOOKKEEPER): every inserted coin and
// every service credit, counted per hour. The counts live in memory for now;
// the arcade screens that show them and the file they are kept in come with
// the arcade service.

#include "core/global.h"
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
	void ClearAll();
	int GetCoinsTotal( bool bServiceCredits = false ) const;

private:
	// Hours since the epoch to the count of that hour.
	std::map<long long, int> m_mapCoinsForHour, m_mapCreditsForHour;
};

extern Bookkeeper *BOOKKEEPER; // global and accessible from anywhere

#endif
