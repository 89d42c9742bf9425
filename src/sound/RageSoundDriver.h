#ifndef RAGE_SOUND_DRIVER_H
#define RAGE_SOUND_DRIVER_H

// The back end that turns playing sounds into output. Positions are output
// frames on the driver's clock.

#include "arch/RageDriver.h"
#include <cstdint>

class RageSoundBase;

class RageSoundDriver: public RageDriver
{
public:
	// "" when the driver can be used, else why not.
	virtual CStdString Init() = 0;
	virtual void StartMixing( RageSoundBase *pSound ) = 0;
	// At once; the sound is not told that it finished.
	virtual void StopMixing( RageSoundBase *pSound ) = 0;
	virtual bool PauseMixing( RageSoundBase *pSound, bool bPause ) = 0;
	// The output frame being heard now.
	virtual int64_t GetPosition( const RageSoundBase *pSound ) const = 0;
	// Main thread, once per frame: finished sounds are told here.
	virtual void Update( float fDeltaSeconds ) {}
	virtual float GetPlayLatency() const { return 0.0f; }
	virtual int GetSampleRate( int iRate ) const { return 44100; }

	// The first driver of the comma-separated list that initialises, or
	// null; "" is the built-in list.
	static RageSoundDriver *Create( const CStdString &sDrivers );
	static const char *const DEFAULT_DRIVERS;

	static DriverList m_pDriverList;

	// The registered name Create found it under.
	const CStdString &GetName() const { return m_sName; }

private:
	CStdString m_sName;
};

#endif
