/*
 * Shows the score as a rolling number in the player's colour. SetScore combines the new score with
 * the maximum so far and the stage maximum from the current statistics, according to the player's
 * score display option. Init must come first, since SetScore reads the player state.
 */
#include "core/global.h"
#include "gameplay/ScoreDisplayNormal.h"
#include "core/RageLog.h"
#include "gamestate/PlayerOptions.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/PlayerState.h"
#include "gamestate/StatsManager.h"
#include "themes/CommonMetrics.h"
#include "themes/ThemeManager.h"

ScoreDisplayNormal::ScoreDisplayNormal()
{
	LOG->Trace( "ScoreDisplayNormal::ScoreDisplayNormal()" );
	m_sprFrame.Load( THEME->GetPathG( "ScoreDisplayNormal frame" ) );
	AddChild( &m_sprFrame );
	m_textNumber.LoadFromFont( THEME->GetPathF( "ScoreDisplayNormal numbers" ) );
	m_textNumber.SetShadowLength( 0 );
	m_textNumber.RefreshText();
	AddChild( &m_textNumber );
}

void ScoreDisplayNormal::Init( const PlayerState *pPlayerState )
{
	ScoreDisplay::Init( pPlayerState );
	m_textNumber.SetDiffuse( CommonMetrics::PLAYER_COLOR.GetValue( pPlayerState->m_PlayerNumber ) );
}

void ScoreDisplayNormal::SetScore( int iNewScore )
{
	const PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[m_pPlayerState->m_PlayerNumber];
	// Doubles keep the division below from being an integer one. With score 300, current maximum
	// 400 and stage maximum 1000, subtract shows 1000 - (400 - 300) = 900 and average shows 300 /
	// 400 * 1000 = 750.
	const double fScore = iNewScore, fCurMax = pss.iCurMaxScore, fMax = pss.iMaxScore;
	double fTarget = fScore;
	switch( m_pPlayerState->m_CurrentPlayerOptions.m_ScoreDisplay )
	{
	case PlayerOptions::SCORING_SUBTRACT: fTarget = fMax - ( fCurMax - fScore ); break;
	// Before the first judged note the current maximum is 0, and the average is shown as 0 to
	// avoid the division.
	case PlayerOptions::SCORING_AVERAGE: fTarget = fCurMax == 0 ? 0 : fScore / fCurMax * fMax; break;
	default: break;
	}
	m_textNumber.SetTarget( float( fTarget ) );
}

void ScoreDisplayNormal::SetText( const CStdString &s )
{
	m_textNumber.SetText( s );
}
