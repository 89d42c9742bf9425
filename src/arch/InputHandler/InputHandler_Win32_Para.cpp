#include "core/global.h"
#include "arch/InputHandler/InputHandler_Win32_Para.h"

REGISTER_INPUT_HANDLER_CLASS2( Para, InputHandler_Win32_Para );

const InputHandler_HidPad::PadKind &InputHandler_Win32_Para::Kind()
{
	// Para buttons in device order: L UL U UR R SELECT START MENU_LEFT MENU_RIGHT.
	static const ButtonBit s_Buttons[] = {
		{ 0, 0x200 }, { 1, 0x1000 }, { 2, 0x2000 }, { 3, 0x800 }, { 4, 0x400 },
		{ 5, 0x10000 }, { 6, 0x20000 }, { 7, 0x100000 }, { 8, 0x200000 },
	};
	static const PadKind s_Kind = { "Para", 0x0507, 0x0409, DEVICE_PARA1, "Para USB", s_Buttons, int( ARRAYLEN( s_Buttons ) ) };
	return s_Kind;
}

InputHandler_Win32_Para::InputHandler_Win32_Para():
	InputHandler_HidPad( Kind(), 1 )
{
}
