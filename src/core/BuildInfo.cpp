#include "core/global.h"
#include "core/BuildInfo.h"

// Set on this file alone at configure time, so a new commit recompiles one
// file, not the engine.
#ifndef TREVALION_BUILD_NUMBER
#define TREVALION_BUILD_NUMBER 0
#endif

unsigned long BuildInfo::GetBuildNumber()
{
	return TREVALION_BUILD_NUMBER;
}
