#ifndef INPUT_HANDLER_DINPUT_H
#define INPUT_HANDLER_DINPUT_H

// The keyboard of the game window (X11) and up to 16 joysticks and pads (the
// kernel's event interface), registered as "DirectInput", the name key maps
// and preferences have always used for them. With "ThreadedInput" on, one
// thread waits on all of them and reports each change as it comes.

#include "core/global.h"
#include "core/RageThreads.h"
#include "input/InputHandler.h"

#include <atomic>
#include <memory>

class EvdevJoystick;
class X11Keyboard;

class InputHandler_DInput: public InputHandler
{
public:
	InputHandler_DInput();
	~InputHandler_DInput() override;

	void Update( float fDeltaSeconds ) override;
	void GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions ) override;
	void WindowReset() override;

private:
	void OpenKeyboard();
	// Reports what every device has; waits up to iWaitMS for something.
	void ReadDevices( int iWaitMS );
	void StartThread();
	void ShutdownThread();
	static int InputThread_Start( void *p );
	void InputThreadMain();

	std::unique_ptr<X11Keyboard> m_pKeyboard;
	std::vector<std::unique_ptr<EvdevJoystick>> m_apJoysticks;
	RageThread m_InputThread;
	std::atomic<bool> m_bShutdown { false };
	int m_iWakeFD = -1;
};

#endif
