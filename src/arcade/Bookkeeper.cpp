#include "core/global.h"
#include "arcade/Bookkeeper.h"
#include <ctime>

Bookkeeper *BOOKKEEPER = nullptr;

void Bookkeeper::CoinInserted( bool bServiceCredit )
{
	const long long iHour = (long long) time( nullptr ) / 3600;
	++( bServiceCredit ? m_mapCreditsForHour : m_mapCoinsForHour )[iHour];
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
