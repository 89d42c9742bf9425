#ifndef INPUT_HANDLER_PIUIO_H
#define INPUT_HANDLER_PIUIO_H

// The PIUIO USB I/O board, registered as "PIUIO": a thread writes the lamp
// word once per sensor phase, reads the four multiplexed sensor sets, and
// reports Joy1 "1"-"32" with the phases that saw each as its comment. The
// last sensor words are published to Lua as "MK6_GetSensors".

#include "core/global.h"
#include "arch/InputHandler/BoardInput.h"
#include "input/LightsMapper.h"
#include "io/PIUIO.h"

class InputHandler_PIUIO: public InputHandler
{
public:
	InputHandler_PIUIO();
	~InputHandler_PIUIO() override;

	void Update( float fDeltaSeconds ) override;
	void GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions ) override;

	// The last pass's inverted sensor word of a phase (0 before any).
	static uint32_t GetPublishedSensor( int iPhase );
	// Tests start from nothing.
	static void ClearPublished();

private:
	void Pass();

	PIUIO m_Board;
	BoardThread m_Thread;
	BoardDebugText m_DebugText;
	LightsOutputMapping m_Mapping;
	bool m_bFoundDevice = false;
};

#endif
