/*
 * Shows the calories a player has burned as a rolling number. The player comes from the actor
 * node, as for the alive time read-out, and the actor then subscribes to that player's step
 * message. Each such message sets a new target and the base class rolls towards it, so no
 * statistics are read on frames without a step, apart from the first.
 */
#include "core/global.h"
#include "gameplay/ScoreDisplayCalories.h"
#include "actors/ActorUtil.h"
#include "core/RageUtil.h"
#include "gameplay/ScoreDisplayAliveTime.h"
#include "gamestate/StatsManager.h"
#include "themes/LuaBinding.h"

void ScoreDisplayCalories::LoadFromNode( const CStdString &sDir, const XmlNode *pNode )
{
	RollingNumbers::LoadFromNode( sDir, pNode );
	m_PlayerNumber = ScoreDisplayAliveTime::ReadPlayerNumber( sDir, pNode, "ScoreDisplayCalories" );
	if( m_PlayerNumber == PLAYER_INVALID )
		return;
	// Player numbers are zero-based and message names are not: player 0 listens to "StepP1".
	m_sMessageOnStep = ssprintf( "StepP%d", m_PlayerNumber + 1 );
	SubscribeToMessage( m_sMessageOnStep );
}

void ScoreDisplayCalories::Update( float fDeltaTime )
{
	// The first update fetches the total once, so calories from earlier stages show before the
	// first step.
	if( !m_bRefreshed )
	{
		m_bRefreshed = true;
		Refresh();
	}
	RollingNumbers::Update( fDeltaTime );
}

void ScoreDisplayCalories::PlayCommand( const CStdString &sCommandName, Actor *pParent )
{
	// The name stays empty when the node named no player; the test keeps an empty command name
	// from matching it.
	if( !m_sMessageOnStep.empty() && sCommandName == m_sMessageOnStep )
		Refresh();
	RollingNumbers::PlayCommand( sCommandName, pParent );
}

void ScoreDisplayCalories::Refresh()
{
	if( m_PlayerNumber == PLAYER_INVALID || STATSMAN == nullptr )
		return;
	SetTarget( STATSMAN->GetPlayedSoFar( m_PlayerNumber, &PlayerStageStats::fCaloriesBurned ) );
}

void ScoreDisplayCalories::PushSelf( lua_State *L )
{
	LuaBinding<ScoreDisplayCalories>::PushSelf( L, this );
}

namespace
{
const LuaMethod<ScoreDisplayCalories> g_ScoreDisplayCaloriesMethods[] = {
	{ nullptr, nullptr }
};

Actor *CreateScoreDisplayCalories( const CStdString &sDir, const XmlNode *pNode )
{
	ScoreDisplayCalories *p = new ScoreDisplayCalories;
	p->LoadFromNode( sDir, pNode );
	return p;
}
}

REGISTER_LUA_DERIVED_CLASS( ScoreDisplayCalories, RollingNumbers, g_ScoreDisplayCaloriesMethods )
REGISTER_ACTOR_CLASS_WITH_NAME( "ScoreDisplayCalories", &CreateScoreDisplayCalories )
