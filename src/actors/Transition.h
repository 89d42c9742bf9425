#ifndef TRANSITION_H
#define TRANSITION_H

// The animation a screen plays as it comes in, goes out or is cancelled:
// one actor built from a theme path (as a rule a background-animation
// folder), held back until the screen starts it, drawn only while it runs,
// with a sound played at the first start. When the animation's tweens run
// out it hands the screen the message chosen at the start.

#include "actors/ActorFrame.h"
#include "sound/RandomSample.h"
#include <memory>

class Transition: public ActorFrame
{
public:
	Transition();
	~Transition() override;

	void InitState() override;
	bool EarlyAbortDraw() const override;
	void UpdateInternal( float fDeltaTime ) override;
	float GetTweenTimeLeft() const override;

	void Load( CStdString sPath );
	// The message is a screen message of the screen framework.
	virtual void StartTransitioning( int iMessage = 0 );

	float GetLengthSeconds() const { return m_fLengthSeconds; }
	bool IsWaiting() const { return m_State == waiting; }
	bool IsTransitioning() const { return m_State == transitioning; }
	bool IsFinished() const { return m_State == finished; }
	Actor *GetAnimation() const { return m_pAnimation.get(); }
	int GetNumSounds() const { return m_Sound.GetNumSamples(); }

	static constexpr int MAX_SOUNDS = 1000;

private:
	enum State { waiting, transitioning, finished };
	State m_State = waiting;
	std::unique_ptr<Actor> m_pAnimation;
	float m_fLengthSeconds = 0;
	RandomSample m_Sound;
	int m_iMessageToSendWhenDone = 0;
};

#endif
