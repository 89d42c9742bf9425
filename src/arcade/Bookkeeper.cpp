#include "core/global.h"
#include "arcade/Bookkeeper.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/WallClock.h"
#include "config/XmlFile.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include <climits>
#include <cstdlib>

Bookkeeper *BOOKKEEPER = nullptr;

const char *const Bookkeeper::COINS_DAT = "Data/Coins.xml";

bool Bookkeeper::Date::operator<( const Date &rhs ) const
{
	if( m_iYear != rhs.m_iYear )
		return m_iYear < rhs.m_iYear;
	if( m_iDayOfYear != rhs.m_iDayOfYear )
		return m_iDayOfYear < rhs.m_iDayOfYear;
	return m_iHour < rhs.m_iHour;
}

namespace
{
int Saturate( int64_t i )
{
	return (int) std::max<int64_t>( INT_MIN, std::min<int64_t>( INT_MAX, i ) );
}

// A decimal integer clamped to the int range; false when the text is none.
bool ParseInt( const CStdString &s, int &iOut )
{
	const char *sz = s.c_str();
	char *pEnd = nullptr;
	const long long i = strtoll( sz, &pEnd, 10 );
	if( pEnd == sz )
	{
		iOut = 0; // atoi's reading of a text that holds no number
		return true;
	}
	iOut = Saturate( i );
	return true;
}

// The calendar day n days from t (same wall-clock hour), through the day of
// the month and mktime: stepping by 86,400 s would shift the hour after a
// daylight-saving change. Noon keeps the step clear of the changes.
tm StepDays( tm t, int iDays )
{
	t.tm_mday += iDays;
	t.tm_hour = 12;
	t.tm_min = t.tm_sec = 0;
	t.tm_isdst = -1;
	mktime( &t );
	return t;
}
// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil( int64_t y, int m, int d )
{
	y -= m <= 2;
	const int64_t era = (y >= 0 ? y : y - 399) / 400;
	const int64_t yoe = y - era * 400;
	const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
	const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
	return era * 146097 + doe - 719468;
}

Bookkeeper::Date KeyOf( const tm &day, int iHour )
{
	return Bookkeeper::Date( iHour, day.tm_yday, day.tm_year + 1900 );
}
}

Bookkeeper::Bookkeeper(): m_WriterEvent( "Bookkeeper" )
{
	m_mapCoins.clear();
	m_mapService.clear();
	ReadFromDisk();
	m_WriterCoins = m_mapCoins;
	m_WriterService = m_mapService;
	m_WriterThread.SetName( "Bookkeeper writer" );
	m_WriterThread.Create( WriterThreadMain, this );
}

Bookkeeper::~Bookkeeper()
{
	WriteToDisk();
	m_WriterEvent.Lock();
	m_bStopWriter = true;
	m_WriterEvent.Broadcast();
	m_WriterEvent.Unlock();
	m_WriterThread.Wait();
}

void Bookkeeper::Count( bool bService )
{
	const time_t now = (time_t) WallClock::Now();
	tm t;
	localtime_r( &now, &t );
	const Date key( t );
	int &iCount = (bService ? m_mapService : m_mapCoins)[key];
	if( iCount < INT_MAX )
	{
		++iCount;
		++m_iTotal[bService];
	}
	++m_iChangeCount;
	QueueChanges( { Change{ false, bService, key, iCount } } );
}

void Bookkeeper::CoinInserted()
{
	Count( false );
}

void Bookkeeper::ServiceCredit()
{
	Count( true );
}

void Bookkeeper::ClearAll()
{
	m_mapCoins.clear();
	m_mapService.clear();
	m_iTotal[0] = m_iTotal[1] = 0;
	++m_iChangeCount;
	QueueChanges( { Change{ true, false, Date(), 0 } } );
}

void Bookkeeper::QueueChanges( const std::vector<Change> &aChanges )
{
	m_WriterEvent.Lock();
	// Folded by key, so changes made while a write runs cost one entry each
	// hour, however many coins.
	for( const Change &c: aChanges )
	{
		if( c.bClear )
		{
			m_Pending.bClear = true;
			m_Pending.coins.clear();
			m_Pending.service.clear();
		}
		else
			(c.bService ? m_Pending.service : m_Pending.coins)[c.key] = c.iCount;
	}
	++m_iQueued;
	m_WriterEvent.Broadcast();
	m_WriterEvent.Unlock();
}

void Bookkeeper::WriteToDisk()
{
	if( !m_WriterThread.IsCreated() )
		return;
	m_WriterEvent.Lock();
	const int64_t iWant = ++m_iQueued;
	m_WriterEvent.Broadcast();
	while( m_iWritten < iWant )
		m_WriterEvent.Wait();
	m_WriterEvent.Unlock();
}

