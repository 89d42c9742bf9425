// charttool reports the engine's warnings (bad grades, refused tempi) on
// standard error.
#include "core/global.h"
#include "ConsoleLog.h"

static ConsoleLog g_ConsoleLog;
