#ifndef VIDEO_DRIVER_INFO_H
#define VIDEO_DRIVER_INFO_H

// The display adapters the kernel's DRM layer lists under /sys/class/drm:
// one record per "cardN", described as "<driver> <vendor>:<device>" (PCI
// ids in lower-case hex).  The engine main names the primary one when it
// picks a renderer; crash reports list them all.

#include "core/global.h"

struct VideoDriverInfo
{
	CStdString sProviderName;   // the kernel driver ("amdgpu")
	CStdString sDriverDesc;     // "amdgpu 1002:73bf"
	CStdString sDriverVersion;  // the driver module's version, when it has one
	CStdString sDriverDate;     // not kept by Linux: empty
	CStdString sMatchingDeviceId; // the device's modalias, else "vendor:device"
};

class VideoDriverInfoList
{
public:
	// The description of the card the firmware booted on ("boot_vga" 1),
	// or "" when none says so.
	static CStdString GetPrimaryDisplayDeviceName();
	// Fills driver iIndex; false past the last one.
	static bool GetVideoDriverInfo( int iIndex, VideoDriverInfo &info );
	// The primary card, else the first card with a warning, else
	// "(ERROR DETECTING VIDEO DRIVER)".
	static CStdString GetPrimaryVideoName();

	// Where the cards are read from (default "/sys/class/drm"); forgets the
	// list read so far.
	// Tests only: the engine reads the real sysfs.
	static void SetSysfsRoot( const CStdString &sRoot );
};

#endif
