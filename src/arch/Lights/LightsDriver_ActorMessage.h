#ifndef LIGHTS_DRIVER_ACTOR_MESSAGE_H
#define LIGHTS_DRIVER_ACTOR_MESSAGE_H

// Broadcasts one message per lamp change ("MarqueeUpLeftOn", "P1StartOff"),
// so themes can follow the lamps.

#include "input/LightsDriver.h"
#include "input/LightsManager.h"

class LightsDriver_ActorMessage: public LightsDriver
{
public:
	LightsDriver_ActorMessage();
	void Set( const LightsState *ls ) override;

private:
	LightsState m_State;
};

#endif
