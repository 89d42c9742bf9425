#ifndef MEMORY_CARD_DISPLAY_H
#define MEMORY_CARD_DISPLAY_H

// One player's memory-card icon: one picture per card state, of which only
// the current state's is shown. A state that stays the same from frame to
// frame touches nothing, so the theme's commands on a picture run on.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/Sprite.h"
#include "charts/GameConstantsAndTypes.h"
#include "core/PlayerNumber.h"

class MemoryCardDisplay: public ActorFrame
{
public:
	MemoryCardDisplay();
	~MemoryCardDisplay() override;
	void Load( PlayerNumber pn );
	void Update( float fDeltaTime ) override;

	const Sprite &GetSprite( MemoryCardState s ) const { return m_spr[s]; }

	// Where a player's card state is read (the memory-card manager by
	// default); tests give states of their own. Null restores it.
	typedef MemoryCardState (*CardStateFn)( PlayerNumber pn );
	// Tests only: by default the memory-card manager answers.
	static void SetCardStateFn( CardStateFn pfn );

private:
	PlayerNumber m_PlayerNumber = PLAYER_INVALID;
	MemoryCardState m_LastSeenState = MEMORY_CARD_STATE_INVALID;
	Sprite m_spr[NUM_MEMORY_CARD_STATES];
};

#endif
