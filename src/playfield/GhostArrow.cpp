/*
 * Builds one actor per tap and hold score from the note skin and plays the one that matches a
 * judgment. Load fills the actors and their commands once; each Step then hides the running
 * flashes, shows the score's actor and runs its command. The unique pointers own the actors, while
 * the frame's child list only borrows them.
 */
#include "core/global.h"
#include "playfield/GhostArrow.h"
#include "actors/ActorUtil.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "themes/NoteSkinManager.h"

GhostArrow::GhostArrow() = default;

GhostArrow::~GhostArrow()
{
	// The members are destroyed before the ActorFrame base, which would otherwise still list
	// deleted actors.
	RemoveAllChildren();
}

namespace
{
// One judgment's actor and command: element "<element> <judgment>", metric
// "<Judgment>Command" of the frame's group.
void LoadOne( ActorFrame &frame, const CStdString &sButton, const CStdString &sElement, const CStdString &sJudgment,
	std::unique_ptr<Actor> &pActor, apActorCommands &cmds )
{
	pActor.reset( ActorUtil::MakeActor( RageTextureID( NOTESKIN->GetPath( sButton, sElement + " " + sJudgment ) ) ) );
	pActor->SetVisible( false );
	frame.AddChild( pActor.get() );
	// The frame's name picks the metric group, so SetName has to come before Load.
	cmds = NOTESKIN->GetMetricA( frame.GetName(), Capitalize( sJudgment ) + "Command" );
}
}

void GhostArrow::Load( const CStdString &sButton, const CStdString &sElement )
{
	for( int i = 0; i < NUM_TAP_NOTE_SCORES; ++i )
	{
		ASSERT_M( !m_sprTap[i], "Assertion '!m_sprTap[i].IsLoaded()' failed" );
		LoadOne( *this, sButton, sElement, TapNoteScoreToString( (TapNoteScore) i ), m_sprTap[i], m_acTap[i] );
	}
	for( int i = 0; i < NUM_HOLD_NOTE_SCORES; ++i )
	{
		ASSERT_M( !m_sprHold[i], "Assertion '!m_sprHold[i].IsLoaded()' failed" );
		LoadOne( *this, sButton, sElement, HoldNoteScoreToString( (HoldNoteScore) i ), m_sprHold[i], m_acHold[i] );
	}
}

void GhostArrow::HideAll()
{
	for( int i = 0; i < NUM_TAP_NOTE_SCORES; ++i )
		if( i != TNS_HIT_MINE && m_sprTap[i] )
		{
			m_sprTap[i]->StopTweening();
			m_sprTap[i]->SetVisible( false );
		}
	for( auto &p: m_sprHold )
		if( p )
		{
			p->StopTweening();
			p->SetVisible( false );
		}
}

void GhostArrow::Step( TapNoteScore score )
{
	HideAll();
	// The old flashes are already gone by now, so a score without an actor leaves the column
	// blank.
	if( score < 0 || score >= NUM_TAP_NOTE_SCORES || !m_sprTap[score] )
		return;
	Actor &a = *m_sprTap[score];
	a.SetVisible( true );
	// HideAll passes over the hit-mine actor, so a repeated mine flash is stopped only here.
	a.StopTweening();
	a.RunCommands( m_acTap[score] );
}

void GhostArrow::Step( HoldNoteScore score )
{
	HideAll();
	if( score < 0 || score >= NUM_HOLD_NOTE_SCORES || !m_sprHold[score] )
		return;
	Actor &a = *m_sprHold[score];
	a.SetVisible( true );
	a.StopTweening();
	a.RunCommands( m_acHold[score] );
}
