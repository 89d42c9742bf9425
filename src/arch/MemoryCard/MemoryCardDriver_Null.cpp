/*
 * Registers a factory for the cardless driver under the name "Null".
 */
#include "core/global.h"
#include "arch/MemoryCard/MemoryCardDriver_Null.h"

static RageDriver *Create() { return new MemoryCardDriver_Null; }
static DriverRegistration g_Register( MemoryCardDriver::m_pDriverList, "Null", Create );
