// gametool reports the engine's warnings (bad modifier items) on standard
// error.
#include "core/global.h"
#include "ConsoleLog.h"

static ConsoleLog g_ConsoleLog;
