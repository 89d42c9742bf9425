#ifndef ARCADE_TEST_SUPPORT_H
#define ARCADE_TEST_SUPPORT_H

// Scripted USB buses for the arcade screens: a bus "001" whose devices are
// added in order, numbered from 2 (1 is the root hub when there is one).

#include "core/global.h"
#include "io/UsbBackend_Fake.h"
#include <vector>

struct ArcadeFakeUsb
{
	UsbBackend_Fake m_Usb;
	int m_iBus;
	int m_iRoot = -1;
	explicit ArcadeFakeUsb( bool bRootHub = false )
	{
		SetUsbBackend( &m_Usb );
		m_iBus = m_Usb.AddBus( "001" );
		if( bRootHub )
		{
			m_iRoot = Add( 0x1d6b, 0x0002, { 9 }, 9, 0 );
			m_Usb.Device( m_iRoot ).iDevNum = 1;
			m_Usb.SetRoot( m_iBus, m_iRoot );
		}
		m_Usb.Build();
	}
	~ArcadeFakeUsb() { SetUsbBackend( nullptr ); }
	// A device on the bus (behind the root hub when there is one); Build
	// after the last one.
	int Add( int iVendor, int iProduct, std::vector<int> aiClasses = { 3 }, int iDeviceClass = 0, int iMaxPower = 50 )
	{
		FakeUsbDevice d;
		d.iVendorID = iVendor;
		d.iProductID = iProduct;
		d.aiInterfaceClasses = aiClasses;
		d.iDeviceClass = iDeviceClass;
		d.iMaxPower = iMaxPower;
		d.iDevNum = (int) m_aiAdded.size() + 2;
		const int i = m_Usb.AddDevice( m_iBus, d );
		if( m_iRoot >= 0 )
			m_Usb.AddChild( m_iRoot, i );
		m_aiAdded.push_back( i );
		return i;
	}
	std::vector<int> m_aiAdded;
};

#endif
