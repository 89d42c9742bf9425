/*
 * Plays USB buses from memory, so the board classes can run without hardware. A test adds buses
 * and devices, sets roots and children by index, and then calls Build, which links everything into
 * the structures libusb would return. Open turns a device into a numbered handle, and later calls
 * use it to find that device's scripted behavior. Counters and the claimed-interface list record
 * what the code under test did.
 */
#include "core/global.h"
#include "io/UsbBackend_Fake.h"
#include <cstring>

// A handle is the device's index plus one, so no handle is null.
static usb_dev_handle *ToHandle( int i ) { return reinterpret_cast<usb_dev_handle *>( intptr_t( i + 1 ) ); }

UsbBackend_Fake::UsbBackend_Fake() {}
UsbBackend_Fake::~UsbBackend_Fake() {}

int UsbBackend_Fake::AddBus( const CStdString &sDirName )
{
	m_Buses.emplace_back( new Bus );
	// Copies at most one byte less than the field holds, leaving the last byte for the terminator.
	strncpy( m_Buses.back()->bus.dirname, sDirName.c_str(), sizeof( m_Buses.back()->bus.dirname ) - 1 );
	return int( m_Buses.size() ) - 1;
}

int UsbBackend_Fake::AddDevice( int iBus, const FakeUsbDevice &dev )
{
	m_Devices.emplace_back( new Dev );
	m_Devices.back()->fake = dev;
	m_Devices.back()->iBus = iBus;
	return int( m_Devices.size() ) - 1;
}

// Takes indexes returned by AddBus and AddDevice without checking them. The links reach the USB
// structures only in Build.
void UsbBackend_Fake::SetRoot( int iBus, int iDevice ) { m_Buses[iBus]->iRoot = iDevice; }
void UsbBackend_Fake::AddChild( int iParent, int iChild ) { m_Devices[iParent]->aiChildren.push_back( iChild ); }

// Sets all links afresh, so it can be called again after more devices were added. Pointers to
// devices later in the list are already good, because each Dev is allocated on its own and does
// not move.
void UsbBackend_Fake::Build()
{
	for( size_t b = 0; b < m_Buses.size(); ++b )
	{
		usb_bus &bus = m_Buses[b]->bus;
		bus.next = b + 1 < m_Buses.size() ? &m_Buses[b + 1]->bus : nullptr;
		bus.prev = b > 0 ? &m_Buses[b - 1]->bus : nullptr;
		bus.devices = nullptr;
		bus.root_dev = m_Buses[b]->iRoot >= 0 ? &m_Devices[m_Buses[b]->iRoot]->dev : nullptr;
	}
	// The last device linked so far on each bus, so that devices of several buses can be added in
	// mixed order.
	std::vector<struct usb_device *> apLast( m_Buses.size(), nullptr );
	for( auto &p: m_Devices )
	{
		Dev &d = *p;
		const FakeUsbDevice &f = d.fake;
		memset( &d.dev, 0, sizeof( d.dev ) );
		d.dev.descriptor.idVendor = uint16_t( f.iVendorID );
		d.dev.descriptor.idProduct = uint16_t( f.iProductID );
		d.dev.descriptor.bDeviceClass = uint8_t( f.iDeviceClass );
		d.dev.devnum = uint8_t( f.iDevNum );
		d.dev.bus = &m_Buses[d.iBus]->bus;
		// Both vectors get their full size before addresses into them are stored; growing them
		// later would leave the descriptors pointing at freed memory.
		d.interfaces.assign( f.aiInterfaceClasses.size(), usb_interface() );
		d.alts.assign( f.aiInterfaceClasses.size(), usb_interface_descriptor() );
		for( size_t i = 0; i < f.aiInterfaceClasses.size(); ++i )
		{
			d.alts[i].bInterfaceNumber = uint8_t( i );
			d.alts[i].bInterfaceClass = uint8_t( f.aiInterfaceClasses[i] );
			// A negative class leaves the interface without an alternate setting, the case in
			// which USBDevice::ReadInterfaceField fails.
			if( f.aiInterfaceClasses[i] >= 0 )
			{
				d.interfaces[i].altsetting = &d.alts[i];
				d.interfaces[i].num_altsetting = 1;
			}
		}
		d.config = usb_config_descriptor();
		d.config.bConfigurationValue = uint8_t( f.iConfigurationValue );
		d.config.MaxPower = uint8_t( f.iMaxPower );
		d.config.bNumInterfaces = uint8_t( f.aiInterfaceClasses.size() );
		d.config.interface = d.interfaces.empty() ? nullptr : d.interfaces.data();
		// Without this the device keeps a null config and a count of 0 from the memset, which
		// USBDriver::Open refuses.
		if( f.bHasConfiguration )
		{
			d.dev.descriptor.bNumConfigurations = 1;
			d.dev.config = &d.config;
		}
		d.children.clear();
		for( int c: d.aiChildren )
			d.children.push_back( &m_Devices[c]->dev );
		d.dev.num_children = uint8_t( d.children.size() );
		d.dev.children = d.children.empty() ? nullptr : d.children.data();

		usb_bus &bus = m_Buses[d.iBus]->bus;
		d.dev.prev = apLast[d.iBus];
		// Devices 0 and 2 on one bus become the list 0, 2 even when device 1 sits on another bus.
		if( apLast[d.iBus] != nullptr )
			apLast[d.iBus]->next = &d.dev;
		else
			bus.devices = &d.dev;
		apLast[d.iBus] = &d.dev;
	}
}

