#ifndef INPUT_HANDLER_H
#define INPUT_HANDLER_H

// The base of every input driver: it reports button changes to the input
// filter, stamping those the driver left unstamped, and measures the driver's
// passes. Drivers register by name in the input family of the driver registry.

#include "core/global.h"
#include "arch/RageDriver.h"
#include "input/DebugTimer.h"
#include "input/DeviceInput.h"

class InputHandler: public RageDriver
{
public:
	InputHandler();
	virtual ~InputHandler();

	// Polls the hardware; called once per frame on the main thread.
	virtual void Update( float fDeltaSeconds ) {}
	// Appends each opened device and, at the same position, its description.
	virtual void GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions ) = 0;
	// Opens again whatever is tied to the game window.
	virtual void WindowReset() {}

	// Any thread. An unstamped change is stamped halfway between the last
	// UpdateTimer and now.
	void ButtonPressed( DeviceInput di, bool bDown );
	// Drivers that leave changes unstamped call this after each pass.
	void UpdateTimer();

	static DriverList m_pDriverList;

protected:
	DebugTimer m_DebugTimer;

private:
	RageTimer m_LastUpdate;
	int m_iInputsSinceUpdate = 0;
};

#define REGISTER_INPUT_HANDLER_CLASS2( name, x ) \
	static RageDriver *Create_##x() { return new x; } \
	static DriverRegistration register_##x( InputHandler::m_pDriverList, #name, Create_##x )
#define REGISTER_INPUT_HANDLER_CLASS( name ) REGISTER_INPUT_HANDLER_CLASS2( name, InputHandler_##name )

#endif
