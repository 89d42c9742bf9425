#ifndef EVDEV_DEVICE_PIPE_H
#define EVDEV_DEVICE_PIPE_H

// A device made up in the program: given capabilities and state, its event
// records written into a pipe in the kernel's record layout. It stands in for
// real hardware in tests, tools and benchmarks.

#include "core/global.h"
#include "archutils/EvdevDevice.h"
#include <atomic>
#include <mutex>
#include <map>

class EvdevDevice_Pipe: public EvdevDevice
{
public:
	EvdevDevice_Pipe( const CStdString &sName, uint16_t iVendor, uint16_t iProduct );
	~EvdevDevice_Pipe() override;

	// Capabilities and state, as the device would answer them.
	void AddAbs( int iCode, int iMin, int iMax, int iValue = 0 );
	void SetAbsValue( int iCode, int iValue );
	void AddKey( int iCode );
	void SetKeyDown( int iCode, bool bDown );
	// The device refuses CLOCK_MONOTONIC (its records then carry realtime).
	void SetClockRefused( bool b ) { m_bClockRefused = b; }
	bool WasAskedForMonotonicClock() const { return m_bMonotonic; }

	// Writes one record; a null time stamps it now on the device's clock.
	void Write( int iType, int iCode, int iValue, const timeval *pTime = nullptr );
	// From now on reads fail with ENODEV.
	void Unplug();

	int GetFD() const override { return m_iReadFD; }
	CStdString GetPath() const override { return "pipe:" + m_sName; }
	CStdString GetName() const override { return m_sName; }
	uint16_t GetVendor() const override { return m_iVendor; }
	uint16_t GetProduct() const override { return m_iProduct; }
	bool HasAbs( int iCode ) const override;
	bool HasKey( int iCode ) const override;
	bool GetAbsInfo( int iCode, input_absinfo &out ) const override;
	bool GetKeyState( std::vector<uint8_t> &aBitsOut ) const override;
	bool SetMonotonicClock() override;
	int Read( input_event *pOut, int iMax ) override;

private:
	CStdString m_sName;
	uint16_t m_iVendor, m_iProduct;
	int m_iReadFD = -1, m_iWriteFD = -1;
	mutable std::mutex m_Lock;
	std::map<int, input_absinfo> m_Abs;
	std::map<int, bool> m_Keys;
	std::atomic<bool> m_bClockRefused { false }, m_bMonotonic { false }, m_bUnplugged { false };
};

#endif
