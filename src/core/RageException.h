#ifndef RAGE_EXCEPTION_H
#define RAGE_EXCEPTION_H

#include "core/global.h"

// Fatal error: logs "Exception: <text>" between two lines of 54 slashes, then
// hands the text to the fatal-error handler. Never returns.
NORETURN void RageFatalError( const char *fmt, ... ) PRINTF(1,2);

// The engine main installs its orderly end here (restart, or shut down, show
// the error and exit 1). Without one, or should it return, the text goes to
// the error dialog and the process exits with code 1.
typedef void (*FatalErrorHandler)( const CStdString &sError );
void SetFatalErrorHandler( FatalErrorHandler pHandler );
// A handler that recovers instead of ending the process (fuzz targets throw
// the error back into their caller) calls this, so that the next fatal
// error is handled as a first one.
void FatalErrorRecovered();

#endif
