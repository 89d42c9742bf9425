#ifndef EVDEV_JOYSTICK_H
#define EVDEV_JOYSTICK_H

// One joystick or pad of the kernel's event interface, read as the engine's
// joystick buttons: X, Y, Z, Rx, Ry, Rz, throttle and rudder as axis
// directions, hat 0 as the hat directions, its first 24 keys in code order as
// buttons "1" to "24". Every report carries the kernel's time of the event.

#include "core/global.h"
#include "archutils/EvdevDevice.h"
#include "input/DeviceInput.h"

#include <atomic>

class InputHandler;

class EvdevJoystick
{
public:
	enum { MAX_BUTTONS = 24 };

	// An absolute X axis, or joystick or gamepad buttons.
	static bool IsJoystick( const EvdevDevice &dev );

	EvdevJoystick( const std::shared_ptr<EvdevDevice> &pDevice, InputDevice id );

	InputDevice GetInputDevice() const { return m_Device; }
	// The kernel's name and the USB ids, "Name (vvvv:pppp)", which the
	// joystick auto-mapping matches.
	const CStdString &GetDescription() const { return m_sDescription; }
	int GetFD() const { return m_pDevice ? m_pDevice->GetFD() : -1; }
	bool IsOpen() const { return m_bOpen; }
	int GetNumAxes() const { return int( m_Axes.size() ); }
	int GetNumHats() const { return m_bHasHat ? 1 : 0; }
	int GetNumButtons() const { return m_iNumButtons; }

	// Reports every waiting record (takes them without reporting when
	// bDiscard). False when the device has gone away: it is then closed and
	// its buttons released.
	bool Read( InputHandler &handler, bool bDiscard = false );

private:
	struct Axis
	{
		int m_iCode;
		int m_iMin, m_iMax;
		DeviceButton m_Negative, m_Positive;
	};

	void Close( InputHandler &handler );
	void Handle( InputHandler &handler, const input_event &ev, const RageTimer &ts );
	void ReportAxis( InputHandler &handler, const Axis &axis, int iValue, const RageTimer &ts );
	void ReportHat( InputHandler &handler, int iCode, int iValue, const RageTimer &ts );
	// After the kernel dropped records: the device's whole state.
	void Resync( InputHandler &handler, const RageTimer &ts );
	RageTimer Stamp( const input_event &ev, const RageTimer &readTime, int64_t iClockOffsetUS ) const;

	std::shared_ptr<EvdevDevice> m_pDevice;
	InputDevice m_Device;
	CStdString m_sDescription;
	std::atomic<bool> m_bOpen { false };
	bool m_bMonotonic = false;
	bool m_bDropping = false;
	bool m_bHasHat = false;
	std::vector<Axis> m_Axes;
	int m_iAxisIndex[ABS_CNT];
	int m_iButtonIndex[KEY_CNT];
	int m_iButtonCodes[MAX_BUTTONS];
	int m_iNumButtons = 0;
};

#endif
