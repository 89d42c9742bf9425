#ifndef STAGE_STATS_H
#define STAGE_STATS_H

// The result record of one stage (a song, a course, or the sum of several
// stages): what was played, for how long, and each player's results.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "core/PlayerNumber.h"
#include "gamestate/PlayerStageStats.h"
#include <vector>

class Song;
class Style;

struct StageStats
{
	PlayMode playMode = PLAY_MODE_INVALID;
	const Style *pStyle = nullptr;
	std::vector<Song *> vpPlayedSongs;
	std::vector<Song *> vpPossibleSongs;
	// 0 none or mixed, 1 a normal stage, 2 the extra stage, 3 the second.
	int StageType = 0;
	float fGameplaySeconds = 0;
	// Gameplay seconds while the beat lies between the song's first and
	// last beat.
	float fStepsSeconds = 0;
	PlayerStageStats m_player[NUM_PLAYERS];

	void Reset() { *this = StageStats(); }
	// Fatal when the record cannot go to a results screen.
	void AssertValid( PlayerNumber pn ) const;
	void AddStats( const StageStats &other );
	bool OnePassed() const;
	bool AllFailed() const;
	bool AllFailedEarlier() const;
	int GetAverageMeter( PlayerNumber pn ) const;
	// The integer mean meter of the player's own played steps; 0 when the
	// player played none.
	int AverageMeterOfPlayer( PlayerNumber pn ) const;
	float GetTotalPossibleStepsSeconds() const;
};

#endif
