#ifndef PLAYER_AI_H
#define PLAYER_AI_H

// The judgments of a playfield no human plays: autoplay is always
// Marvelous; a CPU player draws its judgment from the weights of its skill
// level (0 to 5) in "Data/AI.ini", lowered while attacks run on it.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"

class PlayerState;

class PlayerAI
{
public:
	enum { NUM_SKILL_LEVELS = 6 };

	// Reads "Data/AI.ini". A missing file, a missing section or a row of
	// zero weights takes the built-in row of that skill, with a warning
	// (each problem once).
	static void InitFromDisk();
	static TapNoteScore GetTapNoteScore( const PlayerState *pPlayerState );
	// A row's weight of a judgment after normalising (sums to 1).
	static float GetWeight( int iSkill, TapNoteScore tns );
};

#endif
