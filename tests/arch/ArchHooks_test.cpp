/*
 * Runs the platform hooks and helpers against the real Linux system and checks their results
 * together with what they log. The fixture creates the hooks for the platform and captures the log
 * in a folder of its own. The environment test sets the process's own variables and puts the saved
 * values back. The clock test does its write in a forked child without the needed capability and
 * gets the answer back through a pipe.
 */
#include "core/global.h"
#include "arch/ArchHooks/ArchHooks.h"
#include "archutils/PlatformHelpers.h"
#include "core/RageThreads.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <cerrno>
#include <memory>
#include <thread>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
class ArchHooksTest: public ::testing::Test
{
protected:
	// Has to stay above the log member, whose path is taken from it: members are built in the
	// order of declaration.
	TestDir m_Dir;
	std::unique_ptr<ArchHooks> m_pHooks { ArchHooks::Create() };
	LogCapture m_Log { m_Dir.HostPath( "log" ) };
	std::string Log() const { return m_Log.Text(); }
};
}

TEST_F( ArchHooksTest, DiskSpaceOfAFolderAndOfAMissingPath )
{
	const uint64_t iFree = m_pHooks->GetDiskSpaceFree( m_Dir.HostPath() );
	const uint64_t iTotal = m_pHooks->GetDiskSpaceTotal( m_Dir.HostPath() );
	EXPECT_GT( iFree, 0u );
	EXPECT_GE( iTotal, iFree );

	// A failed query gives 0 and a warning with the system's reason, so a caller cannot tell a
	// full disk from a missing path by the number alone.
	EXPECT_EQ( m_pHooks->GetDiskSpaceFree( m_Dir.HostPath( "missing/folder" ) ), 0u );
	EXPECT_NE( Log().find( "WARNING: GetDiskSpace() failed (No such file or directory)" ), std::string::npos ) << Log();
}

TEST_F( ArchHooksTest, TimeCriticalSectionsNestAndReleaseTheLock )
{
	m_pHooks->EnterTimeCriticalSection();
	m_pHooks->EnterTimeCriticalSection();
	m_pHooks->ExitTimeCriticalSection();
	m_pHooks->ExitTimeCriticalSection();

	// Another thread can now enter: the lock was released as often as taken.
	std::thread other( [this] { m_pHooks->EnterTimeCriticalSection(); m_pHooks->ExitTimeCriticalSection(); } );
	other.join();

	// An ordinary user may not raise priorities; that is worth one warning, not one per call.
	const std::string sLog = Log();
	// Finding no warning is fine too: it depends on the rights the test runs with.
	const size_t iFirst = sLog.find( "time-critical" );
	if( iFirst != std::string::npos )
	{
		EXPECT_EQ( sLog.find( "time-critical", iFirst + 1 ), std::string::npos );
	}
}

TEST_F( ArchHooksTest, MemoryRangesAreLogged )
{
	m_pHooks->OpenMemoryRange( 0x2A0, 8 );
	m_pHooks->CloseMemoryRange( 0x2A0, 8 );
	// The address is logged in decimal: 0x2A0 is 2 * 256 + 10 * 16 = 672.
	EXPECT_NE( Log().find( "OpenMemoryRange( 672, 8 )" ), std::string::npos );
	EXPECT_NE( Log().find( "CloseMemoryRange( 672, 8 )" ), std::string::npos );
}

TEST( PlatformHelpers, ProcessFileNameAndSystemErrors )
{
	CStdString sPath;
	ASSERT_TRUE( GetProcessFileName( getpid(), sPath ) );
	EXPECT_EQ( sPath, GetExecutablePath() );
	// Depends on the name of the test binary, which must keep "ArchHooks_test" in it.
	EXPECT_NE( sPath.find( "ArchHooks_test" ), std::string::npos );

	// No process has a negative id. The call fails but still fills in the path it tried.
	EXPECT_FALSE( GetProcessFileName( -5, sPath ) );
	EXPECT_NE( sPath.find( "/proc/-5/exe" ), std::string::npos );

	EXPECT_EQ( FormatSystemError( ENOENT, "open %s", "x" ), "open x (No such file or directory)" );

	CStdString sVersion;
	EXPECT_FALSE( GetFileVersion( "/bin/sh", sVersion ) );
	EXPECT_EQ( FindSystemFile( "kernel32.dll" ), "" );
}

