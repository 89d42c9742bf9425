#include "core/global.h"
#include "archutils/CrashHandler.h"
#include "archutils/PlatformHelpers.h"
#include "core/ProductInfo.h"
#include "core/RageLog.h"
#include "core/RageThreads.h"
#include "core/RageUtil.h"
#include "arch/Dialog/Dialog.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// Everything reachable from the signal handler keeps to async-signal-safe
// calls and fixed buffers: the heap or a lock may be what broke.
namespace
{
char g_szReportFolder[1024];

const int CRASH_SIGNALS[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };

const char *SignalName( int iSig )
{
	switch( iSig )
	{
	case SIGSEGV: return "SIGSEGV";
	case SIGBUS: return "SIGBUS";
	case SIGFPE: return "SIGFPE";
	case SIGILL: return "SIGILL";
	case SIGABRT: return "SIGABRT";
	default: return "unknown signal";
	}
}

// Appends to a fixed buffer, truncating.
struct FixedText
{
	char *m_p;
	size_t m_iSize, m_iLen = 0;
	FixedText( char *p, size_t iSize ): m_p( p ), m_iSize( iSize ) { m_p[0] = 0; }
	FixedText &Add( const char *s )
	{
		while( *s && m_iLen + 1 < m_iSize )
			m_p[m_iLen++] = *s++;
		m_p[m_iLen] = 0;
		return *this;
	}
	FixedText &AddNumber( unsigned long i, unsigned iBase = 10 )
	{
		char szDigits[32];
		char *p = szDigits + sizeof(szDigits) - 1;
		*p = 0;
		do { *--p = "0123456789abcdef"[i % iBase]; i /= iBase; } while( i );
		return Add( p );
	}
};

void WriteText( int iFD, const char *s )
{
	WriteFully( iFD, s, strlen( s ) );
}

// The first thread to crash writes the report; a second one waits for the
// process to end, and a crash inside the crash path ends it at once.
std::atomic<unsigned long> g_iCrashingThread { 0 };
bool EnterCrash()
{
	const unsigned long iSelf = (unsigned long) pthread_self();
	unsigned long iExpected = 0;
	if( g_iCrashingThread.compare_exchange_strong( iExpected, iSelf ) )
		return true;
	if( iExpected == iSelf )
	{
		WriteText( 2, "Crash while writing a crash report\n" );
		_exit( 1 );
	}
	for(;;)
		pause();
}

// What each crash signal did before our handler took it: the default, or a
// handler the program set first (a fuzzer's, which saves the failing input).
struct sigaction g_PreviousAction[NSIG];
bool g_bHavePreviousAction[NSIG];

void RestoreDefaultAction( int iSig )
{
	struct sigaction sa;
	memset( &sa, 0, sizeof(sa) );
	sa.sa_handler = SIG_DFL;
	sigemptyset( &sa.sa_mask );
	sigaction( iSig, &sa, nullptr );
}

void RestorePreviousAction( int iSig )
{
	if( iSig > 0 && iSig < NSIG && g_bHavePreviousAction[iSig] )
		sigaction( iSig, &g_PreviousAction[iSig], nullptr );
	else
		RestoreDefaultAction( iSig );
}

void CrashSignalHandler( int iSig, siginfo_t *pInfo, void * )
{
	EnterCrash();
	char szReason[128];
	FixedText reason( szReason, sizeof(szReason) );
	reason.Add( "Signal " ).Add( SignalName( iSig ) );
	if( iSig == SIGSEGV || iSig == SIGBUS )
		reason.Add( " at address 0x" ).AddNumber( (unsigned long) pInfo->si_addr, 16 );

	char szPath[sizeof(g_szReportFolder) + 64];
	CrashHandler::WriteCrashReport( szReason, szPath, sizeof(szPath) );
	WriteText( 2, szReason );
	WriteText( 2, "\nCrash report written to " );
	WriteText( 2, szPath );
	WriteText( 2, "\n" );

	// Die of the same signal, so the parent and a core dump see the real
	// cause; a handler set before ours sees it first.
	RestorePreviousAction( iSig );
	raise( iSig );
}

void OnTerminate()
{
	CStdString sWhat = "Unhandled exception of unknown type";
	try
	{
		if( std::exception_ptr p = std::current_exception() )
			std::rethrow_exception( p );
		sWhat = "std::terminate called";
	}
	catch( const std::exception &e )
	{
		sWhat = e.what();
	}
	catch( ... )
	{
	}
	CHECKPOINT_M( sWhat.c_str() );
	CrashWithMessage( sWhat.c_str() );
}

// Signal handlers run here, so a stack overflow can still be reported.
char g_AltStack[64 * 1024];
}

void CrashHandler::SetCrashReportFolder( const CStdString &sHostFolder )
{
	CStdString sFolder = sHostFolder;
	if( sFolder.empty() || sFolder.back() != '/' )
		sFolder += '/';
	FixedText( g_szReportFolder, sizeof(g_szReportFolder) ).Add( sFolder.c_str() );
}

