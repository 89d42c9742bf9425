#ifndef BUILD_INFO_H
#define BUILD_INFO_H

// What identifies this build besides its version: the commit count of the
// checkout it was configured from (0 outside a git checkout).

namespace BuildInfo
{
	unsigned long GetBuildNumber();
}

#endif
