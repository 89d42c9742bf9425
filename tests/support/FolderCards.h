#ifndef FOLDER_CARDS_H
#define FOLDER_CARDS_H

// The Linux memory-card driver's view of a machine with no USB disks: an
// empty fake sysfs, mount table and fstab under sFakeRoot, and no mounting.
// Only the folders the mount-point preferences name are cards.

#include "core/global.h"
#include "arch/MemoryCard/MemoryCardDriverThreaded_Linux.h"
#include <map>
#include <string>

inline LinuxCardSystem FolderCardSystem( const std::string &sFakeRoot )
{
	LinuxCardSystem sys;
	sys.m_sSysfsRoot = sFakeRoot + "/sys/";
	sys.m_sMountInfoPath = sFakeRoot + "/mountinfo";
	sys.m_sFstabPath = sFakeRoot + "/fstab";
	sys.m_UdevProperties = []( const CStdString & ) { return std::map<CStdString, CStdString>(); };
	sys.m_CanMount = [] { return false; };
	return sys;
}

#endif
