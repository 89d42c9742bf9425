// The devices on this machine's USB buses, and lamp-map texts read and written.
#include "CoreTool.h"
#include "core/global.h"
#include "input/LightsMapper.h"
#include "io/G15.h"
#include "io/PIUIO.h"
#include "io/PacDrive.h"
#include "io/USBDevice.h"
#include "io/ZYNIO.h"
#include <memory>
#include <cstdio>

namespace
{
// For open, the exit code carries the result: 0 when the driver's own Open succeeds, 1 when it
// does not. An unknown board name goes to the usage text before anything is opened.
int Usb( const std::vector<std::string> &args )
{
	const char *szUsage = "usb list | usb open PacDrive|ZYNIO|PIUIO|G15";
	if( args.size() == 2 && args[0] == "open" )
	{
		std::unique_ptr<USBDriver> p;
		// Names are compared exactly, case included, so "pacdrive" is refused.
		if( args[1] == "PacDrive" ) p.reset( new PacDrive );
		else if( args[1] == "ZYNIO" ) p.reset( new ZYNIO );
		else if( args[1] == "PIUIO" ) p.reset( new PIUIO );
		else if( args[1] == "G15" ) p.reset( new G15 );
		else return CoreToolUsage( szUsage );
		const bool bOpened = p->Open();
		printf( "%s: %s\n", args[1].c_str(), bOpened ? "opened" : "not opened" );
		return bOpened ? 0 : 1;
	}
	if( args.size() != 1 || args[0] != "list" )
		return CoreToolUsage( szUsage );
	std::vector<USBDevice> v;
	ListUSBDevices( v );
	// The ids are hexadecimal, padded to four digits: 0x54c prints as 054c.
	for( const USBDevice &d: v )
		printf( "%04x:%04x %d mA %s\n", d.m_iVendorID, d.m_iProductID, d.m_iMaxPower, d.Describe().c_str() );
	printf( "%d devices\n", int( v.size() ) );
	return 0;
}

// Takes one or more values and prints a line for each. The quoted text is built from the mask, not
// copied from the argument, so its spelling may differ from what was typed.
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

CoreToolCommand g_Usb( "usb", "usb list | usb open BOARD  (the devices on the USB buses; open a board as its driver does)", Usb );
CoreToolCommand g_LightsMap( "lightsmap", "lightsmap VALUE...  (the mask of each lamp-map value, written back)", LightsMap );
}