void CrashHandler::InstallCrashHandler()
{
	if( g_szReportFolder[0] == 0 )
		SetCrashReportFolder( GetUserDataDir() + "Data/" );

	// The first backtrace() loads the unwinder, which allocates; do it now
	// rather than in a signal handler.
	void *pFrames[4];
	backtrace( pFrames, 4 );

	stack_t ss;
	ss.ss_sp = g_AltStack;
	ss.ss_size = sizeof(g_AltStack);
	ss.ss_flags = 0;
	sigaltstack( &ss, nullptr );

	struct sigaction sa;
	memset( &sa, 0, sizeof(sa) );
	sa.sa_sigaction = CrashSignalHandler;
	sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
	sigemptyset( &sa.sa_mask );
	for( int iSig : CRASH_SIGNALS )
	{
		struct sigaction old;
		if( sigaction( iSig, &sa, &old ) != 0 )
			continue;
		// Installed again: what came before ours is kept.
		if( !( ( old.sa_flags & SA_SIGINFO ) && old.sa_sigaction == CrashSignalHandler ) )
		{
			g_PreviousAction[iSig] = old;
			g_bHavePreviousAction[iSig] = true;
		}
	}

	std::set_terminate( OnTerminate );
}

bool CrashHandler::IsDebuggerPresent()
{
	const int iFD = open( "/proc/self/status", O_RDONLY | O_CLOEXEC );
	if( iFD == -1 )
		return false;
	char szBuf[4096];
	const ssize_t iGot = read( iFD, szBuf, sizeof(szBuf) - 1 );
	close( iFD );
	if( iGot <= 0 )
		return false;
	szBuf[iGot] = 0;
	const char *p = strstr( szBuf, "TracerPid:" );
	if( p == nullptr )
		return false;
	p += strlen( "TracerPid:" );
	while( *p == ' ' || *p == '\t' )
		++p;
	return *p != '0';
}

void CrashHandler::WriteCrashReport( const char *szReason, char *szPathOut, int iPathSize )
{
	FixedText path( szPathOut, iPathSize );
	if( g_szReportFolder[0] == 0 )
		return;
	CreateHostDirectories( g_szReportFolder );
	path.Add( g_szReportFolder ).Add( "crashinfo-" ).AddNumber( (unsigned long) time( nullptr ) ).Add( ".txt" );
	const int iFD = open( szPathOut, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666 );
	if( iFD == -1 )
	{
		szPathOut[0] = 0;
		return;
	}

	WriteText( iFD, PRODUCT_NAME_VER " crash report\n" );
	WriteText( iFD, "Reason: " );
	WriteText( iFD, szReason );
	WriteText( iFD, "\nThread: " );
	const char *szThread = RageThread::GetCurrentThreadName();
	WriteText( iFD, szThread ? szThread : "(unknown)" );

	WriteText( iFD, "\n\nCheckpoints:\n" );
	static char s_szCheckpoints[64 * 1024];
	Checkpoints::GetLogs( s_szCheckpoints, sizeof(s_szCheckpoints), "\n" );
	WriteText( iFD, s_szCheckpoints );

	WriteText( iFD, "\n\nKeyed lines:\n" );
	for( int i = 0; i < RageLog::GetNumKeyedLines(); ++i )
	{
		WriteText( iFD, RageLog::GetKeyedLine( i ) );
		WriteText( iFD, "\n" );
	}

	WriteText( iFD, "\nLast log lines:\n" );
	for( int i = 0; i < RageLog::GetNumRecentLines(); ++i )
	{
		WriteText( iFD, RageLog::GetRecentLine( i ) );
		WriteText( iFD, "\n" );
	}

	WriteText( iFD, "\nCall stack:\n" );
	void *pFrames[128];
	const int iFrames = backtrace( pFrames, ARRAYLEN(pFrames) );
	backtrace_symbols_fd( pFrames, iFrames, iFD );
	close( iFD );
}

void CrashWithMessage( const char *message )
{
	EnterCrash();
	if( CrashHandler::IsDebuggerPresent() )
		raise( SIGTRAP );

	// Programs that never installed the handler (tools, most tests) get no
	// report: it would land in the user's data folder.
	char szPath[sizeof(g_szReportFolder) + 64];
	CrashHandler::WriteCrashReport( message, szPath, sizeof(szPath) );

	if( g_szReportFolder[0] == 0 )
		Dialog::Error( message );
	else if( szPath[0] )
		Dialog::Error( ssprintf( "%s\n\nA crash report was written to \"%s\".", message, szPath ) );
	else
		Dialog::Error( ssprintf( "%s\n\nThe crash report could not be written.", message ) );

	// Our own SIGABRT handler would take the abort for a crash in the crash
	// path. A handler the program set instead, or before ours (a fuzzer's,
	// which saves the input that failed), must see the abort.
	struct sigaction old;
	if( sigaction( SIGABRT, nullptr, &old ) == 0 && ( old.sa_flags & SA_SIGINFO ) && old.sa_sigaction == CrashSignalHandler )
		RestorePreviousAction( SIGABRT );
	abort();
}

void CrashWithMessageAt( const char *file, int line, const char *message )
{
	SetCheckpoint( file, line, message );
	CrashWithMessage( message );
}
