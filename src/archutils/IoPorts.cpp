/*
 * Forwards range requests to the platform hooks and does the 16-bit port reads and writes itself,
 * through whichever IoPorts object is installed.
 */
#include "core/global.h"
#include "archutils/IoPorts.h"
#include "arch/ArchHooks/ArchHooks.h"

#if defined(__i386__) || defined(__x86_64__)
#include <sys/io.h>
#define HAVE_PORT_IO 1
#endif

namespace
{
IoPorts g_SystemPorts;
IoPorts *g_pPorts = nullptr;
}

IoPorts *GetIoPorts() { return g_pPorts != nullptr ? g_pPorts : &g_SystemPorts; }
void SetIoPorts( IoPorts *pPorts ) { g_pPorts = pPorts; }

bool IoPorts::Open( uint16_t iStart, uint16_t iCount )
{
#if defined(HAVE_PORT_IO)
	return HOOKS != nullptr && HOOKS->OpenMemoryRange( iStart, iCount );
#else
	return false;
#endif
}

void IoPorts::Close( uint16_t iStart, uint16_t iCount )
{
	if( HOOKS != nullptr )
		HOOKS->CloseMemoryRange( iStart, iCount );
}

void IoPorts::Out16( uint16_t iPort, uint16_t iValue )
{
#if defined(HAVE_PORT_IO)
	// Open must have been granted this port first, or the instruction faults. The value comes
	// before the port here.
	outw( iValue, iPort );
#endif
}

uint16_t IoPorts::In16( uint16_t iPort )
{
#if defined(HAVE_PORT_IO)
	return inw( iPort );
#else
	return 0xFFFF;
#endif
}
