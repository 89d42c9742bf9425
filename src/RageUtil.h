#ifndef RAGE_UTIL_H
#define RAGE_UTIL_H

// String, path and small numeric utilities of the core library.

#include "global.h"

CStdString FormatString( const char *fmt, ... ) PRINTF(1,2);
CStdString FormatStringV( const char *fmt, va_list va );
// Short form used all through the engine.
#define ssprintf FormatString
#define vssprintf FormatStringV

void SplitString( const CStdString &sSource, const CStdString &sDelimitor, std::vector<CStdString> &asAddIt, bool bIgnoreEmpty = true );
CStdString JoinStrings( const CStdString &sDelimitor, const std::vector<CStdString> &asSource );

#endif
