#ifndef CRASH_HANDLER_H
#define CRASH_HANDLER_H

// Crash reports: a failed assertion, a fatal signal (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) or an exception nobody caught writes
// "crashinfo-<seconds since the epoch>.txt" into the report folder and ends
// the program.

#include "core/global.h"

namespace CrashHandler
{
	// Fatal signals and unhandled exceptions; once, at start-up.
	void InstallCrashHandler();
	// Where reports go; installing sets the user data folder's "Data/" unless
	// a folder was set. Until one of the two, a failed assertion writes none.
	void SetCrashReportFolder( const CStdString &sHostFolder );

	// Writes a report giving szReason. Uses only async-signal-safe calls, so
	// signal handlers may call it. The report's path goes to szPathOut ("" on
	// failure).
	void WriteCrashReport( const char *szReason, char *szPathOut, int iPathSize );

	bool IsDebuggerPresent();
}

#endif
