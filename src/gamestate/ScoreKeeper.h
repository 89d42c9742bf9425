#ifndef SCORE_KEEPER_H
#define SCORE_KEEPER_H

// Turns one playfield's judgments into results in its PlayerStageStats. Per
// stage: Load, then per song OnNextSong followed by the handlers as
// judgments arrive.

#include "core/global.h"
#include "charts/Attack.h"
#include "charts/GameConstantsAndTypes.h"
#include <vector>

class NoteData;
class PlayerState;
class Song;
class Steps;
struct PlayerStageStats;

class ScoreKeeper
{
public:
	ScoreKeeper( PlayerState *pPlayerState, PlayerStageStats *pPlayerStageStats ):
		m_pPlayerState( pPlayerState ), m_pPlayerStageStats( pPlayerStageStats ) {}
	virtual ~ScoreKeeper() {}

	// Per song of the stage or course: the song, its chart and its course
	// modifiers.
	virtual void Load( const std::vector<Song *> &apSongs, const std::vector<Steps *> &apSteps,
		const std::vector<AttackArray> &asModifiers ) {}
	virtual void DrawPrimitives() {}
	virtual void Update( float fDeltaSeconds ) {}

	// Before each song: its index within the course (0 for a single song).
	virtual void OnNextSong( int iSongInCourseIndex, const Steps *pSteps, const NoteData *pNoteData ) = 0;
	// A judgment outside row scoring (mines).
	virtual void HandleTapScore( TapNoteScore tns ) = 0;
	virtual void HandleTapRowScore( TapNoteScore scoreOfLastTap, int iNumTapsInRow, int iRow ) = 0;
	virtual void HandleHoldScore( HoldNoteScore hns, TapNoteScore tnsHead, int iRow ) = 0;

protected:
	PlayerState *m_pPlayerState;
	PlayerStageStats *m_pPlayerStageStats;
};

#endif
