/*
 * Fills a scroller with one line per record place, marks the focused one and starts the roll-in.
 * Load builds the items before Scroll, which needs their count for its starting point.
 */
#include "core/global.h"
#include "results/HighScoreWheel.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "gamestate/HighScoreList.h"

void HighScoreWheel::Load( const HighScoreList &hsl, int iIndexToFocus )
{
	LOG->Trace( "HSWheelItem (0)" );
	// The preference sets the number of lines; places beyond the list get empty items, and a
	// negative setting gives none.
	const int iNumItems = std::max( 0, (int) PREFSMAN->m_iMaxHighScoresPerListForMachine );
	for( int i = 0; i < iNumItems; ++i )
	{
		m_vpItems.emplace_back( new HighScoreWheelItem );
		HighScoreWheelItem *pItem = m_vpItems.back().get();
		if( i < (int) hsl.vHighScores.size() )
			pItem->Load( i, hsl.vHighScores[i] );
		else
			pItem->LoadEmpty( i );
		AddChild( pItem );
	}
	LOG->Trace( "HSWheelItem (1)" );
	m_iIndexToFocus = iIndexToFocus;
	if( iIndexToFocus >= 0 && iIndexToFocus < (int) hsl.vHighScores.size() && iIndexToFocus < iNumItems )
		m_vpItems[iIndexToFocus]->ShowFocus();
	// 18 degrees per item on a drum of radius 90.
	ActorScroller::Load( 0.2f, 10.5f, false,
		"function(self,offset,itemIndex,numItems) \tlocal degrees=18*offset; \tlocal radians=degrees*math.pi/180; "
		"\tself:rotationx(degrees); \tself:y(math.sin(radians)*90); \tself:z(math.cos(radians)*90); end",
		false );
	Scroll();
	LOG->Trace( "HSWheelItem (done)" );
}

void HighScoreWheel::Scroll()
{
	// This call sets both ends; the next moves just the destination. Ten items and focus 7 roll
	// from 15 to 7, while a focus of 2 or less, or -1, stops at 3.
	SetCurrentAndDestinationItem( (float) GetNumItems() + 5 );
	SetDestinationItem( (float) ( m_iIndexToFocus > 2 ? m_iIndexToFocus : 3 ) );
}
