#include "core/global.h"
#include "arch/InputHandler/InputHandler_Win32_Pump.h"

REGISTER_INPUT_HANDLER_CLASS2( Pump, InputHandler_Win32_Pump );

const InputHandler_HidPad::PadKind &InputHandler_Win32_Pump::Kind()
{
	// Pump buttons in device order: UL UR MID DL DR Esc, then P2 UL ... P2 DR.
	static const ButtonBit s_Buttons[] = {
		{ 0, 0x200 }, { 1, 0x1000 }, { 2, 0x2000 }, { 3, 0x800 }, { 4, 0x400 }, { 5, 0x10000 },
		{ 6, 0x20000 }, { 7, 0x100000 }, { 8, 0x200000 }, { 9, 0x80000 }, { 10, 0x40000 },
	};
	static const PadKind s_Kind = { "Pump", 0x0D2F, 0x0001, DEVICE_PUMP1, "Pump USB", s_Buttons, int( ARRAYLEN( s_Buttons ) ) };
	return s_Kind;
}

InputHandler_Win32_Pump::InputHandler_Win32_Pump():
	InputHandler_HidPad( Kind(), NUM_PUMPS )
{
}
