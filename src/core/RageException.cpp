/*
 * Ends the process on a fatal error: the text is formatted, logged, passed to the installed
 * handler and, if that returns, shown in a dialog before exit. An atomic flag marks an error in
 * progress and stays set until FatalErrorRecovered clears it.
 */
#include "core/global.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "arch/Dialog/Dialog.h"

#include <atomic>
#include <unistd.h>

namespace
{
const char EXCEPTION_FRAME[] = "//////////////////////////////////////////////////////";
static_assert( sizeof(EXCEPTION_FRAME) == 55, "a fatal error is framed by 54 slashes" );

std::atomic<FatalErrorHandler> g_pHandler { nullptr };
std::atomic<bool> g_bInFatalError { false };
}

void SetFatalErrorHandler( FatalErrorHandler pHandler )
{
	g_pHandler = pHandler;
}

void FatalErrorRecovered()
{
	g_bInFatalError = false;
}

void RageFatalError( const char *fmt, ... )
{
	va_list va;
	va_start( va, fmt );
	const CStdString sError = vssprintf( fmt, va );
	va_end( va );

	// A fatal error raised while shutting down for another one must not
	// recurse through the shutdown again.
	if( g_bInFatalError.exchange( true ) )
	{
		fprintf( stderr, "Exception during fatal error: %s\n", sError.c_str() );
		// Skips exit handlers and static destructors, which could raise yet another error.
		_exit( 1 );
	}

	if( LOG )
	{
		LOG->Trace( "%s", EXCEPTION_FRAME );
		LOG->Trace( "Exception: %s", sError.c_str() );
		LOG->Trace( "%s", EXCEPTION_FRAME );
		// Buffered lines must reach the disk now, as the handler may never return.
		LOG->Flush();
	}
	else
		fprintf( stderr, "Exception: %s\n", sError.c_str() );

	if( FatalErrorHandler pHandler = g_pHandler.load() )
		pHandler( sError );

	Dialog::Error( sError );
	exit( 1 );
}
