#ifndef ATTACK_DISPLAY_H
#define ATTACK_DISPLAY_H

// A picture announcing an attack on a player as it begins (battle and rave
// only; elsewhere it is never shown).

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/Sprite.h"
#include <utility>
#include <vector>

class PlayerState;

class AttackDisplay: public ActorFrame
{
public:
	AttackDisplay();
	void Init( const PlayerState *pPlayerState );
	void SetAttack( const CStdString &sModifiers );
	void Update( float fDeltaTime ) override;

	const Sprite &GetPicture() const { return m_sprAttack; }

private:
	static bool IsBattleOrRave();
	const PlayerState *m_pPlayerState = nullptr;
	Sprite m_sprAttack;
	// The attacks that were on at the last update, so one that turns on can
	// be told from those already running.
	std::vector<std::pair<CStdString, float>> m_vOnBefore;
};

#endif
