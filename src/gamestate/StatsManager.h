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
	// Starts the current stage afresh: it becomes the next played stage.
	void ResetCurStageStats();
	void CalcAccumStageStats();
	// A player's statistic over the stages played so far, the current one
	// counted once: the results sum the played stages after gameplay has
	// appended the current one, so it is then in the accumulated stages.
	float GetPlayedSoFar( PlayerNumber pn, float PlayerStageStats::*pStat ) const;
	// The same for a statistic of the whole stage.
	float GetPlayedSoFar( float StageStats::*pStat ) const;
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

private:
	bool AccumHoldsCurStage() const;
	// The current stage's index among the played stages, and how many of
	// them m_AccumPlayedStageStats sums.
	int m_iCurStageIndex = 0;
	int m_iAccumStages = 0;
};

extern StatsManager *STATSMAN;

#endif
