/*
 * Formats printf-style messages and writes Info, Warn and TraceToConsole text to stderr, while
 * Trace and SetKeyedLine format theirs and drop the result.
 */
#include "global.h"
#include "RageLog.h"
#include "RageUtil.h"

// Minimal log until the file-backed one lands: warnings and info to stderr.
RageLog *LOG = nullptr;

RageLog::RageLog() {}
RageLog::~RageLog() {}

// Leaves s declared in the enclosing scope; the last named parameter must be called fmt, since
// va_start takes it by that name.
#define FORMAT_VA(s) CStdString s; { va_list va; va_start( va, fmt ); s = vssprintf( fmt, va ); va_end( va ); }

void RageLog::Trace( const char *fmt, ... ) { FORMAT_VA( s ); (void) s; }
void RageLog::Info( const char *fmt, ... ) { FORMAT_VA( s ); fprintf( stderr, "%s\n", s.c_str() ); }
void RageLog::Warn( const char *fmt, ... ) { FORMAT_VA( s ); fprintf( stderr, "WARNING: %s\n", s.c_str() ); }
void RageLog::TraceToConsole( const char *fmt, ... ) { FORMAT_VA( s ); fprintf( stderr, "%s\n", s.c_str() ); }
void RageLog::Flush() {}
void RageLog::SetKeyedLine( const CStdString &sKey, const char *fmt, ... ) { FORMAT_VA( s ); (void) s; }
