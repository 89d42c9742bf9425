#ifndef USB_DEVICE_H
#define USB_DEVICE_H

// What the arcade start and diagnostics screens show of each device on the
// USB buses: ids, power, interface classes, hubs and the I/O boards.

#include "core/global.h"
#include <usb.h>
#include <vector>

class USBDevice
{
public:
	bool Load( struct usb_device *pDevice );

	bool ReadDeviceField( const CStdString &sName, CStdString &sOut ) const;
	bool ReadInterfaceField( const CStdString &sName, int iInterface, CStdString &sOut ) const;

	bool HasHubInterface() const;
	// A bus's own root hub (the host controller), not a device plugged in.
	bool IsRootHub() const;
	bool IsZYNIOBoard() const;
	bool IsPIUIOBoard() const;
	CStdString Describe() const;
	// "bus-device".
	CStdString BusDeviceText() const;

	static CStdString ClassName( int iClass );

	int m_iVendorID = -1;
	int m_iProductID = -1;
	int m_iMaxPower = -1; // mA
	int m_iDeviceClass = 0; // the device descriptor's class
	struct usb_device *m_pDevice = nullptr;
	std::vector<int> m_iInterfaceClasses;

private:
	int NumInterfaces() const;
};

// Every device on the buses, hubs before what hangs behind them.
bool ListUSBDevices( std::vector<USBDevice> &aDevicesOut );

#endif
