#ifndef INPUT_HANDLER_MK3_H
#define INPUT_HANDLER_MK3_H

// The MK3 ISA I/O board on ports 0x2A0-0x2A7, registered as "MK3": a thread
// writes the lamp word once per sensor phase and reports Joy1 "1"-"32" from
// the four multiplexed sensor sets. Needs port access (root, x86).

#include "core/global.h"
#include "arch/InputHandler/BoardInput.h"
#include "input/LightsMapper.h"

class InputHandler_MK3: public InputHandler
{
public:
	InputHandler_MK3();
	~InputHandler_MK3() override;

	void GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions ) override;

	// Low half to 0x2A2, high half to 0x2A0.
	static void WritePorts( uint32_t iData );
	// High half from 0x2A4, low half from 0x2A6.
	static uint32_t ReadPorts();

private:
	void Pass();

	BoardThread m_Thread;
	LightsOutputMapping m_Mapping;
	bool m_bFoundDevice = false;
};

#endif
