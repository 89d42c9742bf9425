// The coin ledger with ten years of hourly keys (87,600 per map): the
// bookkeeping pages as the screen builds them whenever the ledger or the
// clock hour changed (goal under 1 ms per view), and one coin counted on the
// main thread while the writer keeps the file current (goal under 0.2 ms).
#include "core/global.h"
#include "arcade/Bookkeeper.h"
#include "arcade/ScreenBookkeeping.h"
#include "core/RageUtil.h"
#include "core/WallClock.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace
{
const int64_t NOW = 1730214600; // 2024-10-29 15:10 UTC

struct Ledger
{
	std::unique_ptr<Bookkeeper> m_pBook;
	Ledger()
	{
		setenv( "TZ", "UTC", 1 );
		tzset();
		WallClock::SetNowFn( [] { return NOW; } );
		FILEMAN = new RageFileManager( "bench" );
		FILEMAN->Mount( "mem", "", "/" );
		CStdString sXml = "<?xml version=\"1.0\"?><Bookkeeping><Data>";
		for( int y = 2015; y < 2025; ++y )
			for( int d = 0; d < 365; ++d )
				for( int h = 0; h < 24; ++h )
					sXml += ssprintf( "<Coins Hour=\"%d\" Day=\"%d\" Year=\"%d\">%d</Coins>", h, d, y, 1 + (h + d) % 5 );
		sXml += "</Data><ServiceData><Coins Hour=\"3\" Day=\"300\" Year=\"2024\">2</Coins></ServiceData></Bookkeeping>";
		RageFile f;
		f.Open( "Data/Coins.xml", RageFile::WRITE );
		f.Write( sXml );
		f.Close();
		m_pBook.reset( new Bookkeeper );
		BOOKKEEPER = m_pBook.get();
	}
};
Ledger &TheLedger()
{
	static Ledger l;
	return l;
}

void BM_BookkeepingView( benchmark::State &state )
{
	TheLedger();
	const int iView = (int) state.range( 0 );
	for( auto _: state )
		benchmark::DoNotOptimize( ScreenBookkeeping::BuildTexts( iView ) );
}
BENCHMARK( BM_BookkeepingView )->DenseRange( 0, 7 )->Unit( benchmark::kMillisecond );

void BM_CoinInserted( benchmark::State &state )
{
	Bookkeeper &b = *TheLedger().m_pBook;
	for( auto _: state )
		b.CoinInserted();
}
BENCHMARK( BM_CoinInserted )->Unit( benchmark::kMicrosecond );
}
