#ifndef LIGHTS_DRIVER_H
#define LIGHTS_DRIVER_H

// The base of every lights driver: it is handed the lamp state of every frame
// and shows it somewhere. Drivers register by name in the lights family of
// the driver registry.

#include "core/global.h"
#include "arch/RageDriver.h"
#include <vector>

struct LightsState;

class LightsDriver: public RageDriver
{
public:
	virtual ~LightsDriver() {}
	virtual void Set( const LightsState *ls ) = 0;

	// The drivers named in the comma-separated list, then always the
	// built-in SystemMessage, ActorMessage and External.
	static void CreateDrivers( const CStdString &sDrivers, std::vector<LightsDriver *> &apAdd );

	static DriverList m_pDriverList;
};

#define REGISTER_LIGHTS_DRIVER_CLASS2( name, x ) \
	static RageDriver *Create_##x() { return new x; } \
	static DriverRegistration register_##x( LightsDriver::m_pDriverList, #name, Create_##x )
#define REGISTER_LIGHTS_DRIVER_CLASS( name ) REGISTER_LIGHTS_DRIVER_CLASS2( name, LightsDriver_##name )

#endif
