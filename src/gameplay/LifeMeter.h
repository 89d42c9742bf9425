#ifndef LIFE_METER_H
#define LIFE_METER_H

// What a player's life read-out answers to: the player reports every judged
// row, hold and hit mine; the gameplay screen tells it when songs begin and
// end and turns its answers into the player's health state each frame
// (failing gives dead, else hot, else danger, else alive).

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "charts/GameConstantsAndTypes.h"
#include "core/PlayerNumber.h"

struct PlayerStageStats;

class LifeMeter: public ActorFrame
{
public:
	LifeMeter() {}
	~LifeMeter() override {}

	// Stores the player number; implementations build their children after.
	virtual void Load( PlayerNumber pn ) { m_PlayerNumber = pn; }
	// A song of the stage loaded, or a course song ended, for a player who
	// has not failed.
	virtual void OnLoadSong() {}
	virtual void OnSongEnded() {}
	// A judged hold or roll (only the hold result counts).
	virtual void ChangeLife( HoldNoteScore hns, TapNoteScore tns ) = 0;
	// A judged row of taps (its score), or a hit mine.
	virtual void ChangeLife( TapNoteScore tns ) = 0;
	// Right after the ChangeLife of a row or hold (not of a mine).
	virtual void OnDancePointsChange() = 0;
	virtual bool IsInDanger() const = 0;
	virtual bool IsHot() const = 0;
	virtual bool IsFailing() const = 0;
	// 0..1.
	virtual float GetLife() const { return 0; }
	virtual void SetLife( float fLife ) = 0;
	virtual void UpdateNonstopLifebar( int iCleared, int iTotal, int iProgressiveLifebarDifficulty ) = 0;
	// Empties the meter.
	virtual void ForceFail() = 0;

	PlayerNumber GetPlayerNumber() const { return m_PlayerNumber; }

	// The health state the meter's answers give.
	static int HealthStateFrom( bool bFailing, bool bHot, bool bInDanger );

protected:
	// The player's statistics of the stage being played.
	PlayerStageStats &PlayerStats() const;
	// The life has run out: the meter fails from now on, and the stage counts
	// as failed for its grade and score even when play goes on.
	void LifeRanOut();

	PlayerNumber m_PlayerNumber = PLAYER_INVALID;
};

#endif
