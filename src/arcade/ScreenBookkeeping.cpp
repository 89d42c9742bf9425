/*
 * Fills six text actors with one page of coin counts at a time. The menu handlers, the frame
 * update and the coin handler all lead to ChangeView, which compares the view, the ledger's change
 * count and the clock hour with those of the last build and returns if none has moved. Otherwise
 * the static BuildTexts makes the strings and alignments without touching an actor, and ChangeView
 * copies them into the texts. Init loads the fonts before it asks for the first page.
 */
#include "core/global.h"
#include "arcade/ScreenBookkeeping.h"
#include "arcade/Bookkeeper.h"
#include "actors/ActorUtil.h"
#include "core/DateTime.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/WallClock.h"
#include "engine/ScreenManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenBookkeeping );

ScreenBookkeeping::ScreenBookkeeping( const CStdString &sName ): ScreenWithMenuElements( sName )
{
	LOG->Trace( "ScreenBookkeeping::ScreenBookkeeping()" );
}

ScreenBookkeeping::~ScreenBookkeeping()
{
	LOG->Trace( "ScreenBookkeeping::~ScreenBookkeeping()" );
}

void ScreenBookkeeping::Init()
{
	ScreenWithMenuElements::Init();

	// The order counts: the loop below takes entries from index 2 on as the four columns. These
	// share the name "Data" and so the same metrics, which is why only their x is set apart
	// afterwards.
	const struct { BitmapText *p; const char *szFont, *szName; } aTexts[] = {
		{ &m_textAllTime, "AllTime", "AllTime" },
		{ &m_textTitle, "title", "Title" },
		{ &m_textData[0], "data", "Data" },
		{ &m_textData[1], "data", "Data" },
		{ &m_textData[2], "data", "Data" },
		{ &m_textData[3], "data", "Data" },
	};
	const float fScreenWidth = ScreenDimensions::GetScreenWidth();
	for( int i = 0; i < 6; ++i )
	{
		BitmapText &text = *aTexts[i].p;
		text.LoadFromFont( THEME->GetPathF( m_sName + " " + aTexts[i].szFont ) );
		text.SetName( aTexts[i].szName );
		ActorUtil::SetXYFromMetrics( &text, m_sName );
		ActorUtil::RunOnCommand( text, m_sName, this );
		if( i >= 2 )
		{
			// The columns spread evenly from 50 to 160 short of the right edge.
			const int iCol = i - 2;
			// On a 640-wide screen the columns land at 50, 193.3, 336.7 and 480.
			text.DestTweenState().pos.x = 50 + iCol * (fScreenWidth - 160 - 50) / 3;
		}
		AddChild( &text );
	}
	// The built view starts at -1, so this first call can't match and does build the texts.
	ChangeView( 0 );
	SortByDrawOrder();
}

void ScreenBookkeeping::Update( float fDeltaTime )
{
	// Asks for the view already shown, so that a coin or a new hour reaches an open page; with
	// nothing changed it costs only the comparison.
	ChangeView( m_iView );
	ScreenWithMenuElements::Update( fDeltaTime );
}

void ScreenBookkeeping::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	// Releases and fast repeats stop here, so a held key turns pages no faster than the slow
	// repeats arrive.
	if( type != IET_FIRST_PRESS && type != IET_SLOW_REPEAT )
		return;
	ScreenWithMenuElements::Input( DeviceI, type, GameI, MenuI, StyleI );
}

void ScreenBookkeeping::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_ToNextScreen || sm == SM_ToPrevScreen )
		SCREENMAN->SetNewScreen( "ScreenOptionsMenu" );
}

void ScreenBookkeeping::MenuLeft( PlayerNumber pn )
{
	// Paging stops at the first and the last view; it doesn't wrap round.
	ChangeView( std::max( 0, m_iView - 1 ) );
}

void ScreenBookkeeping::MenuRight( PlayerNumber pn )
{
	ChangeView( std::min( NUM_VIEWS - 1, m_iView + 1 ) );
}

void ScreenBookkeeping::MenuStart( PlayerNumber pn )
{
	if( IsTransitioning() )
		return;
	SCREENMAN->PlayStartSound();
	StartTransitioning( SM_ToNextScreen );
}

void ScreenBookkeeping::MenuBack( PlayerNumber pn )
{
	if( IsTransitioning() )
		return;
	SCREENMAN->PlayStartSound();
	StartTransitioning( SM_ToPrevScreen );
}

void ScreenBookkeeping::MenuCoin( PlayerNumber pn )
{
	// Runs before the base class handles the coin; a count that moves after this is picked up by
	// the next Update.
	ChangeView( m_iView );
	ScreenWithMenuElements::MenuCoin( pn );
}

