#ifndef INPUT_HANDLER_WIN32_PARA_H
#define INPUT_HANDLER_WIN32_PARA_H

// One para controller (USB 0507:0409), registered as "Para".

#include "core/global.h"
#include "arch/InputHandler/InputHandler_HidPad.h"

class InputHandler_Win32_Para: public InputHandler_HidPad
{
public:
	InputHandler_Win32_Para();
	static const PadKind &Kind();
};

#endif
