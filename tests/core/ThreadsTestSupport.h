#ifndef THREADS_TEST_SUPPORT_H
#define THREADS_TEST_SUPPORT_H

// Shared by the thread tests: a crash-report folder of their own for the
// death tests.

#include "core/global.h"
#include "archutils/CrashHandler.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <string>

// Death tests run in a fresh copy of the test program (threads are running),
// which inherits the folder through the environment; the first process
// creates and removes it.
class CrashFolderEnvironment: public ::testing::Environment
{
public:
	void SetUp() override
	{
		GTEST_FLAG_SET( death_test_style, "threadsafe" );
		const char *szInherited = getenv( "THREADS_TEST_CRASH_FOLDER" );
		if( szInherited == nullptr )
		{
			m_pDir = std::make_unique<TestDir>();
			setenv( "THREADS_TEST_CRASH_FOLDER", m_pDir->HostPath().c_str(), 1 );
			szInherited = getenv( "THREADS_TEST_CRASH_FOLDER" );
		}
		CrashHandler::SetCrashReportFolder( szInherited );
	}
	void TearDown() override { m_pDir.reset(); }

private:
	std::unique_ptr<TestDir> m_pDir;
};
static ::testing::Environment *const g_pCrashFolderEnvironment =
	::testing::AddGlobalTestEnvironment( new CrashFolderEnvironment );

inline double SecondsNow()
{
	return std::chrono::duration<double>( std::chrono::steady_clock::now().time_since_epoch() ).count();
}

#endif
