#include "core/global.h"
#include "arch/ArchHooks/ArchHooks.h"
#include "archutils/PlatformHelpers.h"
#include "core/RageThreads.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <cerrno>
#include <memory>
#include <thread>

namespace
{
class ArchHooksTest: public ::testing::Test
{
protected:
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
	EXPECT_NE( Log().find( "OpenMemoryRange( 672, 8 )" ), std::string::npos );
	EXPECT_NE( Log().find( "CloseMemoryRange( 672, 8 )" ), std::string::npos );
}

TEST( PlatformHelpers, ProcessFileNameAndSystemErrors )
{
	CStdString sPath;
	ASSERT_TRUE( GetProcessFileName( getpid(), sPath ) );
	EXPECT_EQ( sPath, GetExecutablePath() );
	EXPECT_NE( sPath.find( "ArchHooks_test" ), std::string::npos );

	EXPECT_FALSE( GetProcessFileName( -5, sPath ) );
	EXPECT_NE( sPath.find( "/proc/-5/exe" ), std::string::npos );

	EXPECT_EQ( FormatSystemError( ENOENT, "open %s", "x" ), "open x (No such file or directory)" );

	CStdString sVersion;
	EXPECT_FALSE( GetFileVersion( "/bin/sh", sVersion ) );
	EXPECT_EQ( FindSystemFile( "kernel32.dll" ), "" );
}

TEST( PlatformHelpers, UserDataDirFollowsTheEnvironment )
{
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
