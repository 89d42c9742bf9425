#ifndef PERCENTAGE_DISPLAY_H
#define PERCENTAGE_DISPLAY_H

// Stands in for the percentage read-out until its own implementation
// lands: the same public methods, drawing nothing.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "core/PlayerNumber.h"

struct PlayerStageStats;

class PercentageDisplay: public ActorFrame
{
public:
	PercentageDisplay();
	void Load( PlayerNumber pn, PlayerStageStats *pSource, const CStdString &sMetricsGroup, bool bAutoRefresh );
	void TurnOff();
};

#endif
