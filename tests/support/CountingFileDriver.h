#ifndef COUNTING_FILE_DRIVER_H
#define COUNTING_FILE_DRIVER_H

// A file driver of type "counting": a host folder, as the "dir" driver
// shows it, that remembers every file opened through it, so a test sees
// which files a widget read. Mount it with
// FILEMAN->Mount( "counting", HostFolder, "/" ).

#include "core/global.h"
#include <vector>

namespace CountingFileDriver
{
	// The paths opened since the last Clear, in order (driver-relative).
	std::vector<CStdString> Opened();
	void Clear();
}

#endif
