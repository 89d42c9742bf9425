#ifndef RAGE_INPUT_H
#define RAGE_INPUT_H

// The input manager (INPUTMAN): creates the input drivers named by the
// preference "InputDrivers", polls them once per frame, lists their devices
// and opens them again after the game window was made anew.

#include "core/global.h"
#include "input/DeviceInput.h"

class InputHandler;

class RageInput
{
public:
	// The drivers of the preference "InputDrivers".
	RageInput();
	// The drivers of a list like the preference's ("" is the default list).
	explicit RageInput( const CStdString &sDrivers );
	~RageInput();
	RageInput( const RageInput & ) = delete;
	RageInput &operator=( const RageInput & ) = delete;

	void Update( float fDeltaSeconds );
	void GetDevicesAndDescriptions( std::vector<InputDevice> &vDevicesOut, std::vector<CStdString> &vDescriptionsOut ) const;
	void WindowReset();
	// Appends a driver and takes it over.
	void AddHandler( InputHandler *pHandler );
	const std::vector<InputHandler *> &GetHandlers() const { return m_pDevices; }
	// Every device's description, in the order of GetDevicesAndDescriptions
	// (the Lua method "GetDescriptions").
	std::vector<CStdString> GetDescriptions() const;

private:
	void LoadDrivers( const CStdString &sDrivers );
	std::vector<InputHandler *> m_pDevices;
};

extern RageInput *INPUTMAN; // global and accessible from anywhere

// Lua: the class "RageInput" ("GetDescriptions", "Reset") and the global
// "INPUTMAN" are registered with the Lua class bindings.

#endif
