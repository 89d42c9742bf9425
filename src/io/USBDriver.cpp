/*
 * Opens and closes the board that a derived class recognizes, and gets a lost one back. Open
 * refreshes libusb's bus and device lists, takes the first device accepted by Matches, and leaves
 * m_pDevice set only if configuring and claiming all succeeded. ReopenUntilStopped repeats Open
 * with pauses until it works or another thread has called RequestStop.
 */
#include "core/global.h"
#include "io/USBDriver.h"
#include "io/UsbBackend.h"
#include "core/RageLog.h"
#include "io/UsbBoardError.h"
#include <unistd.h>

namespace
{
int g_iRetryDelayMS = 100;
}

void USBDriver::SetRetryDelayMS( int iMS ) { g_iRetryDelayMS = iMS; }

USBDriver::~USBDriver()
{
	Close();
}

// Needs the lists that Open has just refreshed. With two matching boards, the first in bus order
// wins.
struct usb_device *USBDriver::FindDevice() const
{
	if( LOG ) LOG->Trace( "USBDriver::FindDevice()" );
	for( usb_bus *pBus = GetUsbBackend()->GetBusses(); pBus != nullptr; pBus = pBus->next )
		for( struct usb_device *pDev = pBus->devices; pDev != nullptr; pDev = pDev->next )
			if( Matches( pDev->descriptor.idVendor, pDev->descriptor.idProduct ) )
				return pDev;
	if( LOG ) LOG->Trace( "FindDevice() found no matches." );
	return nullptr;
}

bool USBDriver::Open()
{
	// Drops any earlier handle first, so opening twice does not leak one.
	Close();
	UsbBackend *pUsb = GetUsbBackend();
	pUsb->Init();
	if( pUsb->FindBusses() < 0 )
	{
		if( LOG ) LOG->Warn( "USBDriver::Open(): usb_find_busses: %s", pUsb->StrError().c_str() );
		return false;
	}
	if( pUsb->FindDevices() < 0 )
	{
		if( LOG ) LOG->Warn( "USBDriver::Open(): usb_find_devices: %s", pUsb->StrError().c_str() );
		return false;
	}
	struct usb_device *pDev = FindDevice();
	if( pDev == nullptr )
	{
		if( LOG ) LOG->Warn( "USBDriver::Open(): no device found." );
		return false;
	}
	// A device without a configuration has nothing to set or claim.
	if( pDev->config == nullptr || pDev->descriptor.bNumConfigurations == 0 )
	{
		if( LOG ) LOG->Warn( "USBDriver::Open(): the device has no configuration." );
		return false;
	}
	m_pDevice = pUsb->Open( pDev );
	if( m_pDevice == nullptr )
	{
		if( LOG ) LOG->Warn( "USBDriver::Open(): usb_open: %s", pUsb->StrError().c_str() );
		return false;
	}
	// The configuration is chosen before the claims, since interfaces belong to the active
	// configuration.
	if( pUsb->SetConfiguration( m_pDevice, pDev->config[0].bConfigurationValue ) < 0 )
	{
		if( LOG ) LOG->Warn( "USBDriver::Open(): usb_set_configuration: %s", pUsb->StrError().c_str() );
		Close();
		return false;
	}
	for( int i = 0; i < pDev->config[0].bNumInterfaces; ++i )
	{
		int iRet = pUsb->ClaimInterface( m_pDevice, i );
		// The kernel's HID driver holds boards that look like joysticks:
		// take the interface from it and try once more.
		if( iRet < 0 && pUsb->DetachKernelDriver( m_pDevice, i ) >= 0 )
			iRet = pUsb->ClaimInterface( m_pDevice, i );
		if( iRet < 0 )
		{
			// Logged before Close, whose own libusb calls could replace the error text.
			if( LOG ) LOG->Warn( "USBDriver::Open(): usb_claim_interface(%i): %s", i, pUsb->StrError().c_str() );
			Close();
			return false;
		}
	}
	return true;
}

// Does nothing when already closed, so the destructor and the failure paths can call it freely.
// The reset comes just before the close because the handle is of no further use after it.
void USBDriver::Close()
{
	if( m_pDevice == nullptr )
		return;
	if( LOG ) LOG->Trace( "USBDriver::Close()" );
	UsbBackend *pUsb = GetUsbBackend();
	pUsb->SetAltInterface( m_pDevice, 0 );
	pUsb->Reset( m_pDevice );
	pUsb->Close( m_pDevice );
	m_pDevice = nullptr;
}

// The stop flag is never cleared, so once it is set each later call returns false with the device
// closed.
bool USBDriver::ReopenUntilStopped( bool bCountAttempts )
{
	Close();
	for( ;; )
	{
		if( IsStopRequested() )
			return false;
		// The ZYNIO counts an attempt and waits before each open; the PIUIO
		// opens at once and waits after each open that failed.
		if( bCountAttempts )
		{
			UsbBoardError::AddAttempt();
			usleep( g_iRetryDelayMS * 1000 );
			// Checked again because the stop may have come during the pause, and Open would then
			// delay shutdown.
			if( IsStopRequested() )
				return false;
		}
		if( Open() )
			return true;
		if( !bCountAttempts )
			usleep( g_iRetryDelayMS * 1000 );
	}
}
