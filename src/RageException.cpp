/*
 * Formats the message printf-style, prints it to stderr and ends the process with status 1.
 */
#include "global.h"
#include "RageException.h"
#include "RageUtil.h"

void RageFatalError( const char *fmt, ... )
{
	va_list va;
	va_start( va, fmt );
	CStdString s = vssprintf( fmt, va );
	va_end( va );
	fprintf( stderr, "Exception: %s\n", s.c_str() );
	exit( 1 );
}
