/*
 * Passes a driver's button changes on to INPUTFILTER and estimates a stamp for those without one.
 */
#include "core/global.h"
#include "input/InputHandler.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "input/InputFilter.h"

DriverList InputHandler::m_pDriverList;

InputHandler::InputHandler()
{
	m_LastUpdate.Touch();
	m_DebugTimer.m_bAutoReport = PREFSMAN != nullptr && PREFSMAN->m_bDebugInputDrivers.Get();
}

InputHandler::~InputHandler()
{
}

void InputHandler::UpdateTimer()
{
	m_LastUpdate.Touch();
	m_iInputsSinceUpdate = 0;
}

void InputHandler::ButtonPressed( DeviceInput di, bool bDown )
{
	if( di.ts.IsZero() )
	{
		di.ts = m_LastUpdate.Half();
		++m_iInputsSinceUpdate;
	}

	if( INPUTFILTER )
		INPUTFILTER->ButtonPressed( di, bDown );

	// The counter goes back to zero in UpdateTimer, so from the 100th unstamped change on, each
	// further change warns, even a stamped one.
	if( m_iInputsSinceUpdate >= 100 && LOG )
		LOG->Warn( "InputHandler::ButtonPressed: Driver sent %d updates without calling UpdateTimer", 100 );
}
