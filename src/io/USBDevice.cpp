/*
 * Reads USB descriptors into records for display and lists the devices found on the buses.
 * ListUSBDevices collects the libusb device pointers, then calls Load on each one that has ids.
 * Load goes through the two field readers, which return text, and parses that text back into
 * numbers. The records keep the libusb pointer, so IsRootHub and BusDeviceText still depend on
 * libusb's device list after loading.
 */
#include "core/global.h"
#include "io/USBDevice.h"
#include "io/PIUIO.h"
#include "io/UsbBackend.h"
#include "io/ZYNIO.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <cstdio>
#include <cstdlib>
#include <set>

CStdString USBDevice::ClassName( int iClass )
{
	switch( iClass )
	{
	case 1: return "Audio";
	case 2: return "Communications";
	case 3: return "Input";
	case 6: return "Camera";
	case 7: return "Printer";
	case 8: return "Storage";
	case 9: return "Hub";
	case 10: return "Data";
	case 255: return "Vendor";
	default: return "Unknown";
	}
}

int USBDevice::NumInterfaces() const
{
	// Zero for a device without a configuration, which lets callers use config[0] once an index
	// has passed the count.
	if( m_pDevice == nullptr || m_pDevice->config == nullptr || m_pDevice->descriptor.bNumConfigurations == 0 )
		return 0;
	return m_pDevice->config[0].bNumInterfaces;
}

bool USBDevice::ReadDeviceField( const CStdString &sName, CStdString &sOut ) const
{
	if( m_pDevice == nullptr )
		return false;
	// Hexadecimal without a prefix; Load parses it with %x.
	if( sName == "idVendor" )
		sOut = ssprintf( "%x", m_pDevice->descriptor.idVendor );
	else if( sName == "idProduct" )
		sOut = ssprintf( "%x", m_pDevice->descriptor.idProduct );
	else if( sName == "bMaxPower" )
	{
		if( m_pDevice->config == nullptr || m_pDevice->descriptor.bNumConfigurations == 0 )
			return false;
		// The descriptor counts in units of 2 mA, so a stored 50 becomes "100".
		sOut = ssprintf( "%i", m_pDevice->config[0].MaxPower * 2 );
	}
	else
		return false;
	return true;
}

bool USBDevice::ReadInterfaceField( const CStdString &sName, int iInterface, CStdString &sOut ) const
{
	const int iCount = NumInterfaces();
	// This check also protects the access to config[0] below, because the count is 0 when there is
	// no device or configuration.
	if( iInterface < 0 || iInterface >= iCount )
	{
		if( LOG ) LOG->Warn( "Cannot access interface %i with USBDevice interface count %i", iInterface, iCount );
		return false;
	}
	if( sName != "bInterfaceClass" )
		return false;
	const usb_interface &intf = m_pDevice->config[0].interface[iInterface];
	// An interface with no alternate setting has no class to read.
	if( intf.altsetting == nullptr || intf.num_altsetting <= 0 )
		return false;
	sOut = ssprintf( "%i", intf.altsetting[0].bInterfaceClass );
	return true;
}

bool USBDevice::Load( struct usb_device *pDevice )
{
	if( pDevice == nullptr )
	{
		if( LOG ) LOG->Warn( "Invalid usb_device passed to Load()." );
		return false;
	}
	// Set before the fields are read, because the readers work on m_pDevice. It stays set when
	// Load returns false.
	m_pDevice = pDevice;
	// -1 marks a field as unread, so loading into a used record cannot keep an old id.
	m_iVendorID = m_iProductID = m_iMaxPower = -1;
	m_iInterfaceClasses.clear();
	m_iDeviceClass = pDevice->descriptor.bDeviceClass;

	CStdString s;
	unsigned u;
	if( ReadDeviceField( "idVendor", s ) && sscanf( s.c_str(), "%x", &u ) == 1 )
		m_iVendorID = int( u );
	if( ReadDeviceField( "idProduct", s ) && sscanf( s.c_str(), "%x", &u ) == 1 )
		m_iProductID = int( u );
	// The pattern reads the milliamperes with or without the unit.
	int iPower;
	// This read fails for a device without a configuration, so Load rejects such a device.
	if( ReadDeviceField( "bMaxPower", s ) && sscanf( s.c_str(), "%imA", &iPower ) == 1 )
		m_iMaxPower = iPower;
	if( m_iVendorID == -1 || m_iProductID == -1 || m_iMaxPower == -1 )
	{
		if( LOG ) LOG->Warn( "Could not load USBDevice" );
		return false;
	}

	for( int i = 0; i < NumInterfaces(); ++i )
	{
		int iClass = -1;
		if( ReadInterfaceField( "bInterfaceClass", i, s ) )
			iClass = atoi( s.c_str() );
		else if( LOG )
			LOG->Warn( "Could not read interface %i.", i );
		// An unreadable interface is stored as -1, which keeps list positions equal to interface
		// indexes; ClassName turns it into "Unknown".
		m_iInterfaceClasses.push_back( iClass );
	}
	return true;
}

