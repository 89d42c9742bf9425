#ifndef RAGE_LOG_H
#define RAGE_LOG_H

#include "global.h"

// The engine's log: "log.txt" gets every line, "info.txt" info and warnings.
class RageLog
{
public:
	RageLog();
	~RageLog();

	void Trace( const char *fmt, ... ) PRINTF(2,3);
	void Info( const char *fmt, ... ) PRINTF(2,3);
	void Warn( const char *fmt, ... ) PRINTF(2,3);
	void TraceToConsole( const char *fmt, ... ) PRINTF(2,3);
	void Flush();

	// One line per key, replaced on reuse; shown in crash reports.
	void SetKeyedLine( const CStdString &sKey, const char *fmt, ... ) PRINTF(3,4);
};

extern RageLog *LOG; // global and accessible from anywhere; may be null
#endif
