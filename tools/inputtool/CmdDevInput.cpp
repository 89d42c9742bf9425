// Device-input texts as key maps hold them: read, then written back.
#include "CoreTool.h"
#include "core/global.h"
#include "input/DeviceInput.h"

#include <cstdio>

namespace
{
int DevInput( const std::vector<std::string> &args )
{
	if( args.empty() )
		return CoreToolUsage( "devinput TEXT..." );
	for( const std::string &s: args )
	{
		DeviceInput di;
		const bool bRead = di.FromString( s );
		// Only numbers the names know can be written back.
		const bool bWritable = di.device == DEVICE_NONE ||
			( di.button >= 0 && di.button <= GetNumDeviceButtons( di.device ) + 1 );
		printf( "%s: device %d, button %d, %s, written \"%s\"\n", s.c_str(), int( di.device ), di.button,
			bRead ? "true" : "false", bWritable ? di.ToString().c_str() : "" );
	}
	return 0;
}

CoreToolCommand g_DevInput( "devinput", "devinput TEXT...  (device, button and result of each text, and the text written back)", DevInput );
}
