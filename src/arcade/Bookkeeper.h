#ifndef BOOKKEEPER_H
#define BOOKKEEPER_H

// The machine's coin ledger (global BOOKKEEPER): coins inserted and credits
// given by service, counted per clock hour of local time, kept for the life
// of the machine in "Data/Coins.xml", and the summaries the bookkeeping
// screen and the machine statistics show.
//
// Every change goes to a writer thread at once, so a crash or a power cut
// loses no coin; the file is replaced whole (written beside it, then renamed),
// so it is always the old ledger or the new one.

#include "core/global.h"
#include "core/DateTime.h"
#include "core/RageThreads.h"
#include <atomic>
#include <ctime>
#include <map>
#include <vector>

class XmlNode;

class Bookkeeper
{
public:
	// One clock hour of local time.
	struct Date
	{
		int m_iHour = 0;      // 0..23
		int m_iDayOfYear = 0; // 0..365, 0 is the first of January
		int m_iYear = 0;      // e.g. 2018

		Date() = default;
		Date( int iHour, int iDayOfYear, int iYear ): m_iHour( iHour ), m_iDayOfYear( iDayOfYear ), m_iYear( iYear ) {}
		explicit Date( const tm &t ): m_iHour( t.tm_hour ), m_iDayOfYear( t.tm_yday ), m_iYear( t.tm_year + 1900 ) {}
		bool operator<( const Date &rhs ) const;
		bool operator==( const Date &rhs ) const { return m_iHour == rhs.m_iHour && m_iDayOfYear == rhs.m_iDayOfYear && m_iYear == rhs.m_iYear; }
	};
	typedef std::map<Date, int> CoinMap;

	// Reads the file and starts the writer.
	Bookkeeper();
	// Writes the last change and waits for it.
	~Bookkeeper();
	Bookkeeper( const Bookkeeper & ) = delete;
	Bookkeeper &operator=( const Bookkeeper & ) = delete;

	// One coin (one service credit) in the count of the current hour, as the
	// wall clock gives it.
	void CoinInserted();
	void ServiceCredit();
	void ClearAll();

	void ReadFromDisk();
	// Hands the ledger to the writer and waits until it is on the disk (or
	// the write failed and was reported).
	void WriteToDisk();

	// Sums saturate at the int range: a hand-edited file cannot wrap them.
	int GetCoinsTotal( bool bService ) const;
	// Keys k with start <= k < end.
	int GetNumCoinsInRange( Date start, Date end, bool bService ) const;
	// All in local time as of the wall clock: [0] is today, this week.
	void GetCoinsLastDays( int coins[NUM_LAST_DAYS], bool bService ) const;
	void GetCoinsLastWeeks( int coins[NUM_LAST_WEEKS], bool bService ) const;
	// Sunday first.
	void GetCoinsByDayOfWeek( int coins[DAYS_IN_WEEK], bool bService ) const;
	void GetCoinsByHour( int coins[HOURS_IN_DAY], bool bService ) const;

	const CoinMap &GetMap( bool bService ) const { return bService ? m_mapService : m_mapCoins; }
	// Grows with every change of the ledger, so views know when to rebuild.
	int GetChangeCount() const { return m_iChangeCount; }

	// The path of the ledger.
	static const char *const COINS_DAT;

private:
	void Count( bool bService );
	// What changed, for the writer's copy of the ledger.
	struct Change
	{
		bool bClear;
		bool bService;
		Date key;
		int iCount;
	};
	void QueueChanges( const std::vector<Change> &aChanges );
	void ReadCoinsNode( const XmlNode *pNode, bool bService );
	void MoveAsideUnreadable();

	static int WriterThreadMain( void *p );
	void WriterLoop();
	bool WriteLedger( const CoinMap &coins, const CoinMap &service );

	CoinMap m_mapCoins, m_mapService;
	int64_t m_iTotal[2] = { 0, 0 }; // of the coin and the service map
	int m_iChangeCount = 0;

	// The writer's own copy of the ledger, brought up to date from the
	// queue of changes before each write: newer changes fold into one write.
	RageEvent m_WriterEvent;
	RageThread m_WriterThread;
	struct Pending
	{
		bool bClear = false; // the ledger was emptied before these counts
		CoinMap coins, service;
	};
	Pending m_Pending;               // under m_WriterEvent
	int64_t m_iQueued = 0;           // changes handed over, under m_WriterEvent
	int64_t m_iWritten = 0;          // of them, the ones written (or failed)
	bool m_bStopWriter = false;
	CoinMap m_WriterCoins, m_WriterService; // the writer thread's only
};

extern Bookkeeper *BOOKKEEPER; // global and accessible from anywhere

#endif
