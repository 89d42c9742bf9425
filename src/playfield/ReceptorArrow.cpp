/*
 * Draws one column's target from three note skin actors and turns per-frame press reports into
 * press and lift animations. Step and SetPressed raise a flag, Update shows the key overlay from
 * it, and DrawPrimitives consumes it, so within a frame the press must be reported before Update
 * and Update must run before the draw. Until Load has made the actors, updating and drawing do
 * nothing of their own.
 */
#include "core/global.h"
#include "playfield/ReceptorArrow.h"
#include "actors/ActorUtil.h"
#include "charts/Game.h"
#include "core/RageUtil.h"
#include "display/RageShaderProgram.h"
#include "display/RageTextureID.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "themes/NoteSkinManager.h"

ReceptorArrow::ReceptorArrow() = default;

ReceptorArrow::~ReceptorArrow()
{
	// The unique_ptr members own the actors, so the frame lets go of its pointers before those
	// members are destroyed.
	RemoveAllChildren();
}

void ReceptorArrow::Load( const PlayerState *pPlayerState, int iColumn )
{
	m_pPlayerState = pPlayerState;
	m_iColumn = iColumn;
	const CStdString sButton = GAMESTATE->GetCurrentGame()->ColumnToButtonName( iColumn, GAMESTATE->GetCurrentStyle() );

	// On a second Load the resets below delete the old actors, so the frame must drop them first.
	RemoveAllChildren();
	m_pReceptorWaiting.reset( ActorUtil::MakeActor( RageTextureID( NOTESKIN->GetPath( sButton, "receptor waiting" ) ) ) );
	m_pReceptorGo.reset( ActorUtil::MakeActor( RageTextureID( NOTESKIN->GetPath( sButton, "receptor go" ) ) ) );
	m_pKeypressBlock.reset( ActorUtil::MakeActor( RageTextureID( NOTESKIN->GetPath( sButton, "KeypressBlock" ) ) ) );
	for( int i = 0; i < NUM_TAP_NOTE_SCORES; ++i )
		m_ScoreCommands[i] = NOTESKIN->GetMetricA( sButton, Capitalize( TapNoteScoreToString( (TapNoteScore) i ) ) + "Command" );

	// The go actor last, so it draws over the others.
	for( Actor *p: { m_pKeypressBlock.get(), m_pReceptorWaiting.get(), m_pReceptorGo.get() } )
	{
		p->SetEffectClock( "beat" );
		AddChild( p );
	}
}

void ReceptorArrow::Update( float fDeltaTime )
{
	ActorFrame::Update( fDeltaTime );
	if( !m_pReceptorGo )
		return;
	// A column past the options' table counts as not reversed.
	const bool bReverse = m_iColumn < PlayerOptions::MAX_COLUMNS &&
		m_pPlayerState->m_PlayerOptions.GetReversePercentForColumn( m_iColumn ) > 0.5f;
	m_pKeypressBlock->SetVertAlign( bReverse ? align_bottom : align_top );
	const bool bBegun = GAMESTATE->m_bPastHereWeGo;
	m_pReceptorGo->SetVisible( bBegun );
	m_pReceptorWaiting->SetVisible( !bBegun );
	m_pKeypressBlock->SetVisible( m_bIsPressed );
}

void ReceptorArrow::DrawPrimitives()
{
	if( !m_pReceptorGo )
		return;
	// A press sets the flag; the next draw copies it to m_bWasPressed and clears it. If no new
	// press comes before the following draw, the pair reads true and false, and Lift plays once.
	if( m_bWasPressed && !m_bIsPressed )
	{
		m_pReceptorGo->PlayCommand( "Lift" );
		m_pReceptorWaiting->PlayCommand( "Lift" );
	}
	m_bWasPressed = m_bIsPressed;
	m_bIsPressed = false;

	RageShaderProgram *pShader = (RageShaderProgram *) m_pPlayerState->m_pReceptorShader;
	if( pShader && pShader->IsCompiled() )
	{
		pShader->SetUniform1i( "iPlayfield", m_pPlayerState->m_mp );
		pShader->SetUniform1i( "iCol", m_iColumn );
		pShader->SetUniform1i( "isHold", 0 );
		pShader->SetUniform1i( "isReceptor", 0 );
	}
	for( Actor *p: { m_pKeypressBlock.get(), m_pReceptorWaiting.get(), m_pReceptorGo.get() } )
	{
		// The shader is handed over on each draw, and removed again once the player state no
		// longer has one.
		if( pShader )
			p->SetShaderProgram( pShader );
		else if( p->GetShaderProgram() )
			p->ClearShader();
	}
	ActorFrame::DrawPrimitives();
}

void ReceptorArrow::Step( TapNoteScore score )
{
	// Set before the score check, so a score out of range still counts as a press.
	m_bIsPressed = true;
	if( !m_pReceptorGo || score < 0 || score >= NUM_TAP_NOTE_SCORES )
		return;
	for( Actor *p: { m_pReceptorGo.get(), m_pReceptorWaiting.get() } )
	{
		// Ends a tween still running from an earlier judgment, so the new commands start from its
		// final state.
		p->FinishTweening();
		p->RunCommands( m_ScoreCommands[score] );
		p->PlayCommand( "Press" );
	}
}