// Views 0 to 3 show inserted coins and 4 to 7 the same layouts for service credits, so view 6 is
// the day-of-week page with " (service)". Without a ledger the counts are zeros and the page still
// builds.
ScreenBookkeeping::Texts ScreenBookkeeping::BuildTexts( int iView )
{
	Texts t;
	const int iCoins = BOOKKEEPER ? BOOKKEEPER->GetCoinsTotal( false ) : 0;
	const int iService = BOOKKEEPER ? BOOKKEEPER->GetCoinsTotal( true ) : 0;
	// The cast applies before the addition, so the sum of two large int totals can't overflow.
	t.sAllTime = ssprintf( "All-time Total: %lld (%i/%i)\n", (long long) iCoins + iService, iCoins, iService );

	ASSERT( iView >= 0 && iView < NUM_VIEWS );
	const bool bService = iView >= 4;
	const char *szSuffix = bService ? " (service)" : " (machine)";
	// ChangeView casts these values to HorizAlign, so they depend on that enum's numbering.
	enum { LEFT = 0, RIGHT = 2 };
	switch( iView % 4 )
	{
	case 0:
	{
		t.sTitle = ssprintf( "Coin Data of Last %d Days", NUM_LAST_DAYS );
		int coins[NUM_LAST_DAYS] = {};
		if( BOOKKEEPER )
			BOOKKEEPER->GetCoinsLastDays( coins, bService );
		long long iSum = 0;
		for( int i = 0; i < NUM_LAST_DAYS; ++i )
		{
			t.sData[1] += LastDayToLocalizedString( i ) + "\n";
			t.sData[3] += ssprintf( "%-4d\n", coins[i] );
			iSum += coins[i];
		}
		t.sData[1] += "Total\n";
		t.sData[3] += ssprintf( "%-4lld\n", iSum );
		t.iAlign[1] = LEFT;
		t.iAlign[3] = RIGHT;
		break;
	}
	case 1:
	{
		t.sTitle = ssprintf( "Coin Data of Last %d Weeks", NUM_LAST_WEEKS );
		int coins[NUM_LAST_WEEKS] = {};
		if( BOOKKEEPER )
			BOOKKEEPER->GetCoinsLastWeeks( coins, bService );
		for( int c = 0; c < NUM_COLUMNS; ++c )
		{
			// Stepping by the number of columns makes the weeks read across: 0, 1, 2, 3 on the
			// first line, 4 to 7 on the second.
			for( int w = c; w < NUM_LAST_WEEKS; w += NUM_COLUMNS )
				t.sData[c] += LastWeekToLocalizedString( w ) + ssprintf( ": %d\n", coins[w] );
			t.iAlign[c] = LEFT;
		}
		break;
	}
	case 2:
	{
		t.sTitle = "Coin Data by Day of Week";
		int coins[DAYS_IN_WEEK] = {};
		if( BOOKKEEPER )
			BOOKKEEPER->GetCoinsByDayOfWeek( coins, bService );
		for( int i = 0; i < DAYS_IN_WEEK; ++i )
		{
			t.sData[1] += DayOfWeekToString( i ) + "\n";
			t.sData[3] += ssprintf( "%-4d\n", coins[i] );
		}
		t.iAlign[1] = LEFT;
		t.iAlign[3] = RIGHT;
		break;
	}
	case 3:
	{
		t.sTitle = "Coin Data by Hour of Day";
		int coins[HOURS_IN_DAY] = {};
		if( BOOKKEEPER )
			BOOKKEEPER->GetCoinsByHour( coins, bService );
		for( int h = 0; h < HOURS_IN_DAY; ++h )
		{
			// Hour 13 puts its label in column 2 and its count in column 3; the hours before noon
			// use columns 0 and 1.
			const int iCol = h < 12 ? 0 : 2;
			t.sData[iCol] += HourInDayToLocalizedString( h ) + "\n";
			t.sData[iCol + 1] += ssprintf( "%-4d\n", coins[h] );
		}
		t.iAlign[0] = t.iAlign[2] = LEFT;
		t.iAlign[1] = t.iAlign[3] = RIGHT;
		break;
	}
	}
	t.sTitle += szSuffix;
	return t;
}

void ScreenBookkeeping::ChangeView( int iView )
{
	m_iView = iView;
	const tm now = WallClock::LocalNow();
	// One number per clock hour. The factor 400 is larger than any day of the year, so hours of
	// different years can't collide: year 124, day 1, hour 5 gives 49601 * 24 + 5 = 1190429.
	const int64_t iHour = ( (int64_t) now.tm_year * 400 + now.tm_yday ) * 24 + now.tm_hour;
	const int iChange = BOOKKEEPER ? BOOKKEEPER->GetChangeCount() : 0;
	if( iView == m_iBuiltView && iChange == m_iBuiltChange && iHour == m_iBuiltHour )
		return;
	m_iBuiltView = iView;
	m_iBuiltChange = iChange;
	m_iBuiltHour = iHour;

	const Texts t = BuildTexts( iView );
	m_textAllTime.SetText( t.sAllTime );
	m_textTitle.SetText( t.sTitle );
	for( int c = 0; c < NUM_COLUMNS; ++c )
	{
		m_textData[c].SetText( t.sData[c] );
		// Columns left at -1 are the empty ones, so an alignment kept from an earlier page doesn't
		// show.
		if( t.iAlign[c] != -1 )
			m_textData[c].SetHorizAlign( (HorizAlign) t.iAlign[c] );
	}
}
