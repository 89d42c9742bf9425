#include "core/global.h"
#include "gamestate/StatsManager.h"

StatsManager *STATSMAN = nullptr;

void StatsManager::Reset()
{
	m_CurStageStats = StageStats();
	m_vPlayedStageStats.clear();
}

void StatsManager::CommitStatsToProfiles()
{
	// Nothing keeps statistics yet.
}
