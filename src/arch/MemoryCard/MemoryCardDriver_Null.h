#ifndef MEMORY_CARD_DRIVER_NULL_H
#define MEMORY_CARD_DRIVER_NULL_H

// The driver of a machine without cards ("MemoryCards" off): it never sees one.

#include "input/MemoryCardDriver.h"

class MemoryCardDriver_Null: public MemoryCardDriver
{
public:
	bool Mount( UsbStorageDevice *pDevice ) { return false; }
	void Unmount( UsbStorageDevice *pDevice ) {}

protected:
	bool DevicesMayHaveChanged() { return false; }
	bool WriteTest( UsbStorageDevice *pDevice ) { return true; }
};

#endif
