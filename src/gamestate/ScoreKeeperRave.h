#ifndef SCORE_KEEPER_RAVE_H
#define SCORE_KEEPER_RAVE_H

// The second scorer of the Rave mode: keeps no score, moves the player's
// super meter by each judgment, and each time the meter passes a whole level
// launches a random attack at the opponent.

#include "core/global.h"
#include "gamestate/ScoreKeeper.h"

class ScoreKeeperRave: public ScoreKeeper
{
public:
	ScoreKeeperRave( PlayerState *pPlayerState, PlayerStageStats *pPlayerStageStats ):
		ScoreKeeper( pPlayerState, pPlayerStageStats ) {}

	void OnNextSong( int, const Steps *, const NoteData * ) override {}
	void HandleTapScore( TapNoteScore tns ) override;
	void HandleTapRowScore( TapNoteScore scoreOfLastTap, int iNumTapsInRow, int iRow ) override;
	void HandleHoldScore( HoldNoteScore hns, TapNoteScore tnsHead, int iRow ) override;

	// The slot an attack from iSlot goes to.
	static int GetOpponentSlot( int iSlot );

private:
	void AddSuperMeterDelta( float fUnscaledPercentChange );
	void LaunchAttack( int level );
};

#endif
