#ifndef MEMORY_CARD_DRIVER_H
#define MEMORY_CARD_DRIVER_H

// A memory-card driver lists the removable drives the system offers,
// prepares one for use (Mount), checks that it can be written and flushes it
// before it is pulled (Unmount).  Only the memory-card worker thread calls a
// driver.  ScanAndCheckDevices, shared by every driver, turns a fresh list
// into device states and reads the profile name of each new card.

#include "core/global.h"
#include "arch/RageDriver.h"
#include "input/UsbStorageDevice.h"

class MemoryCardDriver: public RageDriver
{
public:
	MemoryCardDriver() {}
	virtual ~MemoryCardDriver() {}

	virtual bool Mount( UsbStorageDevice *pDevice ) = 0;
	virtual void Unmount( UsbStorageDevice *pDevice ) = 0;

	// True when a scan (and an update) happened; vStorageDevicesOut is then
	// the fresh list with its states.
	bool ScanAndCheckDevices( bool bMount, std::vector<UsbStorageDevice> &vStorageDevicesOut );

	// The platform's driver ("MemoryCards" on), else the null driver.
	static MemoryCardDriver *Create( bool bPlatform );
	static DriverList m_pDriverList;
	// The registered name Create uses for the platform ("Linux"); tests
	// register a driver of their own and name it here.
	// Tests only: the engine uses the platform's own driver.
	static void SetPlatformDriverName( const CStdString &sName );

	// The profile manager's look-up of the display name of the profile
	// under a mount point ("/@mctemptimeout/"); false by default.
	typedef bool (*FindCardProfileNameFn)( const CStdString &sMountPoint, CStdString &sNameOut );
	static void SetFindCardProfileNameFn( FindCardProfileNameFn pfn );

	// Where a card's file system is shown while its profile name is read.
	static const char *const TEMP_MOUNT_POINT;

protected:
	virtual bool DevicesMayHaveChanged() { return true; }
	virtual void GetUSBStorageDevices( std::vector<UsbStorageDevice> &vDevicesOut ) {}
	virtual bool WriteTest( UsbStorageDevice *pDevice ) { return true; }

private:
	void CheckDevice( UsbStorageDevice &d );
	std::vector<UsbStorageDevice> m_vDevicesLastSeen;
};

#endif
