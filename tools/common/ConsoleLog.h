#ifndef CONSOLE_LOG_H
#define CONSOLE_LOG_H

// The tools' log: the engine's warnings on standard error, unless something
// else set up the log first. The tools' common main defines the one there is.

#include "core/RageLog.h"

struct ConsoleLog
{
	ConsoleLog() { if( !LOG ) LOG = &m_Log; }
	~ConsoleLog() { if( LOG == &m_Log ) LOG = nullptr; }
	RageLog m_Log;
};

#endif
