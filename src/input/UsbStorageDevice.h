#ifndef USB_STORAGE_DEVICE_H
#define USB_STORAGE_DEVICE_H

// One removable drive as a memory-card driver reports it: where it sits on
// the USB tree, where its file system is mounted, and what the checks found.

#include "core/global.h"

struct UsbStorageDevice
{
	UsbStorageDevice() { SetBlank(); }

	// Every field but the error text back to its blank value.
	void SetBlank();
	bool IsBlank() const { return m_State == STATE_NONE; }
	// The same drive: bus, port, level and mount directory (exactly) equal.
	bool operator==( const UsbStorageDevice &other ) const;
	bool operator!=( const UsbStorageDevice &other ) const { return !(*this == other); }
	// The same card while the cards are locked: its serial and, where both
	// are known, its file-system UUID.
	bool IsSameCard( const UsbStorageDevice &other ) const;

	int iBus;   // -1 when blank
	int iPort;  // -1 when blank
	int iLevel; // hub level; -1 when blank
	CStdString sSerial; // "<none>" when blank
	CStdString sDevice; // what opens the raw device
	CStdString sOsMountDir; // the card's file system on the host, ending in "/"

	enum State { STATE_NONE, STATE_CHECKING, STATE_ERROR, STATE_READY };
	State m_State;
	CStdString m_sError; // "MountFailed", "TestFailed"

	bool bIsNameAvailable;
	CStdString sName; // the profile's display name read from the card
	CStdString sVolumeLabel;
	CStdString sFsUuid;
	CStdString sFsType;
	int iVolumeSizeMB;
};

#endif
