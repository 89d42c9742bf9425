#ifndef COMBINED_LIFE_METER_H
#define COMBINED_LIFE_METER_H

// One life read-out for both players (battle and rave): the players report
// their judgments with their player number.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "charts/GameConstantsAndTypes.h"
#include "core/PlayerNumber.h"

class CombinedLifeMeter: public ActorFrame
{
public:
	CombinedLifeMeter() {}
	~CombinedLifeMeter() override {}

	virtual void OnLoadSong() {}
	virtual void OnSongEnded() {}
	virtual void ChangeLife( PlayerNumber pn, HoldNoteScore hns, TapNoteScore tns ) = 0;
	virtual void ChangeLife( PlayerNumber pn, TapNoteScore tns ) = 0;
	virtual void OnDancePointsChange( PlayerNumber pn ) = 0;
	virtual bool IsInDanger( PlayerNumber pn ) = 0;
	virtual bool IsHot( PlayerNumber pn ) = 0;
	virtual bool IsFailing( PlayerNumber pn ) = 0;
	// The announcer taunted a player.
	virtual void OnTaunt() {}
};

#endif
