// menutool reports the engine's warnings (missing metrics, bad files) on standard
// error.
#include "core/global.h"
#include "ConsoleLog.h"

static ConsoleLog g_ConsoleLog;
