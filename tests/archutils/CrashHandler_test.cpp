#include "core/global.h"
#include "archutils/CrashHandler.h"
#include "core/RageUtil.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <csignal>
#include <dirent.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// The text of the only crash report in a folder, "" when there is none.
std::string ReadCrashReport( const TestDir &dir, const std::string &sFolder )
{
	std::string sFound;
	if( DIR *d = opendir( dir.HostPath( sFolder ).c_str() ) )
	{
		while( dirent *e = readdir( d ) )
			if( strncmp( e->d_name, "crashinfo-", 10 ) == 0 )
				sFound = e->d_name;
		closedir( d );
	}
	return sFound.empty() ? "" : dir.ReadFile( sFolder + "/" + sFound );
}

std::string WithHome( const TestDir &dir, const std::string &sArgs )
{
	return "env TREVALION_HOME=" + ShellQuote( dir.HostPath() ) + " " + std::string( TOOLS_DIR ) + "/coretool " + sArgs;
}

// Runs a coretool command with the user data folder in dir.
int RunInHome( const TestDir &dir, const std::string &sArgs )
{
	const std::string sCmd = WithHome( dir, sArgs ) + " >/dev/null 2>&1";
	const int iStatus = system( sCmd.c_str() );
	return WIFEXITED( iStatus ) ? WEXITSTATUS( iStatus ) : -1;
}

size_t Find( const std::string &s, const std::string &sWhat, size_t iFrom = 0 )
{
	const size_t iPos = s.find( sWhat, iFrom );
	EXPECT_NE( iPos, std::string::npos ) << "\"" << sWhat << "\" missing from:\n" << s;
	return iPos;
}
}

TEST( FatalError, LogsFramedExceptionRunsHandlerAndExitsOne )
{
	TestDir dir;
	ASSERT_EQ( RunInHome( dir, "fatal 'boom %d' 5" ), 1 );
	const std::string sLog = dir.ReadFile( "log.txt" );
	const std::string sFrame( 54, '/' );
	size_t iPos = Find( sLog, ": " + sFrame + "\n" );
	iPos = Find( sLog, ": Exception: boom 5\n", iPos );
	iPos = Find( sLog, ": " + sFrame + "\n", iPos );
	iPos = Find( sLog, "Fatal-error handler: boom 5", iPos );
	Find( sLog, "Dialog: \"boom 5\" []", iPos );
}

TEST( FatalError, RestartFlagRestartsWithoutDialogAndExitsZero )
{
	TestDir dir;
	ASSERT_EQ( RunInHome( dir, "fatal --restart " + ShellQuote( dir.HostPath( "restarted" ) ) + " boom" ), 0 );
	EXPECT_EQ( dir.ReadFile( "log.txt" ).find( "Dialog:" ), std::string::npos );
	// The new copy runs on its own; give it time to write its log.
	for( int i = 0; i < 200 && dir.ReadFile( "restarted/info.txt" ).empty(); ++i )
		std::this_thread::sleep_for( std::chrono::milliseconds( 50 ) );
	EXPECT_NE( dir.ReadFile( "restarted/info.txt" ), "" );
}

TEST( CrashReport, FailedAssertionReportsCheckpointsAndKeyedLines )
{
	TestDir dir;
	EXPECT_NE( RunInHome( dir, "assert" ), 0 );
	const std::string sReport = ReadCrashReport( dir, "Data" );
	ASSERT_NE( sReport, "" );
	Find( sReport, "Trevalion " );
	Find( sReport, "Reason: Assertion 'x==1' failed" );
	Find( sReport, "Thread: Main thread" );
	EXPECT_EQ( sReport.find( " c3\n" ), std::string::npos );
	size_t iPos = 0;
	for( const char *szCheckpoint : { " c4\n", " c5\n", " c6\n", " c7\n", " Assertion 'x==1' failed\n" } )
	{
		iPos = Find( sReport, "CmdRuntime.cpp:", iPos );
		iPos = Find( sReport, szCheckpoint, iPos );
	}
	Find( sReport, "Renderer: none" );
	Find( sReport, "Last log lines:\n" );
	Find( sReport, "Call stack:\n" );
}

TEST( CrashReport, UncaughtExceptionIsReported )
{
	TestDir dir;
	EXPECT_NE( RunInHome( dir, "throw 'escaped text'" ), 0 );
	Find( ReadCrashReport( dir, "Data" ), "Reason: escaped text" );
}

// Exported (not static) so the call stack can name it. UBSan must let the
// write through (the test run halts on its reports) so the signal comes.
__attribute__((noinline, no_sanitize("undefined"))) void CrashByNullWrite()
{
	// The pointer itself is volatile, so an optimising build cannot see the
	// null and replace the store with a trap instruction.
	volatile int *volatile p = nullptr;
	*p = 1;
}

TEST( CrashReportDeathTest, NullWriteLeavesReportWithCheckpointsAndStack )
{
	TestDir dir;
	EXPECT_DEATH(
		{
			CrashHandler::SetCrashReportFolder( dir.HostPath( "reports" ) );
			CrashHandler::InstallCrashHandler();
			CHECKPOINT_M( "about to write through null" );
			CrashByNullWrite();
		}, "Signal SIGSEGV" );
	const std::string sReport = ReadCrashReport( dir, "reports" );
	Find( sReport, "Reason: Signal SIGSEGV at address 0x0" );
	Find( sReport, "CrashHandler_test.cpp:" );
	Find( sReport, " about to write through null" );
	Find( sReport, "CrashByNullWrite" );
}

// A program that handles SIGABRT itself without the engine's handler (a
// fuzzer saving the failing input) sees a failed assertion's abort.
TEST( CrashReportDeathTest, FailedAssertionReachesTheProgramsAbortHandler )
{
	EXPECT_EXIT(
		{
			struct sigaction sa;
			memset( &sa, 0, sizeof(sa) );
			sa.sa_handler = []( int ) { static const char s[] = "abort handled\n"; write( 2, s, sizeof(s) - 1 ); _exit( 3 ); };
			sigaction( SIGABRT, &sa, nullptr );
			ASSERT( 1 + 1 == 3 );
		}, ::testing::ExitedWithCode( 3 ), "abort handled" );
}

// A handler set before the engine's (a fuzzer's) sees the crash once the
// report is written: an abort the program raises, and a failed assertion.
TEST( CrashReportDeathTest, AHandlerSetBeforeTheEnginesSeesTheCrashAfterTheReport )
{
	for( const bool bAssert: { false, true } )
	{
		TestDir dir;
		EXPECT_EXIT(
			{
				struct sigaction sa;
				memset( &sa, 0, sizeof(sa) );
				sa.sa_handler = []( int ) { static const char s[] = "first handler\n"; write( 2, s, sizeof(s) - 1 ); _exit( 4 ); };
				sigaction( SIGABRT, &sa, nullptr );
				CrashHandler::SetCrashReportFolder( dir.HostPath( "reports" ) );
				CrashHandler::InstallCrashHandler();
				if( bAssert )
					ASSERT( 1 + 1 == 3 );
				else
					abort();
			}, ::testing::ExitedWithCode( 4 ), bAssert ? "first handler" : "Signal SIGABRT(.|\n)*first handler" );
		if( !bAssert )
			Find( ReadCrashReport( dir, "reports" ), "Reason: Signal SIGABRT" );
	}
}
