/*
 * Turns a comma-separated list of names into driver objects through the registry and appends them,
 * followed by the built-in ones, to the caller's list.
 */
#include "core/global.h"
#include "input/LightsDriver.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"

DriverList LightsDriver::m_pDriverList;

static LightsDriver *MakeDriver( const CStdString &sName )
{
	RageDriver *pRet = LightsDriver::m_pDriverList.Create( sName );
	if( pRet == nullptr )
		return nullptr;
	// The registry hands out plain RageDriver pointers, so a class registered here that is no
	// LightsDriver fails the assertion.
	LightsDriver *pDriver = dynamic_cast<LightsDriver *>( pRet );
	ASSERT( pDriver != NULL );
	return pDriver;
}

void LightsDriver::CreateDrivers( const CStdString &sDrivers, std::vector<LightsDriver *> &apAdd )
{
	if( LOG ) LOG->Trace( "Initializing lights drivers: %s", sDrivers.c_str() );
	std::vector<CStdString> asNames;
	split( sDrivers, ",", asNames, true );
	for( const CStdString &sName: asNames )
	{
		LightsDriver *pDriver = MakeDriver( sName );
		// An unknown name costs only that driver; the remaining names are still tried.
		if( pDriver == nullptr )
		{
			if( LOG ) LOG->Trace( "Unknown lights driver: %s", sName.c_str() );
			continue;
		}
		if( LOG ) LOG->Info( "Lights driver: %s", sName.c_str() );
		apAdd.push_back( pDriver );
	}
	for( const char *szBuiltIn: { "SystemMessage", "ActorMessage", "External" } )
	{
		LightsDriver *pDriver = MakeDriver( szBuiltIn );
		// Unlike the names above, a built-in must be registered, so null is not tolerated.
		ASSERT( pDriver != NULL );
		apAdd.push_back( pDriver );
	}
}
