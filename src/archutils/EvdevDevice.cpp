/*
 * Lists input devices through a replaceable function, or the Linux enumerator when none is set.
 */
#include "core/global.h"
#include "archutils/EvdevDevice.h"
#include "archutils/EvdevDevice_Linux.h"

#include <atomic>

namespace
{
std::atomic<EvdevEnumerateFn> g_pEnumerate { nullptr };
}

void SetEvdevEnumerator( EvdevEnumerateFn pFn )
{
	g_pEnumerate.store( pFn );
}

EvdevDeviceList EnumerateEvdevDevices()
{
	// Loaded once, so the pointer tested is the one called.
	EvdevEnumerateFn pFn = g_pEnumerate.load();
	return pFn != nullptr ? pFn() : EvdevDevice_Linux::EnumerateAll();
}
