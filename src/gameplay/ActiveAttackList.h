#ifndef ACTIVE_ATTACK_LIST_H
#define ACTIVE_ATTACK_LIST_H

// The themed names of the attacks in force on a player, one per line.

#include "core/global.h"
#include "actors/BitmapText.h"

class PlayerState;

class ActiveAttackList: public BitmapText
{
public:
	void Init( const PlayerState *pPlayerState ) { m_pPlayerState = pPlayerState; }
	void Refresh();
	void Update( float fDeltaTime ) override;

	// The text Refresh shows.
	static CStdString ListText( const PlayerState &ps );

private:
	const PlayerState *m_pPlayerState = nullptr;
};

#endif
