#ifndef INPUT_HANDLER_WIN32_PUMP_H
#define INPUT_HANDLER_WIN32_PUMP_H

// Up to two Pump pads (USB 0D2F:0001), registered as "Pump": the first found
// is "Pump1", the second "Pump2".

#include "core/global.h"
#include "arch/InputHandler/InputHandler_HidPad.h"

class InputHandler_Win32_Pump: public InputHandler_HidPad
{
public:
	InputHandler_Win32_Pump();
	static const PadKind &Kind();
};

#endif
