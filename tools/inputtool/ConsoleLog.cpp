// inputtool reports the engine's warnings (unknown drivers, dropped inputs)
// on standard error.
#include "core/global.h"
#include "core/RageLog.h"

namespace
{
struct ConsoleLog
{
	ConsoleLog() { if( !LOG ) LOG = &m_Log; }
	~ConsoleLog() { if( LOG == &m_Log ) LOG = nullptr; }
	RageLog m_Log;
} g_ConsoleLog;
}
