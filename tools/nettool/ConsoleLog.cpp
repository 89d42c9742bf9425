// nettool reports the engine's warnings on standard error.
#include "core/global.h"
#include "ConsoleLog.h"

static ConsoleLog g_ConsoleLog;
