// The devices on this machine's USB buses, and lamp-map texts read and written.
#include "CoreTool.h"
#include "core/global.h"
#include "input/LightsMapper.h"
#include "io/USBDevice.h"
#include <cstdio>

namespace
{
int Usb( const std::vector<std::string> &args )
{
	if( args.size() != 1 || args[0] != "list" )
		return CoreToolUsage( "usb list" );
	std::vector<USBDevice> v;
	ListUSBDevices( v );
	for( const USBDevice &d: v )
		printf( "%04x:%04x %d mA %s\n", d.m_iVendorID, d.m_iProductID, d.m_iMaxPower, d.Describe().c_str() );
	printf( "%d devices\n", int( v.size() ) );
	return 0;
}

int LightsMap( const std::vector<std::string> &args )
{
	if( args.empty() )
		return CoreToolUsage( "lightsmap VALUE..." );
	for( const std::string &s: args )
	{
		uint32_t i;
		LightsMapper::ToMapping( s, i );
		printf( "%s: 0x%X \"%s\"\n", s.c_str(), i, LightsMapper::MappingToText( i ).c_str() );
	}
	return 0;
}

CoreToolCommand g_Usb( "usb", "usb list  (the devices on the USB buses)", Usb );
CoreToolCommand g_LightsMap( "lightsmap", "lightsmap VALUE...  (the mask of each lamp-map value, written back)", LightsMap );
}
