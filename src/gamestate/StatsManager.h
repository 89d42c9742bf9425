#ifndef STATS_MANAGER_H
#define STATS_MANAGER_H

// The stage statistics of the game in progress (global STATSMAN): the stage
// being played, the stages already played and their sum. Commits each stage
// to the profiles and computes what the final results show.

#include "core/global.h"
#include "charts/Grade.h"
#include "core/PlayerNumber.h"
#include "gamestate/StageStats.h"
#include <vector>

class Profile;

class StatsManager
{
public:
	StageStats m_CurStageStats;
	// Oldest first; the gameplay and results screens append to it.
	std::vector<StageStats> m_vPlayedStageStats;
	StageStats m_AccumPlayedStageStats;

	void Reset();
	void CalcAccumStageStats();
	static StageStats AccumulateStageStats( const std::vector<StageStats> &vss );
	// The passed stages of the game, newest first: every extra stage and the
	// last three normal stages.
	void GetFinalEvalStageStats( StageStats &out ) const;
	// The best final grade of the players who failed no stage; Failed when
	// none is left.
	Grade GetBestFinalGrade() const;
	// Adds the current stage's results to the profiles.
	void CommitStatsToProfiles();
	static void AddPlayerStatsToProfile( Profile *pProfile, const StageStats &ss, PlayerNumber pn );
	// The i-th played stage, the current one at i == played count, else null.
	StageStats *GetStageStatsAt( int i );
	int GetStagesPlayed() const { return (int) m_vPlayedStageStats.size(); }

};

extern StatsManager *STATSMAN;

#endif
