#include "core/global.h"
#include "gameplay/LifeMeter.h"
#include "gamestate/PlayerState.h"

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
