/*
 * Gives every life meter one ranking of its states, checked access to its player's stage
 * statistics, and the flags that record an exhausted life.
 */
#include "core/global.h"
#include "gameplay/LifeMeter.h"
#include "gamestate/PlayerState.h"
#include "gamestate/StatsManager.h"

int LifeMeter::HealthStateFrom( bool bFailing, bool bHot, bool bInDanger )
{
	if( bFailing )
		return HEALTH_DEAD;
	if( bHot )
		return HEALTH_HOT;
	if( bInDanger )
		return HEALTH_DANGER;
	return HEALTH_ALIVE;
}

PlayerStageStats &LifeMeter::PlayerStats() const
{
	// Fails for a meter whose Load has not yet stored a player.
	ASSERT( m_PlayerNumber >= 0 && m_PlayerNumber < NUM_PLAYERS );
	return STATSMAN->m_CurStageStats.m_player[m_PlayerNumber];
}

void LifeMeter::LifeRanOut()
{
	PlayerStageStats &pss = PlayerStats();
	pss.bLifeExhausted = true;
	pss.bFailedEarlier = true;
}
