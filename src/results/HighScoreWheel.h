#ifndef HIGH_SCORE_WHEEL_H
#define HIGH_SCORE_WHEEL_H

// The machine's records of one song or course on a drum that rolls in from
// past the end of the list and stops with the player's new record in front.

#include "core/global.h"
#include "actors/ActorScroller.h"
#include "results/HighScoreWheelItem.h"
#include <memory>
#include <vector>

class HighScoreList;

class HighScoreWheel: public ActorScroller
{
public:
	// iIndexToFocus: the place of the new record, -1 for none.
	void Load( const HighScoreList &hsl, int iIndexToFocus );
	// Rolls in again from item count + 5.
	void Scroll();

	int GetIndexToFocus() const { return m_iIndexToFocus; }
	int GetNumItems() const { return (int) m_vpItems.size(); }
	const HighScoreWheelItem &GetItem( int i ) const { return *m_vpItems[i]; }

private:
	std::vector<std::unique_ptr<HighScoreWheelItem>> m_vpItems;
	int m_iIndexToFocus = -1;
};

#endif