usb_bus *UsbBackend_Fake::GetBusses() { return m_Buses.empty() ? nullptr : &m_Buses[0]->bus; }

// Undoes ToHandle: handle 1 is device 0. The result is not checked, so only handles from Open may
// be passed in.
int UsbBackend_Fake::Index( usb_dev_handle *h ) const
{
	return int( reinterpret_cast<intptr_t>( h ) ) - 1;
}

usb_dev_handle *UsbBackend_Fake::Open( struct usb_device *pDev )
{
	for( size_t i = 0; i < m_Devices.size(); ++i )
	{
		if( &m_Devices[i]->dev != pDev )
			continue;
		const FakeUsbDevice &f = m_Devices[i]->fake;
		if( f.bOpenFails || f.bUnplugged )
			return nullptr;
		++m_iOpens;
		m_iLastOpened = int( i );
		// Each successful open starts with no claims and with the kernel driver attached again, so
		// a reopen has to repeat the whole sequence.
		m_aiClaimed.clear();
		m_Devices[i]->bDetached = false;
		return ToHandle( int( i ) );
	}
	return nullptr;
}

int UsbBackend_Fake::Close( usb_dev_handle *h )
{
	++m_iCloses;
	return 0;
}

int UsbBackend_Fake::SetConfiguration( usb_dev_handle *h, int iConfig )
{
	return m_Devices[Index( h )]->fake.iSetConfigurationResult;
}

int UsbBackend_Fake::ClaimInterface( usb_dev_handle *h, int iInterface )
{
	Dev &d = *m_Devices[Index( h )];
	// A scripted claim failure lasts even after a detach, while a kernel driver's hold ends with
	// it. That covers both outcomes of the retry in USBDriver::Open.
	if( d.fake.iFailClaimInterface == iInterface || ( d.fake.bKernelDriverHolds && !d.bDetached ) )
		return -16;
	m_aiClaimed.push_back( iInterface );
	return 0;
}

int UsbBackend_Fake::DetachKernelDriver( usb_dev_handle *h, int iInterface )
{
	Dev &d = *m_Devices[Index( h )];
	// Negative when no driver holds the interface. One detach frees all interfaces of the device
	// until it is opened again.
	if( !d.fake.bKernelDriverHolds || d.bDetached )
		return -61;
	d.bDetached = true;
	++m_iDetaches;
	return 0;
}

int UsbBackend_Fake::ControlMsg( usb_dev_handle *h, int iRequestType, int iRequest, int iValue, int iIndex, char *pBytes, int iSize, int iTimeoutMS )
{
	const int i = Index( h );
	// Checked on each transfer, so a device can be unplugged while its handle is open.
	if( m_Devices[i]->fake.bUnplugged )
		return -19;
	if( m_ControlMsg )
		return m_ControlMsg( i, iRequestType, iRequest, iValue, iIndex, pBytes, iSize );
	// With no callback installed, the whole transfer counts as done and pBytes is left untouched.
	return iSize;
}

int UsbBackend_Fake::InterruptWrite( usb_dev_handle *h, int iEndpoint, char *pBytes, int iSize, int iTimeoutMS )
{
	const int i = Index( h );
	if( m_Devices[i]->fake.bUnplugged )
		return -19;
	if( m_InterruptWrite )
		return m_InterruptWrite( i, iEndpoint, pBytes, iSize );
	return iSize;
}
