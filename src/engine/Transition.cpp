/*
 * Plays a theme actor once per start and reports when its time is up. Load measures the actor's
 * tweens, StartTransitioning counts down from that length, and UpdateInternal advances actor and
 * countdown together until it posts the message.
 */
#include "core/global.h"
#include "engine/Transition.h"
#include "actors/ActorUtil.h"
#include "display/RageTextureID.h"
#include "engine/ScreenManager.h"

Transition::Transition()
{
}

Transition::~Transition()
{
	delete m_pActor;
}

void Transition::Load( const CStdString &sBGAniDir )
{
	delete m_pActor;
	m_pActor = sBGAniDir.empty() ? nullptr : ActorUtil::MakeActor( RageTextureID( sBGAniDir ) );
	m_State = waiting;
	m_fLengthSeconds = 0;
	if( m_pActor == nullptr )
		return;
	// Its length is that of the command's tweens; they are replayed from
	// the start when it runs.
	m_pActor->PlayCommand( "StartTransitioning" );
	m_fLengthSeconds = m_pActor->GetTweenTimeLeft();
	m_pActor->FinishTweening();
}

void Transition::UpdateInternal( float fDeltaTime )
{
	Actor::UpdateInternal( fDeltaTime );
	if( m_State != transitioning )
		return;
	if( m_pActor )
		m_pActor->Update( fDeltaTime );
	m_fSecsLeft -= fDeltaTime;
	// With no actor loaded the length is 0, so the first update ends the transition and still
	// sends its message.
	if( m_fSecsLeft > 0 )
		return;
	m_State = finished;
	if( m_MessageToSendWhenDone != SM_None && SCREENMAN )
		SCREENMAN->PostMessageToTopScreen( m_MessageToSendWhenDone, 0 );
}

void Transition::DrawPrimitives()
{
	if( m_State == transitioning && m_pActor )
		m_pActor->Draw();
}

void Transition::StartTransitioning( ScreenMessage send_when_done )
{
	// A second start while running is ignored: the first one's message and countdown stand.
	if( m_State == transitioning )
		return;
	m_MessageToSendWhenDone = send_when_done;
	m_State = transitioning;
	m_fSecsLeft = m_fLengthSeconds;
	if( m_pActor )
		m_pActor->PlayCommand( "StartTransitioning" );
}

float Transition::GetTweenTimeLeft() const
{
	return m_State == transitioning ? m_fSecsLeft : m_fLengthSeconds;
}
