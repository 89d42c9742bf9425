#include "global.h"

void CrashWithMessage( const char *message )
{
	fprintf( stderr, "%s\n", message );
	fflush( stderr );
	abort();
}

void CrashWithMessageAt( const char *file, int line, const char *message )
{
	SetCheckpoint( file, line, message );
	CrashWithMessage( message );
}
