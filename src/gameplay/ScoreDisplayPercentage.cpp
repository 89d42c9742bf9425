/*
 * Puts a percentage widget inside a frame. The constructor only adds the two children; Init then
 * points the widget at the player's entry in the current stage statistics, so it has no source of
 * numbers before that.
 */
#include "core/global.h"
#include "gameplay/ScoreDisplayPercentage.h"
#include "actors/ActorUtil.h"
#include "display/RageTextureID.h"
#include "gamestate/PlayerState.h"
#include "gamestate/StatsManager.h"
#include "themes/ThemeManager.h"

ScoreDisplayPercentage::ScoreDisplayPercentage()
{
	m_pFrame.reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( "ScoreDisplayNormal frame" ) ) ) );
	AddChild( m_pFrame.get() );
	m_Percent.SetName( "ScoreDisplayPercentage Percent" );
	AddChild( &m_Percent );
}

ScoreDisplayPercentage::~ScoreDisplayPercentage() {}

void ScoreDisplayPercentage::Init( const PlayerState *pPlayerState )
{
	ScoreDisplay::Init( pPlayerState );
	const PlayerNumber pn = pPlayerState->m_PlayerNumber;
	m_Percent.Load( pn, &STATSMAN->m_CurStageStats.m_player[pn], "ScoreDisplayPercentage Percent", true );
}
