#ifndef SCORE_DISPLAY_BATTLE_H
#define SCORE_DISPLAY_BATTLE_H

// The up to three attack items a battle player holds, one icon per
// inventory slot: a new item blinks in, a used or taken one shrinks away.

#include "core/global.h"
#include "gameplay/ScoreDisplay.h"
#include "actors/Sprite.h"
#include "gamestate/PlayerState.h"

class ScoreDisplayBattle: public ScoreDisplay
{
public:
	ScoreDisplayBattle();
	void Update( float fDeltaTime ) override;

	const Sprite &GetItem( int i ) const { return m_ItemIcon[i]; }

private:
	Sprite m_sprFrame;
	Sprite m_ItemIcon[PlayerState::NUM_INVENTORY_SLOTS];
	CStdString m_sLastModifiers[PlayerState::NUM_INVENTORY_SLOTS];
};

#endif