TEST( PlatformHelpers, UserDataDirFollowsTheEnvironment )
{
	// TREVALION_HOME wins and is used as it is, with a slash added; XDG_DATA_HOME gets
	// "trevalion/" and HOME gets ".local/share/trevalion/". The second row shows that an empty
	// variable counts as not set.
	struct { const char *szHome, *szXdg, *szUser, *szExpected; } aCases[] = {
		{ "/h/t", "/x", "/u", "/h/t/" },
		{ "", "/x", "/u", "/x/trevalion/" },
		{ nullptr, nullptr, "/u", "/u/.local/share/trevalion/" },
	};
	const char *aszVars[] = { "TREVALION_HOME", "XDG_DATA_HOME", "HOME" };
	std::vector<std::string> asSaved;
	for( const char *szVar : aszVars )
		asSaved.push_back( getenv( szVar ) ? getenv( szVar ) : "" );
	for( const auto &c : aCases )
	{
		const char *aszValues[] = { c.szHome, c.szXdg, c.szUser };
		for( int i = 0; i < 3; ++i )
		{
			if( aszValues[i] )
				setenv( aszVars[i], aszValues[i], 1 );
			else
				unsetenv( aszVars[i] );
		}
		EXPECT_EQ( GetUserDataDir(), c.szExpected );
	}
	for( int i = 0; i < 3; ++i )
		setenv( aszVars[i], asSaved[i].c_str(), 1 );
}

// The real clock write, in a child that cannot have CAP_SYS_TIME: the hook
// reports the refusal instead of passing over it. The time asked for is the
// current one, so even a wrongly granted write would not move the clock.
TEST( ArchHooksClock, WithoutTheCapabilityTheWriteFailsWithItsReason )
{
	const time_t iBefore = time( nullptr );
	int fd[2];
	ASSERT_EQ( pipe( fd ), 0 );
	const pid_t pid = fork();
	ASSERT_GE( pid, 0 );
	if( pid == 0 )
	{
		close( fd[0] );
		__user_cap_header_struct hdr = { _LINUX_CAPABILITY_VERSION_3, 0 };
		// Version 3 of the interface takes two blocks of 32 capabilities each. CAP_SYS_TIME is
		// number 25, so its bit is in the first.
		__user_cap_data_struct data[2] = {};
		bool bDropped = syscall( SYS_capget, &hdr, data ) == 0;
		// The current sets are read first so that this one bit is all that changes. Clearing it
		// from the effective set alone would not be enough, as a permitted capability can be
		// raised again.
		data[0].effective &= ~(1u << CAP_SYS_TIME);
		data[0].permitted &= ~(1u << CAP_SYS_TIME);
		data[0].inheritable &= ~(1u << CAP_SYS_TIME);
		bDropped = bDropped && syscall( SYS_capset, &hdr, data ) == 0;
		std::string sOut = "capset failed";
		// If the capability could not be dropped the hook is not called at all, and the parent
		// sees "capset failed" in place of the expected text.
		if( bDropped )
		{
			std::unique_ptr<ArchHooks> pHooks( ArchHooks::Create() );
			const time_t iNow = time( nullptr );
			tm now;
			localtime_r( &iNow, &now );
			CStdString sError;
			const bool bSet = pHooks->SetTime( now, sError );
			sOut = (bSet ? "true:" : "false:") + sError;
		}
		if( write( fd[1], sOut.data(), sOut.size() ) < 0 )
			_exit( 2 );
		// _exit ends the child here without exit handlers, so it does not go on to run the rest of
		// the parent's tests.
		_exit( 0 );
	}
	// The parent must close its own copy of the write end, or the read loop would never see the
	// end of the pipe.
	close( fd[1] );
	std::string sResult;
	char buf[256];
	ssize_t n;
	while( (n = read( fd[0], buf, sizeof(buf) )) > 0 )
		sResult.append( buf, n );
	close( fd[0] );
	int iStatus = 0;
	waitpid( pid, &iStatus, 0 );
	EXPECT_EQ( sResult, "false:Couldn't set the system time (Operation not permitted)" );
	const time_t iAfter = time( nullptr );
	EXPECT_GE( iAfter, iBefore );
	// The clock may only have moved on by the time the test took, with 30 seconds as a generous
	// limit.
	EXPECT_LE( iAfter - iBefore, 30 );
}
