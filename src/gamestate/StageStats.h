#ifndef STAGE_STATS_H
#define STAGE_STATS_H

// What one stage recorded for each player. A stand-in holding the few values
// the game state reads; the scoring builds it out.

#include "core/global.h"
#include "charts/Grade.h"
#include "core/PlayerNumber.h"

struct PlayerStageStats
{
	int iCurCombo = 0;
	int iCurMissCombo = 0;
	int iActualDancePoints = 0;
	int iSongsPlayed = 0;
	int iSongsPassed = 0;
	bool bFailed = false;
	bool bFailedEarlier = false;
	Grade GetGrade() const { return GRADE_NO_DATA; }
};

struct StageStats
{
	PlayerStageStats m_player[NUM_PLAYERS];
};

#endif
