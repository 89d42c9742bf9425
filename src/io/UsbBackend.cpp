/*
 * Forwards the USB calls to libusb 0.1, or to a backend installed in its place. Callers fetch the
 * backend through GetUsbBackend, and the pointer behind it is a plain global without a lock.
 * Swapping it while a device is open would send that device's handle to a backend that did not
 * create it.
 */
#include "core/global.h"
#include "io/UsbBackend.h"

namespace
{
class UsbBackend_LibUsb: public UsbBackend
{
public:
	void Init() override { usb_init(); }
	int FindBusses() override { return usb_find_busses(); }
	int FindDevices() override { return usb_find_devices(); }
	usb_bus *GetBusses() override { return usb_get_busses(); }
	usb_dev_handle *Open( struct usb_device *pDev ) override { return usb_open( pDev ); }
	int Close( usb_dev_handle *h ) override { return usb_close( h ); }
	int SetConfiguration( usb_dev_handle *h, int iConfig ) override { return usb_set_configuration( h, iConfig ); }
	int ClaimInterface( usb_dev_handle *h, int iInterface ) override { return usb_claim_interface( h, iInterface ); }
	int DetachKernelDriver( usb_dev_handle *h, int iInterface ) override
	{
#ifdef LIBUSB_HAS_DETACH_KERNEL_DRIVER_NP
		return usb_detach_kernel_driver_np( h, iInterface );
#else
		// Without the libusb extension a detach always reports failure, so USBDriver::Open does
		// not retry the claim.
		return -1;
#endif
	}
	int SetAltInterface( usb_dev_handle *h, int iAlternate ) override { return usb_set_altinterface( h, iAlternate ); }
	int Reset( usb_dev_handle *h ) override { return usb_reset( h ); }
	int ControlMsg( usb_dev_handle *h, int iRequestType, int iRequest, int iValue, int iIndex, char *pBytes, int iSize, int iTimeoutMS ) override
	{
		return usb_control_msg( h, iRequestType, iRequest, iValue, iIndex, pBytes, iSize, iTimeoutMS );
	}
	int InterruptWrite( usb_dev_handle *h, int iEndpoint, char *pBytes, int iSize, int iTimeoutMS ) override
	{
		return usb_interrupt_write( h, iEndpoint, pBytes, iSize, iTimeoutMS );
	}
	// A null message becomes an empty string, so callers can pass the result to %s.
	CStdString StrError() override { const char *s = usb_strerror(); return s ? s : ""; }
};

UsbBackend_LibUsb g_LibUsb;
UsbBackend *g_pBackend = nullptr;
}

// The installed pointer is not owned, so it must outlive its use here.
UsbBackend *GetUsbBackend() { return g_pBackend ? g_pBackend : &g_LibUsb; }
void SetUsbBackend( UsbBackend *pBackend ) { g_pBackend = pBackend; }
