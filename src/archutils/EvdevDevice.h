#ifndef EVDEV_DEVICE_H
#define EVDEV_DEVICE_H

// One input device of the kernel's event interface (/dev/input/event*): its
// name, ids and capabilities, its current state and its stream of event
// records. The drivers see only this interface, so tests and tools can feed
// them devices of their own.

#include "core/global.h"
#include <linux/input.h>
#include <memory>

class EvdevDevice
{
public:
	virtual ~EvdevDevice() {}

	// For poll(); readable when records wait.
	virtual int GetFD() const = 0;
	virtual CStdString GetPath() const = 0;
	virtual CStdString GetName() const = 0;
	virtual uint16_t GetVendor() const = 0;
	virtual uint16_t GetProduct() const = 0;
	virtual bool HasAbs( int iCode ) const = 0;
	virtual bool HasKey( int iCode ) const = 0;
	// The axis's range and current value.
	virtual bool GetAbsInfo( int iCode, input_absinfo &out ) const = 0;
	// The current state of every key: bit i of the bytes is key code i.
	virtual bool GetKeyState( std::vector<uint8_t> &aBitsOut ) const = 0;
	// Asks for event times on CLOCK_MONOTONIC; false when the device can't.
	virtual bool SetMonotonicClock() = 0;
	// Up to iMax waiting records: their number, 0 when none waits, -1 with
	// errno set on failure (ENODEV: unplugged).
	virtual int Read( input_event *pOut, int iMax ) = 0;
};

typedef std::vector<std::shared_ptr<EvdevDevice>> EvdevDeviceList;

// Every event device that opens, in device-number order. Tests and tools
// plug in a list of their own; null puts the system's back.
typedef EvdevDeviceList (*EvdevEnumerateFn)();
// Tests only: by default the system's event devices are listed.
void SetEvdevEnumerator( EvdevEnumerateFn pFn );
EvdevDeviceList EnumerateEvdevDevices();

#endif
