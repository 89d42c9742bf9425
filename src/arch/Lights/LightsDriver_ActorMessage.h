#ifndef LIGHTS_DRIVER_ACTOR_MESSAGE_H
#define LIGHTS_DRIVER_ACTOR_MESSAGE_H

// Broadcasts one message per lamp change ("MarqueeUpLeftOn", "P1StartOff"),
// so themes can follow the lamps.

#include "input/LightsDriver.h"
#include "input/LightsManager.h"

class Game;

class LightsDriver_ActorMessage: public LightsDriver
{
public:
	LightsDriver_ActorMessage();
	void Set( const LightsState *ls ) override;

private:
	// The message names are made once per game, so a frame allocates nothing.
	void MakeNames( const Game *pGame );

	LightsState m_State;
	const Game *m_pNamesGame = nullptr;
	CStdString m_asCabinet[NUM_CABINET_LIGHTS][2];                 // [lamp][on]
	CStdString m_asButton[MAX_GAME_CONTROLLERS][MAX_GAME_BUTTONS][2]; // [controller][position][on]
};

#endif
