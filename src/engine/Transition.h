#ifndef TRANSITION_H
#define TRANSITION_H

// A screen's "in", "out" or "cancel" animation: a theme actor that plays its
// "StartTransitioning" command and, once its tweens have run, sends the
// message it was started with to the top screen. Drawn only while it runs.

#include "core/global.h"
#include "actors/Actor.h"
#include "engine/ScreenMessage.h"

class Transition: public Actor
{
public:
	Transition();
	~Transition() override;
	Transition( const Transition & ) = delete;
	Transition &operator=( const Transition & ) = delete;

	void Load( const CStdString &sBGAniDir );
	void UpdateInternal( float fDeltaTime ) override;
	void DrawPrimitives() override;

	void StartTransitioning( ScreenMessage send_when_done = SM_None );
	bool IsTransitioning() const { return m_State == transitioning; }
	bool IsFinished() const { return m_State == finished; }
	// The length of the animation, measured when it was loaded.
	float GetTweenTimeLeft() const override;

private:
	enum State { waiting, transitioning, finished } m_State = waiting;
	Actor *m_pActor = nullptr;
	float m_fLengthSeconds = 0;
	float m_fSecsLeft = 0;
	ScreenMessage m_MessageToSendWhenDone = SM_None;
};

#endif
