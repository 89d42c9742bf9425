#ifndef INPUT_HANDLER_IOW_H
#define INPUT_HANDLER_IOW_H

// The ZYNIO USB I/O board, registered as "Iow": a thread writes the lamp
// word and reads the 16 pad and button inputs as Joy1 "1"-"16". One driver
// per process drives the board; a second one stays idle.

#include "core/global.h"
#include "arch/InputHandler/BoardInput.h"
#include "input/LightsMapper.h"
#include "io/ZYNIO.h"

class InputHandler_Iow: public InputHandler
{
public:
	InputHandler_Iow();
	~InputHandler_Iow() override;

	// Shows the debug text the thread left.
	void Update( float fDeltaSeconds ) override;
	void GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions ) override;

private:
	void Pass();

	ZYNIO m_Board;
	BoardThread m_Thread;
	BoardDebugText m_DebugText;
	LightsOutputMapping m_Mapping;
	bool m_bFoundDevice = false;
};

#endif
