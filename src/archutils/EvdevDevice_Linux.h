#ifndef EVDEV_DEVICE_LINUX_H
#define EVDEV_DEVICE_LINUX_H

// A device node of the kernel's event interface.

#include "core/global.h"
#include "archutils/EvdevDevice.h"

class EvdevDevice_Linux: public EvdevDevice
{
public:
	// Null (with the reason logged) when the node does not open, as when the
	// user is not in the group "input".
	static std::shared_ptr<EvdevDevice> Open( const CStdString &sPath );
	// /dev/input/event* in number order.
	static EvdevDeviceList EnumerateAll( const CStdString &sFolder = "/dev/input" );
	~EvdevDevice_Linux() override;

	int GetFD() const override { return m_iFD; }
	CStdString GetPath() const override { return m_sPath; }
	CStdString GetName() const override { return m_sName; }
	uint16_t GetVendor() const override { return m_Id.vendor; }
	uint16_t GetProduct() const override { return m_Id.product; }
	bool HasAbs( int iCode ) const override;
	bool HasKey( int iCode ) const override;
	bool GetAbsInfo( int iCode, input_absinfo &out ) const override;
	bool GetKeyState( std::vector<uint8_t> &aBitsOut ) const override;
	bool SetMonotonicClock() override;
	int Read( input_event *pOut, int iMax ) override;

private:
	EvdevDevice_Linux() {}
	int m_iFD = -1;
	CStdString m_sPath, m_sName;
	input_id m_Id {};
	std::vector<uint8_t> m_AbsBits, m_KeyBits;
};

#endif
