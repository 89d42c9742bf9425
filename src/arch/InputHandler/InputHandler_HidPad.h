#ifndef INPUT_HANDLER_HID_PAD_H
#define INPUT_HANDLER_HID_PAD_H

// What the para controller and Pump pad drivers share: pads found by USB ids
// among the hidraw nodes, 4-byte reports whose active-low bits are buttons,
// read on a thread of their own while "ThreadedInput" is on, else once per
// frame. A pad that goes away is closed with one warning and its buttons
// released.

#include "core/global.h"
#include "archutils/HidRaw.h"
#include "core/RageThreads.h"
#include "input/InputHandler.h"
#include <atomic>
#include <memory>

class InputHandler_HidPad: public InputHandler
{
public:
	struct ButtonBit
	{
		int iButton;
		uint32_t iMask;
	};
	struct PadKind
	{
		const char *szName;        // "Para", "Pump"
		int iVendorID, iProductID;
		InputDevice FirstDevice;   // pad n is FirstDevice + n
		const char *szDescription; // "Para USB", "Pump USB"
		const ButtonBit *pButtons;
		int iNumButtons;
	};

	~InputHandler_HidPad() override;

	void Update( float fDeltaSeconds ) override;
	void GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions ) override;

	// The buttons a report value holds down, as "name" texts in table order.
	static std::vector<CStdString> DecodeReport( const PadKind &kind, InputDevice device, uint32_t iValue );

protected:
	InputHandler_HidPad( const PadKind &kind, int iMaxPads );

private:
	void Report( int iPad, uint32_t iValue, bool bStamp );
	void PadGone( int iPad );
	static int InputThread_Start( void *p );
	void InputThreadMain();

	const PadKind &m_Kind;
	std::vector<std::unique_ptr<HidRawReader>> m_apPads;
	RageThread m_InputThread;
	std::atomic<bool> m_bShutdown { false };
};

#endif
