#ifndef LIGHTS_DRIVER_SYSTEM_MESSAGE_H
#define LIGHTS_DRIVER_SYSTEM_MESSAGE_H

// With "DebugLights" on, shows the lamps as a system message.

#include "input/LightsDriver.h"

class LightsDriver_SystemMessage: public LightsDriver
{
public:
	void Set( const LightsState *ls ) override;
	static CStdString StateText( const LightsState *ls );
};

#endif
