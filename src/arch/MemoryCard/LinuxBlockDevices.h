#ifndef LINUX_BLOCK_DEVICES_H
#define LINUX_BLOCK_DEVICES_H

// Readers of what Linux says about disks and mounts: /proc/self/mountinfo,
// /etc/fstab, a sysfs tree and udev's encoded properties.  All of it is
// untrusted text (a card's label is its maker's choice); each reader takes
// the text and never fails, it only finds less.

#include "core/global.h"

namespace LinuxBlockDevices
{
struct MountEntry
{
	CStdString sDev;        // "major:minor"
	CStdString sMountPoint; // decoded
	CStdString sFsType;
	CStdString sSource;     // decoded
};
// The kernel's octal escapes ("\040" is a space) decoded.
CStdString UnescapeOctal( const CStdString &s );
std::vector<MountEntry> ParseMountInfo( const CStdString &sText );

struct FstabEntry
{
	CStdString sSource; // "/dev/sdb1", "UUID=...", "LABEL=..."
	CStdString sMountPoint;
	CStdString sFsType;
	CStdString sOptions;
};
std::vector<FstabEntry> ParseFstab( const CStdString &sText );

// udev's "_ENC" values: "\x20" escapes decoded.
CStdString DecodeUdevEncoded( const CStdString &s );

// A USB device's "devpath" ("1.4"): its port (the last number, 4) and hub
// level (how many numbers, 2); false when it is not one.
bool ParseUsbDevPath( const CStdString &sDevPath, int &iPort, int &iLevel );

// The first line of a file, trimmed; "" when it cannot be read.
CStdString ReadSysfsValue( const CStdString &sPath );
}

#endif
