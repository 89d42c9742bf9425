#ifndef RAGE_EXCEPTION_H
#define RAGE_EXCEPTION_H

#include "global.h"

// Fatal error: logs, shuts the engine down, reports and exits. Never returns.
NORETURN void RageFatalError( const char *fmt, ... ) PRINTF(1,2);

#endif
