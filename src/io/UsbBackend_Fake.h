#ifndef USB_BACKEND_FAKE_H
#define USB_BACKEND_FAKE_H

// Scripted USB buses for tests, fuzz targets and the tools' dry runs: buses,
// devices with their descriptors and hub links, and what each call answers.
// Install it with SetUsbBackend.

#include "io/UsbBackend.h"
#include <functional>
#include <atomic>
#include <memory>
#include <vector>

// A scripted flag a test may flip while a board's thread reads it.
class FakeUsbFlag
{
public:
	FakeUsbFlag( bool b = false ): m_b( b ) {}
	FakeUsbFlag( const FakeUsbFlag &o ): m_b( o.m_b.load() ) {}
	FakeUsbFlag &operator=( const FakeUsbFlag &o ) { m_b = o.m_b.load(); return *this; }
	FakeUsbFlag &operator=( bool b ) { m_b = b; return *this; }
	operator bool() const { return m_b; }

private:
	std::atomic<bool> m_b;
};

struct FakeUsbDevice
{
	int iVendorID = 0, iProductID = 0;
	int iMaxPower = 50;          // descriptor units of 2 mA
	int iDeviceClass = 0;        // 0: each interface names its class
	bool bHasConfiguration = true;
	int iConfigurationValue = 1;
	// One class per interface; -1: an interface with no alternate setting.
	std::vector<int> aiInterfaceClasses;
	int iDevNum = 1;
	// Scripted answers.
	bool bOpenFails = false;
	int iSetConfigurationResult = 0;
	int iFailClaimInterface = -1; // that interface's claim fails
	bool bKernelDriverHolds = false; // claims fail until detached
	FakeUsbFlag bUnplugged;       // opening and transfers fail
};

class UsbBackend_Fake: public UsbBackend
{
public:
	UsbBackend_Fake();
	~UsbBackend_Fake() override;

	// Building the buses; call Build after the last change.
	int AddBus( const CStdString &sDirName );
	// Appends a device to the bus's device list.
	int AddDevice( int iBus, const FakeUsbDevice &dev );
	void SetRoot( int iBus, int iDevice );
	void AddChild( int iParent, int iChild );
	void Build();
	FakeUsbDevice &Device( int i ) { return m_Devices[i]->fake; }

	// Transfers: the device's index and the call's arguments; the result is
	// what libusb would return. Unset: every byte moves.
	typedef std::function<int( int iDevice, int iRequestType, int iRequest, int iValue, int iIndex, char *pBytes, int iSize )> ControlFn;
	typedef std::function<int( int iDevice, int iEndpoint, char *pBytes, int iSize )> InterruptFn;
	ControlFn m_ControlMsg;
	InterruptFn m_InterruptWrite;
	int m_iFindBussesResult = 1, m_iFindDevicesResult = 1;

	// What happened.
	int m_iOpens = 0, m_iCloses = 0;
	int m_iLastOpened = -1;
	std::vector<int> m_aiClaimed; // interface numbers of the last open
	int m_iDetaches = 0;

	void Init() override {}
	int FindBusses() override { return m_iFindBussesResult; }
	int FindDevices() override { return m_iFindDevicesResult; }
	usb_bus *GetBusses() override;
	usb_dev_handle *Open( struct usb_device *pDev ) override;
	int Close( usb_dev_handle *h ) override;
	int SetConfiguration( usb_dev_handle *h, int iConfig ) override;
	int ClaimInterface( usb_dev_handle *h, int iInterface ) override;
	int DetachKernelDriver( usb_dev_handle *h, int iInterface ) override;
	int SetAltInterface( usb_dev_handle *h, int iAlternate ) override { return 0; }
	int Reset( usb_dev_handle *h ) override { return 0; }
	int ControlMsg( usb_dev_handle *h, int iRequestType, int iRequest, int iValue, int iIndex, char *pBytes, int iSize, int iTimeoutMS ) override;
	int InterruptWrite( usb_dev_handle *h, int iEndpoint, char *pBytes, int iSize, int iTimeoutMS ) override;
	CStdString StrError() override { return "fake error"; }

private:
	struct Dev
	{
		FakeUsbDevice fake;
		int iBus = 0;
		struct usb_device dev {};
		usb_config_descriptor config {};
		std::vector<usb_interface> interfaces;
		std::vector<usb_interface_descriptor> alts;
		std::vector<struct usb_device *> children;
		std::vector<int> aiChildren;
		bool bDetached = false;
	};
	struct Bus
	{
		usb_bus bus {};
		int iRoot = -1;
	};
	int Index( usb_dev_handle *h ) const;

	std::vector<std::unique_ptr<Bus>> m_Buses;
	std::vector<std::unique_ptr<Dev>> m_Devices;
};

#endif
