/*
 * Keeps a text actor showing how long a player has survived. Loading the actor node settles which
 * player is meant, and each Update then asks the stats manager for that player's alive seconds
 * over the stages so far and rewrites the text. The player number is the only state: while it is
 * PLAYER_INVALID, Update leaves the text alone. The parsing of that number is a static method so
 * that the calories read-out shares its rules and its error report.
 */
#include "core/global.h"
#include "gameplay/ScoreDisplayAliveTime.h"
#include "actors/ActorUtil.h"
#include "arch/Dialog/Dialog.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "config/XmlFile.h"
#include "gamestate/GameState.h"
#include "gamestate/StatsManager.h"
#include "themes/LuaBinding.h"
#include "themes/LuaHelpers.h"
#include <algorithm>

PlayerNumber ScoreDisplayAliveTime::ReadPlayerNumber( const CStdString &sDir, const XmlNode *pNode, const CStdString &sClass )
{
	CStdString sValue;
	CStdString sError;
	int iPlayer = -1;
	if( !pNode->GetAttrValue( "PlayerNumber", sValue ) )
		sError = ssprintf( "%s in '%s' has no PlayerNumber.", sClass.c_str(), sDir.c_str() );
	else
	{
		// The attribute runs as a Lua expression, and its result is zero-based: 0 names the first
		// player, and NUM_PLAYERS itself is already out of range.
		iPlayer = LuaHelpers::RunExpressionI( sValue );
		if( iPlayer < 0 || iPlayer >= NUM_PLAYERS )
			sError = ssprintf( "%s in '%s' has PlayerNumber \"%s\", which is no player.", sClass.c_str(), sDir.c_str(), sValue.c_str() );
	}
	if( sError.empty() )
		return (PlayerNumber) iPlayer;
	if( LOG )
		LOG->Warn( "%s", sError.c_str() );
	LuaHelpers::BeforeErrorReport();
	Dialog::OK( sError, "BROKEN_FILE_REFERENCE" );
	return PLAYER_INVALID;
}

void ScoreDisplayAliveTime::LoadFromNode( const CStdString &sDir, const XmlNode *pNode )
{
	BitmapText::LoadFromNode( sDir, pNode );
	m_PlayerNumber = ReadPlayerNumber( sDir, pNode, "ScoreDisplayAliveTime" );
}

void ScoreDisplayAliveTime::Update( float fDeltaTime )
{
	if( m_PlayerNumber != PLAYER_INVALID )
	{
		// Stays 0 for a player who is not enabled or when there is no stats manager, so the text
		// then reads as zero time.
		float fSeconds = 0;
		if( GAMESTATE->IsPlayerEnabled( m_PlayerNumber ) && STATSMAN )
			fSeconds = STATSMAN->GetPlayedSoFar( m_PlayerNumber, &PlayerStageStats::fAliveSeconds );
		// Truncated like the results' time of the stage, which after one
		// stage is the same number.
		SetText( SecondsToMMSSMsMs( std::max( fSeconds, 0.0f ) ) );
	}
	BitmapText::Update( fDeltaTime );
}

void ScoreDisplayAliveTime::PushSelf( lua_State *L )
{
	LuaBinding<ScoreDisplayAliveTime>::PushSelf( L, this );
}

namespace
{
const LuaMethod<ScoreDisplayAliveTime> g_ScoreDisplayAliveTimeMethods[] = {
	{ nullptr, nullptr }
};

Actor *CreateScoreDisplayAliveTime( const CStdString &sDir, const XmlNode *pNode )
{
	ScoreDisplayAliveTime *p = new ScoreDisplayAliveTime;
	p->LoadFromNode( sDir, pNode );
	return p;
}
}

REGISTER_LUA_DERIVED_CLASS( ScoreDisplayAliveTime, BitmapText, g_ScoreDisplayAliveTimeMethods )
REGISTER_ACTOR_CLASS_WITH_NAME( "ScoreDisplayAliveTime", &CreateScoreDisplayAliveTime )
