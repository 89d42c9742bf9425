#ifndef OPTION_ICON_ROW_H
#define OPTION_ICON_ROW_H

// Eight badges showing the modifiers a player has chosen: a header badge,
// then seven places, each kind of modifier in its own preferred place
// (speed first, then acceleration, effects, appearance, turns, removals,
// scroll and perspective).

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "core/PlayerNumber.h"
#include "widgets/OptionIcon.h"
#include <vector>

class OptionIconRow: public ActorFrame
{
public:
	enum { NUM_OPTION_ICONS = 8, NUM_PLACES = NUM_OPTION_ICONS - 1 };

	OptionIconRow();
	~OptionIconRow() override;

	void Load( PlayerNumber pn );
	// Shows the player's target modifiers.
	void Refresh();

	// The modifiers ("1.5x, Hidden, ...") in the seven places; "" for an
	// empty place.
	static std::vector<CStdString> PlaceModifiers( const CStdString &sModifiers );
	const OptionIcon &GetIcon( int i ) const { return m_OptionIcon[i]; }

private:
	PlayerNumber m_PlayerNumber = NUM_PLAYERS;
	OptionIcon m_OptionIcon[NUM_OPTION_ICONS];
};

#endif
