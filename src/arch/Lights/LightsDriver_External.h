#ifndef LIGHTS_DRIVER_EXTERNAL_H
#define LIGHTS_DRIVER_EXTERNAL_H

// Publishes the lamp state in one process-wide buffer that the board input
// threads read and send to their boards. Each flag is one byte, written and
// read whole, so a reader may mix two frames for one pass but never tears a flag.

#include "input/LightsDriver.h"
#include "input/LightsManager.h"

class LightsDriver_External: public LightsDriver
{
public:
	LightsDriver_External();
	void Set( const LightsState *ls ) override;
	static const LightsState *Get();
	// The published state read the way Set writes it, byte by byte, so a
	// board thread may call it while the main thread publishes.
	static void Copy( LightsState &out );
};

#endif
