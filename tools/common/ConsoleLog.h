#ifndef CONSOLE_LOG_H
#define CONSOLE_LOG_H

// A tool that defines one of these (at file scope) reports the engine's
// warnings on standard error, unless something else set up the log first.

#include "core/RageLog.h"

struct ConsoleLog
{
	ConsoleLog() { if( !LOG ) LOG = &m_Log; }
	~ConsoleLog() { if( LOG == &m_Log ) LOG = nullptr; }
	RageLog m_Log;
};

#endif
