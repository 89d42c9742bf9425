#ifndef USB_BACKEND_H
#define USB_BACKEND_H

// The libusb-0.1 calls the USB board classes make, behind one interface, so
// that tests and fuzz targets can put scripted buses in place of the real one.

#include "core/global.h"
#include <usb.h>

class UsbBackend
{
public:
	virtual ~UsbBackend() {}
	virtual void Init() = 0;
	virtual int FindBusses() = 0;
	virtual int FindDevices() = 0;
	virtual usb_bus *GetBusses() = 0;
	virtual usb_dev_handle *Open( struct usb_device *pDev ) = 0;
	virtual int Close( usb_dev_handle *h ) = 0;
	virtual int SetConfiguration( usb_dev_handle *h, int iConfig ) = 0;
	virtual int ClaimInterface( usb_dev_handle *h, int iInterface ) = 0;
	// Frees the interface from a kernel driver (the HID driver takes boards
	// that call themselves joysticks); negative when none held it.
	virtual int DetachKernelDriver( usb_dev_handle *h, int iInterface ) = 0;
	virtual int SetAltInterface( usb_dev_handle *h, int iAlternate ) = 0;
	virtual int Reset( usb_dev_handle *h ) = 0;
	virtual int ControlMsg( usb_dev_handle *h, int iRequestType, int iRequest, int iValue, int iIndex, char *pBytes, int iSize, int iTimeoutMS ) = 0;
	virtual int InterruptWrite( usb_dev_handle *h, int iEndpoint, char *pBytes, int iSize, int iTimeoutMS ) = 0;
	virtual CStdString StrError() = 0;
};

// The backend in use: the real libusb unless one was installed. The caller
// keeps ownership of what it installs; null puts the real one back.
UsbBackend *GetUsbBackend();
// Tests only: by default libusb is used.
void SetUsbBackend( UsbBackend *pBackend );

#endif
