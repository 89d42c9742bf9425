#include "core/global.h"
#include "gameplay/Judgment.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "themes/ThemeManager.h"

namespace
{
// Rows of the sheet, and the names of their commands.
const char *JudgmentName( TapNoteScore score )
{
	switch( score )
	{
	case TNS_MARVELOUS: return "Marvelous";
	case TNS_PERFECT: return "Perfect";
	case TNS_GREAT: return "Great";
	case TNS_GOOD: return "Good";
	case TNS_BOO: return "Boo";
	case TNS_MISS: return "Miss";
	default: return nullptr;
	}
}
int JudgmentRow( TapNoteScore score ) { return TNS_MARVELOUS - score; }
}

Judgment::Judgment() {}
Judgment::~Judgment() {}

void Judgment::LoadSheet( bool bBeginner )
{
	const CStdString sElement = bBeginner ? "BeginnerLabel" : "label";
	m_sprJudgment.Load( THEME->GetPathG( "Judgment " + sElement ) );
	// A sheet of any other shape would pick frames of other judgments.
	const int iFrames = m_sprJudgment.GetNumStates();
	if( iFrames != 6 && iFrames != 12 )
		RageFatalError( "The graphic \"Judgment %s\" has %d frames; a judgment sheet needs 6 (one column) or 12 (early and late).",
			sElement.c_str(), iFrames );
	InitState();
}

void Judgment::Load( bool bBeginner )
{
	LoadSheet( bBeginner );
	AddChild( &m_sprJudgment );
}

void Judgment::Reload( bool bBeginner ) { LoadSheet( bBeginner ); }

void Judgment::InitState()
{
	ActorFrame::InitState();
	// Resetting the frame resets the label's animation too: its frame is
	// picked per judgment, never cycled.
	m_sprJudgment.EnableAnimation( false );
	m_sprJudgment.FinishTweening();
	m_sprJudgment.SetXY( 0, 0 );
	m_sprJudgment.SetState( 0 );
	m_sprJudgment.SetVisible( false );
}

void Judgment::SetJudgment( TapNoteScore score, bool bEarly )
{
	++m_iCount;
	const char *szName = JudgmentName( score );
	if( szName == nullptr )
	{
		// Only the six tap judgments have a word; stay hidden rather than
		// show another judgment's.
		LOG->Warn( "invalid judgment %d", (int) score );
		InitState();
		return;
	}
	InitState();
	m_sprJudgment.SetVisible( true );
	const int iColumns = m_sprJudgment.GetNumStates() == 12 ? 2 : 1;
	const int iColumn = ( iColumns == 2 && !bEarly ) ? 1 : 0;
	m_sprJudgment.SetState( JudgmentRow( score ) * iColumns + iColumn );
	const bool bOdd = ( m_iCount - 1 ) % 2 == 1;
	m_sprJudgment.RunCommands( THEME->GetMetricA( "Judgment", ssprintf( "%s%sCommand", szName, bOdd ? "Odd" : "Even" ) ) );
	m_sprJudgment.RunCommands( THEME->GetMetricA( "Judgment", ssprintf( "%sCommand", szName ) ) );
}
