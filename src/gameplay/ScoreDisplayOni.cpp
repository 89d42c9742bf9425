/*
 * Displays the survival time of the current stage over a frame. Init ties it to a player and
 * colours the number; every Update then reads that player's alive seconds afresh, so it holds no
 * time of its own. Until Init has run, the text is left alone.
 */
#include "core/global.h"
#include "gameplay/ScoreDisplayOni.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/PlayerState.h"
#include "gamestate/StatsManager.h"
#include "themes/CommonMetrics.h"
#include "themes/ThemeManager.h"

ScoreDisplayOni::ScoreDisplayOni()
{
	LOG->Trace( "ScoreDisplayOni::ScoreDisplayOni()" );
	m_sprFrame.Load( THEME->GetPathG( "ScoreDisplayOni frame" ) );
	AddChild( &m_sprFrame );
	m_textNumber.LoadFromFont( THEME->GetPathF( "ScoreDisplayOni numbers" ) );
	m_textNumber.SetShadowLength( 0 );
	AddChild( &m_textNumber );
}

void ScoreDisplayOni::Init( const PlayerState *pPlayerState )
{
	ScoreDisplay::Init( pPlayerState );
	m_textNumber.SetDiffuse( CommonMetrics::PLAYER_COLOR.GetValue( pPlayerState->m_PlayerNumber ) );
}

void ScoreDisplayOni::Update( float fDeltaTime )
{
	ScoreDisplay::Update( fDeltaTime );
	if( m_pPlayerState == nullptr )
		return;
	const PlayerNumber pn = m_pPlayerState->m_PlayerNumber;
	// A player who is not enabled shows zero time.
	float fSecs = 0;
	if( GAMESTATE->IsPlayerEnabled( pn ) )
		fSecs = STATSMAN->m_CurStageStats.m_player[pn].fAliveSeconds;
	m_textNumber.SetText( SecondsToMMSSMsMs( fSecs ) );
}
