#ifndef COMBINED_LIFE_METER_TUG_H
#define COMBINED_LIFE_METER_TUG_H

// The tug of war of battle and rave: every judgment of one player pushes
// the game state's shared tug value to that player's side. The stored value
// is never clamped; only the display is.

#include "core/global.h"
#include "gameplay/CombinedLifeMeter.h"
#include "widgets/MeterDisplay.h"
#include <memory>

class CombinedLifeMeterTug: public CombinedLifeMeter
{
public:
	CombinedLifeMeterTug();
	~CombinedLifeMeterTug() override;

	void Update( float fDelta ) override;

	void ChangeLife( PlayerNumber pn, TapNoteScore score ) override;
	void ChangeLife( PlayerNumber pn, HoldNoteScore score, TapNoteScore tscore ) override;
	void OnDancePointsChange( PlayerNumber ) override {}
	bool IsInDanger( PlayerNumber ) override { return false; }
	bool IsHot( PlayerNumber ) override { return false; }
	bool IsFailing( PlayerNumber ) override { return false; }

	const MeterDisplay &GetStream( PlayerNumber pn ) const { return m_Stream[pn]; }
	const Actor &GetSeparator() const { return *m_pSeparator; }

private:
	void ChangeLife( PlayerNumber pn, float fPercentToMove );

	MeterDisplay m_Stream[NUM_PLAYERS];
	std::unique_ptr<Actor> m_pSeparator;
	std::unique_ptr<Actor> m_pFrame;
};

#endif