int Bookkeeper::WriterThreadMain( void *p )
{
	( (Bookkeeper *) p )->WriterLoop();
	return 0;
}

void Bookkeeper::WriterLoop()
{
	m_WriterEvent.Lock();
	for( ;; )
	{
		while( m_iWritten == m_iQueued && !m_bStopWriter )
			m_WriterEvent.Wait();
		if( m_iWritten == m_iQueued )
			break;
		const int64_t iWriting = m_iQueued;
		Pending changes;
		std::swap( changes, m_Pending );
		m_WriterEvent.Unlock();

		if( changes.bClear )
		{
			m_WriterCoins.clear();
			m_WriterService.clear();
		}
		for( const auto &it: changes.coins )
			m_WriterCoins[it.first] = it.second;
		for( const auto &it: changes.service )
			m_WriterService[it.first] = it.second;
		WriteLedger( m_WriterCoins, m_WriterService );

		m_WriterEvent.Lock();
		m_iWritten = iWriting;
		m_WriterEvent.Broadcast();
	}
	m_WriterEvent.Unlock();
}

namespace
{
XmlNode *CreateCoinsNode( const CStdString &sName, const Bookkeeper::CoinMap &m )
{
	XmlNode *pNode = new XmlNode( sName );
	for( const auto &it: m )
	{
		XmlNode *pCoins = pNode->AppendChild( "Coins", ssprintf( "%d", it.second ) );
		pCoins->AppendAttr( "Hour", it.first.m_iHour );
		pCoins->AppendAttr( "Day", it.first.m_iDayOfYear );
		pCoins->AppendAttr( "Year", it.first.m_iYear );
	}
	return pNode;
}
}

bool Bookkeeper::WriteLedger( const CoinMap &coins, const CoinMap &service )
{
	XmlNode root( "Bookkeeping" );
	root.AppendChild( CreateCoinsNode( "Data", coins ) );
	root.AppendChild( CreateCoinsNode( "ServiceData", service ) );
	CStdString sError;
	bool bOpenFailed = false;
	if( WriteFileSafely( COINS_DAT, root.GetXML(), sError, &bOpenFailed ) )
		return true;
	// The counts stay in memory; the next change writes them again.
	if( LOG )
	{
		if( bOpenFailed )
			LOG->Warn( "Couldn't open file \"%s\" for writing: %s", COINS_DAT, sError.c_str() );
		else
			LOG->Warn( "Couldn't write file \"%s\": %s", COINS_DAT, sError.c_str() );
	}
	return false;
}

void Bookkeeper::MoveAsideUnreadable()
{
	// Kept for the operator rather than overwritten by the next write.
	const tm t = WallClock::LocalNow();
	const CStdString sAside = ssprintf( "Data/Coins-unreadable-%04d%02d%02d-%02d%02d%02d.xml",
		t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec );
	if( !FILEMAN->Move( COINS_DAT, sAside ) && LOG )
		LOG->Warn( "Couldn't move \"%s\" aside to \"%s\"", COINS_DAT, sAside.c_str() );
}

void Bookkeeper::ReadCoinsNode( const XmlNode *pNode, bool bService )
{
	CoinMap &m = bService ? m_mapService : m_mapCoins;
	for( const auto &child: pNode->GetChildren() )
	{
		const XmlNode *pCoins = child.second;
		CStdString sHour, sDay, sYear;
		if( !pCoins->GetAttrValue( "Hour", sHour ) || !pCoins->GetAttrValue( "Day", sDay ) || !pCoins->GetAttrValue( "Year", sYear ) )
		{
			if( LOG )
				LOG->Warn( "Incomplete date field" );
			continue;
		}
		Date d;
		ParseInt( sHour, d.m_iHour );
		ParseInt( sDay, d.m_iDayOfYear );
		ParseInt( sYear, d.m_iYear );
		CStdString sCount;
		pCoins->GetValue( sCount );
		int iCount;
		ParseInt( sCount, iCount );
		int &iStored = m[d];
		m_iTotal[bService] += (int64_t) iCount - iStored;
		iStored = iCount;
	}
}

