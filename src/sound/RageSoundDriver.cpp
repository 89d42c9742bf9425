/*
 * Chooses the sound driver: Create tries a comma-separated list of names in order and returns the
 * first driver whose Init reports no error, or null if none does. Drivers that fail are deleted on
 * the way.
 */
#include "core/global.h"
#include "sound/RageSoundDriver.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"

DriverList RageSoundDriver::m_pDriverList;
// The drivers this platform has (all on ALSA), best first.
const char *const RageSoundDriver::DEFAULT_DRIVERS = "DirectSound-sw,WaveOut,Null";

RageSoundDriver *RageSoundDriver::Create( const CStdString &sDrivers )
{
	std::vector<CStdString> asNames;
	SplitString( sDrivers.empty() ? CStdString( DEFAULT_DRIVERS ) : sDrivers, ",", asNames );
	for( const CStdString &sName : asNames )
	{
		RageDriver *pRet = m_pDriverList.Create( sName );
		if( pRet == nullptr )
		{
			if( LOG )
				LOG->Warn( "Unknown sound driver: %s", sName.c_str() );
			// A misspelled name costs only its own entry; the rest are still tried.
			continue;
		}
		RageSoundDriver *pDriver = dynamic_cast<RageSoundDriver *>( pRet );
		ASSERT( pDriver != nullptr );
		// The name as the driver registered it.
		CStdString sRegistered = sName;
		// Names match without regard to case, so "null" is stored as "Null".
		for( const CStdString &s : m_pDriverList.GetNames() )
			if( s.EqualsNoCase( sName ) )
				sRegistered = s;
		const CStdString sError = pDriver->Init();
		if( sError.empty() )
		{
			pDriver->m_sName = sRegistered;
			if( LOG )
				LOG->Info( "Sound driver: %s", sRegistered.c_str() );
			return pDriver;
		}
		if( LOG )
			LOG->Info( "Couldn't load driver %s: %s", sRegistered.c_str(), sError.c_str() );
		delete pDriver;
	}
	return nullptr;
}
