#ifndef MEMORY_CARD_DRIVER_THREADED_LINUX_H
#define MEMORY_CARD_DRIVER_THREADED_LINUX_H

// Memory cards on Linux: USB or removable disks from sysfs, their file
// systems from udev, their mounts from mountinfo and fstab.  A card that is
// not mounted is mounted with mount(2) (when the engine may) and unmounted
// again after use, so it can be pulled between uses; the desktop's own
// mounts are only flushed.  Every system call goes through LinuxCardSystem,
// so tests run the driver against a fake sysfs tree and recorded mounts.

#include "input/MemoryCardDriver.h"
#include <functional>
#include <map>
#include <set>

struct LinuxCardSystem
{
	LinuxCardSystem(); // the running system's
	CStdString m_sSysfsRoot;    // holds "block/" (normally "/sys/")
	CStdString m_sDevRoot;      // device nodes ("/dev/")
	CStdString m_sMountInfoPath;
	CStdString m_sFstabPath;
	CStdString m_sCardMountRoot; // "MemoryCards/" in the user data folder
	// udev's properties of a kernel name ("sdb1"); empty without a record.
	std::function<std::map<CStdString, CStdString>( const CStdString &sKernelName )> m_UdevProperties;
	std::function<int( const CStdString &sSource, const CStdString &sTarget, const CStdString &sType, unsigned long iFlags, const CStdString &sData )> m_Mount;
	std::function<int( const CStdString &sTarget, int iFlags )> m_Unmount;
	std::function<bool()> m_CanMount; // CAP_SYS_ADMIN
};

class MemoryCardDriverThreaded_Linux: public MemoryCardDriver
{
public:
	explicit MemoryCardDriverThreaded_Linux( const LinuxCardSystem &sys = LinuxCardSystem() );
	~MemoryCardDriverThreaded_Linux();

	bool Mount( UsbStorageDevice *pDevice );
	void Unmount( UsbStorageDevice *pDevice );

	// The listing itself, for tools.
	void ListDevices( std::vector<UsbStorageDevice> &vDevicesOut ) { GetUSBStorageDevices( vDevicesOut ); }

protected:
	bool DevicesMayHaveChanged();
	void GetUSBStorageDevices( std::vector<UsbStorageDevice> &vDevicesOut );
	bool WriteTest( UsbStorageDevice *pDevice );

private:
	CStdString ReadChangeSignature() const;
	bool IsMountPoint( const CStdString &sDir ) const;
	bool IsStandIn( const UsbStorageDevice &d ) const;

	LinuxCardSystem m_System;
	CStdString m_sLastSignature;
	// Mount directories the engine mounted (the others are the desktop's).
	std::set<CStdString> m_asEngineMounts;
};

#endif
