#ifndef INPUT_HANDLER_MONKEY_KEYBOARD_H
#define INPUT_HANDLER_MONKEY_KEYBOARD_H

// A test driver that presses keys by itself while the preference
// "MonkeyInput" is on: every half second it lets go of the last key and
// presses "enter". The input manager always appends one.

#include "core/global.h"
#include "input/InputHandler.h"

class InputHandler_MonkeyKeyboard: public InputHandler
{
public:
	InputHandler_MonkeyKeyboard();

	void Update( float fDeltaSeconds ) override;
	void GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions ) override;

private:
	DeviceInput m_diLast;
	RageTimer m_timer;
};

#endif
