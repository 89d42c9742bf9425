/*
 * Opens the ALSA device and logs the driver and its sample rates once per process.
 */
#include "core/global.h"
#include "arch/Sound/DSound.h"
#include "core/RageLog.h"

#include <atomic>

CStdString DSound::Init()
{
	const CStdString sError = m_Device.Open();
	if( !sError.empty() )
		return sError;

	static std::atomic<bool> s_bReported { false };
	// The exchange returns the old value, so only one caller ever reports.
	if( !s_bReported.exchange( true ) && LOG )
	{
		LOG->Info( "DirectSound Driver: ALSA \"default\"" );
		LOG->Info( "DirectSound sample rates: %i..%i %s", AlsaSoundDevice::MIN_RATE, AlsaSoundDevice::MAX_RATE, "(continuous)" );
	}
	return CStdString();
}
