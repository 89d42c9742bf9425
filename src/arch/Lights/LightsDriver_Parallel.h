#ifndef LIGHTS_DRIVER_PARALLEL_H
#define LIGHTS_DRIVER_PARALLEL_H

// Three parallel ports, one byte each: the cabinet lamps (port 0x378), the
// first eight lamps of controller 1 (0x278) and of controller 2 (0x3BC).
// The preference "ParallelLightsPorts" names the three nodes in that order.

#include "input/LightsDriver.h"
#include <cstdint>

class ParallelPort;

class LightsDriver_Parallel: public LightsDriver
{
public:
	enum { NUM_PORTS = 3 };
	LightsDriver_Parallel();
	~LightsDriver_Parallel() override;
	void Set( const LightsState *ls ) override;

	static void StateToBytes( const LightsState *ls, uint8_t aBytes[NUM_PORTS] );

private:
	ParallelPort *m_pPorts[NUM_PORTS] = {};
};

#endif
