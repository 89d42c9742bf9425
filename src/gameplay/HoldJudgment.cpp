/*
 * Shows one OK or NG at a time: each judgment resets the label, picks its frame and runs two theme
 * commands on it.
 */
#include "core/global.h"
#include "gameplay/HoldJudgment.h"
#include "themes/ThemeManager.h"

HoldJudgment::HoldJudgment()
{
	m_sprJudgment.Load( THEME->GetPathG( "HoldJudgment label 1x2" ) );
	InitState();
	AddChild( &m_sprJudgment );
}

HoldJudgment::~HoldJudgment() {}

void HoldJudgment::InitState()
{
	ActorFrame::InitState();
	// Resetting the frame resets the label's animation too: its frame is
	// picked per judgment, never cycled.
	m_sprJudgment.EnableAnimation( false );
	m_sprJudgment.SetDiffuse( RageColor( 1, 1, 1, 0 ) );
	m_sprJudgment.SetXY( 0, 0 );
	m_sprJudgment.StopTweening();
	m_sprJudgment.SetState( 0 );
}

void HoldJudgment::Update( float fDeltaTime ) { ActorFrame::Update( fDeltaTime ); }
void HoldJudgment::DrawPrimitives() { ActorFrame::DrawPrimitives(); }

void HoldJudgment::SetHoldJudgment( HoldNoteScore score )
{
	// The choices below treat whatever is not OK as NG, so other scores must stop here.
	ASSERT( score == HNS_OK || score == HNS_NG );
	InitState();
	// Read before the increment, so the first judgment is Even and the second Odd. OK and NG share
	// the count, and InitState leaves it alone.
	const bool bOdd = m_iCount % 2 == 1;
	const CStdString sName = score == HNS_OK ? "OK" : "NG";
	m_sprJudgment.SetState( score == HNS_OK ? 0 : 1 );
	m_sprJudgment.RunCommands( THEME->GetMetricA( "HoldJudgment", sName + ( bOdd ? "OddCommand" : "EvenCommand" ) ) );
	m_sprJudgment.RunCommands( THEME->GetMetricA( "HoldJudgment", sName + "Command" ) );
	++m_iCount;
}
