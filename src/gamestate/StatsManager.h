#ifndef STATS_MANAGER_H
#define STATS_MANAGER_H

// The stage statistics of the game in progress (global STATSMAN). A stand-in:
// the current stage and the list of played stages, committed nowhere yet.

#include "core/global.h"
#include "gamestate/StageStats.h"
#include <vector>

class StatsManager
{
public:
	StageStats m_CurStageStats;
	std::vector<StageStats> m_vPlayedStageStats;

	void Reset();
	// Adds the current stage's results to the profiles.
	void CommitStatsToProfiles();
	int GetStagesPlayed() const { return (int) m_vPlayedStageStats.size(); }
};

extern StatsManager *STATSMAN;

#endif
