// Runtime demonstrations: the log files, the fatal-error end, assertions and
// crash reports.
#include "CoreTool.h"
#include "core/global.h"
#include "arch/ArchHooks/ArchHooks.h"
#include "arch/Dialog/Dialog.h"
#include "archutils/PlatformHelpers.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"

#include <stdexcept>

namespace
{
// What the engine main brings up before anything can fail: hooks (crash
// handler), the log in the user data folder and the dialog layer.
void StartRuntime()
{
	HOOKS = ArchHooks::Create();
	HOOKS->Init();
	LOG = new RageLog( GetUserDataDir() );
	Dialog::Init();
}

int LogDemo( const std::vector<std::string> &args )
{
	if( args.size() != 1 )
		return CoreToolUsage( "logdemo DIR" );
	RageLog log( args[0] );
	log.Trace( "t" );
	log.Info( "i" );
	log.Warn( "w" );
	return 0;
}

bool g_bRestartOnFatal = false;

// Stands in for the engine main's fatal end: restart when asked, else show
// the error and exit 1.
void FatalHandler( const CStdString &sError )
{
	LOG->Trace( "Fatal-error handler: %s", sError.c_str() );
	if( g_bRestartOnFatal )
		HOOKS->RestartProgram();
	Dialog::Error( sError );
	SAFE_DELETE( LOG );
	exit( 1 );
}

// Only %d conversions (and %%), one per argument, so a bad format from the
// command line can't read arguments that aren't there.
bool CountIntConversions( const std::string &sFormat, size_t &iCount )
{
	iCount = 0;
	for( size_t i = 0; i < sFormat.size(); ++i )
	{
		if( sFormat[i] != '%' )
			continue;
		if( i + 1 < sFormat.size() && sFormat[i + 1] == '%' ) { ++i; continue; }
		if( i + 1 >= sFormat.size() || sFormat[i + 1] != 'd' )
			return false;
		++iCount;
	}
	return true;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
int Fatal( const std::vector<std::string> &argsIn )
{
	const char *szUsage = "fatal [--restart DIR] FORMAT [INT...]  (FORMAT: %d conversions only)";
	std::vector<std::string> args = argsIn;
	CStdString sRestartDir;
	if( args.size() >= 2 && args[0] == "--restart" )
	{
		sRestartDir = args[1];
		args.erase( args.begin(), args.begin() + 2 );
	}
	size_t iConversions;
	if( args.empty() || args.size() > 4 || !CountIntConversions( args[0], iConversions ) || iConversions != args.size() - 1 )
		return CoreToolUsage( szUsage );
	int iArgs[3] = { 0, 0, 0 };
	for( size_t i = 1; i < args.size(); ++i )
		iArgs[i - 1] = atoi( args[i].c_str() );

	StartRuntime();
	if( !sRestartDir.empty() )
	{
		// The restarted copy writes a log into DIR, which shows that it ran.
		g_bRestartOnFatal = true;
		HOOKS->SetCommandLine( { GetExecutablePath(), "logdemo", sRestartDir } );
	}
	SetFatalErrorHandler( FatalHandler );
	RageFatalError( args[0].c_str(), iArgs[0], iArgs[1], iArgs[2] );
}
#pragma GCC diagnostic pop

int Assert( const std::vector<std::string> & )
{
	StartRuntime();
	LOG->SetKeyedLine( "renderer", "Renderer: none" );
	LOG->SetKeyedLine( "theme", "Theme: default" );
	for( int i = 1; i <= 7; ++i )
		CHECKPOINT_M( ssprintf( "c%d", i ).c_str() );
	volatile int x = 0;
	ASSERT( x==1 );
	return 0;
}

int Throw( const std::vector<std::string> &args )
{
	if( args.size() != 1 )
		return CoreToolUsage( "throw TEXT" );
	StartRuntime();
	throw std::runtime_error( args[0] );
}
}

static CoreToolCommand g_LogDemo( "logdemo", "logdemo DIR  (writes a trace, an info and a warning line)", LogDemo );
static CoreToolCommand g_Fatal( "fatal", "fatal [--restart DIR] FORMAT [INT...]  (fatal error; log in the user data folder)", Fatal );
static CoreToolCommand g_Assert( "assert", "assert  (failed assertion; crash report in the user data folder's Data/)", Assert );
static CoreToolCommand g_Throw( "throw", "throw TEXT  (an exception nobody catches)", Throw );