bool USBDevice::HasHubInterface() const
{
	for( int c: m_iInterfaceClasses )
		if( c == 9 )
			return true;
	return false;
}

bool USBDevice::IsRootHub() const
{
	return m_pDevice != nullptr && m_pDevice->bus != nullptr && m_pDevice->bus->root_dev == m_pDevice;
}

bool USBDevice::IsZYNIOBoard() const { return ZYNIO::IDsMatch( m_iVendorID, m_iProductID ); }
bool USBDevice::IsPIUIOBoard() const { return PIUIO::IDsMatch( m_iVendorID, m_iProductID ); }

// The known I/O boards get one fixed text. Other devices list their interface classes, so classes
// 3 and 9 give "Input, Hub".
CStdString USBDevice::Describe() const
{
	if( IsZYNIOBoard() || IsPIUIOBoard() )
		return "Input/lights controller";
	CStdString s;
	for( size_t i = 0; i < m_iInterfaceClasses.size(); ++i )
		s += ( i ? ", " : "" ) + ClassName( m_iInterfaceClasses[i] );
	return s;
}

CStdString USBDevice::BusDeviceText() const
{
	int iBus = 0, iDevice = 0;
	if( m_pDevice != nullptr )
	{
		// The bus directory name is a decimal number as text: "002" with device number 5 gives
		// "2-5".
		if( m_pDevice->bus != nullptr )
			iBus = atoi( m_pDevice->bus->dirname );
		iDevice = m_pDevice->devnum;
	}
	if( LOG ) LOG->Warn( "Bus: %i, Device: %i", iBus, iDevice );
	return ssprintf( "%i-%i", iBus, iDevice );
}

// Appends to aDevicesOut without clearing it, and returns true even when nothing was found.
bool ListUSBDevices( std::vector<USBDevice> &aDevicesOut )
{
	UsbBackend *pUsb = GetUsbBackend();
	pUsb->Init();
	pUsb->FindBusses();
	pUsb->FindDevices();

	std::vector<struct usb_device *> apDevices;
	// A device reached twice (a loop in the hub links, or a root device
	// that is also a child) is visited once.
	std::set<struct usb_device *> seen;
	auto Add = [&]( struct usb_device *p ) {
		if( p != nullptr && seen.insert( p ).second )
			apDevices.push_back( p );
	};
	// A bus with a root device contributes only that root here, and the loop below reaches the
	// rest through the hub links. A bus without one gives its flat device list.
	for( usb_bus *pBus = pUsb->GetBusses(); pBus != nullptr; pBus = pBus->next )
	{
		if( pBus->root_dev != nullptr )
			Add( pBus->root_dev );
		else
			for( struct usb_device *pDev = pBus->devices; pDev != nullptr; pDev = pDev->next )
				Add( pDev );
	}
	// The vector serves as a queue: Add appends children while the loop runs, so it goes by index
	// and reads the size anew each time. Iterators would break when the vector grows.
	for( size_t i = 0; i < apDevices.size(); ++i )
	{
		struct usb_device *pDev = apDevices[i];
		if( pDev->children == nullptr )
			continue;
		for( int c = 0; c < pDev->num_children; ++c )
			Add( pDev->children[c] );
	}

	for( struct usb_device *pDev: apDevices )
	{
		if( pDev->descriptor.idVendor == 0 || pDev->descriptor.idProduct == 0 )
			continue;
		USBDevice d;
		if( d.Load( pDev ) )
			aDevicesOut.push_back( d );
		else if( LOG )
			LOG->Warn( "Loading failed: %x, %x", pDev->descriptor.idVendor, pDev->descriptor.idProduct );
	}
	return true;
}