void Bookkeeper::ReadFromDisk()
{
	if( !IsAFile( COINS_DAT ) )
		return;
	const int iChanges = m_iChangeCount;
	XmlNode xml;
	if( !xml.LoadFromFile( COINS_DAT ) )
	{
		MoveAsideUnreadable();
		return;
	}
	if( xml.m_sName != "Bookkeeping" )
	{
		if( LOG )
			LOG->Warn( "Error loading bookkeeping: unexpected \"%s\"", xml.m_sName.c_str() );
		MoveAsideUnreadable();
		return;
	}
	const XmlNode *pData = xml.GetChild( "Data" );
	if( pData == nullptr )
	{
		if( LOG )
			LOG->Warn( "Error loading bookkeeping: Data node missing" );
		MoveAsideUnreadable();
		return;
	}
	ReadCoinsNode( pData, false );
	if( const XmlNode *pService = xml.GetChild( "ServiceData" ) )
		ReadCoinsNode( pService, true );
	m_iChangeCount = iChanges + 1;

	// A later read replaces the writer's copy too.
	if( m_WriterThread.IsCreated() )
	{
		std::vector<Change> a( 1, Change{ true, false, Date(), 0 } );
		for( int s = 0; s < 2; ++s )
			for( const auto &it: GetMap( s == 1 ) )
				a.push_back( Change{ false, s == 1, it.first, it.second } );
		QueueChanges( a );
	}
}

int Bookkeeper::GetCoinsTotal( bool bService ) const
{
	return Saturate( m_iTotal[bService] );
}

int Bookkeeper::GetNumCoinsInRange( Date start, Date end, bool bService ) const
{
	const CoinMap &m = GetMap( bService );
	int64_t iTotal = 0;
	for( auto it = m.lower_bound( start ), itEnd = m.lower_bound( end ); it != itEnd; ++it )
		iTotal += it->second;
	return Saturate( iTotal );
}

void Bookkeeper::GetCoinsLastDays( int coins[NUM_LAST_DAYS], bool bService ) const
{
	tm day = StepDays( WallClock::LocalNow(), 0 );
	for( int i = 0; i < NUM_LAST_DAYS; ++i )
	{
		coins[i] = GetNumCoinsInRange( KeyOf( day, 0 ), KeyOf( StepDays( day, 1 ), 0 ), bService );
		day = StepDays( day, -1 );
	}
}

void Bookkeeper::GetCoinsLastWeeks( int coins[NUM_LAST_WEEKS], bool bService ) const
{
	const tm now = WallClock::LocalNow();
	// The Saturday that ends this Sunday-to-Saturday week, at this hour.
	tm t = StepDays( now, DAYS_IN_WEEK - now.tm_wday - 1 );
	for( int w = 0; w < NUM_LAST_WEEKS; ++w )
	{
		const tm start = StepDays( t, -DAYS_IN_WEEK );
		coins[w] = GetNumCoinsInRange( KeyOf( start, now.tm_hour ), KeyOf( t, now.tm_hour ), bService );
		t = start;
	}
}

void Bookkeeper::GetCoinsByDayOfWeek( int coins[DAYS_IN_WEEK], bool bService ) const
{
	int64_t iSums[DAYS_IN_WEEK] = {};
	// Keys come in day order, 24 to a day: one calendar look-up per day.
	int iLastDay = 0, iLastYear = 0, iWeekday = -1;
	bool bHaveLast = false;
	for( const auto &it: GetMap( bService ) )
	{
		if( !bHaveLast || it.first.m_iDayOfYear != iLastDay || it.first.m_iYear != iLastYear )
		{
			bHaveLast = true;
			iLastDay = it.first.m_iDayOfYear;
			iLastYear = it.first.m_iYear;
			// A day and year the calendar cannot place count on no weekday.
			// The weekday of the (day + 1)-th of January, as mktime would
			// normalise it, by arithmetic: a zone cannot move a date's
			// weekday, and mktime per day costs milliseconds over years of
			// keys. A year mktime cannot hold counts on no weekday.
			iWeekday = -1;
			if( iLastYear >= INT_MIN + 1900 )
			{
				const int64_t iDays = DaysFromCivil( iLastYear, 1, 1 ) + iLastDay;
				iWeekday = (int) (((iDays + 4) % 7 + 7) % 7); // 1970-01-01 was a Thursday
			}
		}
		if( iWeekday != -1 )
			iSums[iWeekday] += it.second;
	}
	for( int i = 0; i < DAYS_IN_WEEK; ++i )
		coins[i] = Saturate( iSums[i] );
}

void Bookkeeper::GetCoinsByHour( int coins[HOURS_IN_DAY], bool bService ) const
{
	int64_t iSums[HOURS_IN_DAY] = {};
	for( const auto &it: GetMap( bService ) )
	{
		const int iHour = it.first.m_iHour;
		if( iHour >= HOURS_IN_DAY )
		{
			if( LOG )
				LOG->Warn( "Hour %i >= %i", iHour, HOURS_IN_DAY );
			continue;
		}
		if( iHour < 0 ) // left out without a word
			continue;
		iSums[iHour] += it.second;
	}
	for( int i = 0; i < HOURS_IN_DAY; ++i )
		coins[i] = Saturate( iSums[i] );
}
