#ifndef SCORE_DISPLAY_H
#define SCORE_DISPLAY_H

// What a player's score read-out answers to. For a judged row or hold the
// player calls SetScore (when it keeps stage statistics) then OnJudgment; for
// a hit mine OnJudgment alone.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "charts/GameConstantsAndTypes.h"

class PlayerState;

class ScoreDisplay: public ActorFrame
{
public:
	ScoreDisplay() {}
	~ScoreDisplay() override {}

	virtual void Init( const PlayerState *pPlayerState ) { m_pPlayerState = pPlayerState; }
	// The player's current score in the stage statistics.
	virtual void SetScore( int iNewScore ) {}
	virtual void OnLoadSong() {}
	virtual void OnSongEnded() {}
	virtual void OnJudgment( HoldNoteScore hns, TapNoteScore tns ) {}
	virtual void OnJudgment( TapNoteScore tns ) {}

protected:
	const PlayerState *m_pPlayerState = nullptr;
};

#endif
