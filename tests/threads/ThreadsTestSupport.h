#ifndef THREADS_TEST_SUPPORT_H
#define THREADS_TEST_SUPPORT_H

// Shared by the thread tests: a log to read back, and a crash-report folder
// of their own for the death tests.

#include "global.h"
#include "RageLog.h"
#include "CrashHandler.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <string>

// Points LOG at a log in a temporary folder for one test and reads it back.
class LogCapture
{
public:
	LogCapture(): m_pOldLog( LOG ) { LOG = new RageLog( m_Dir.HostPath() ); }
	~LogCapture() { delete LOG; LOG = m_pOldLog; }
	LogCapture( const LogCapture & ) = delete;
	LogCapture &operator=( const LogCapture & ) = delete;

	std::string Text() const { LOG->Flush(); return m_Dir.ReadFile( "log.txt" ); }
	int Count( const std::string &sNeedle ) const
	{
		const std::string s = Text();
		int iCount = 0;
		for( size_t i = s.find( sNeedle ); i != std::string::npos; i = s.find( sNeedle, i + 1 ) )
			++iCount;
		return iCount;
	}

private:
	TestDir m_Dir;
	RageLog *m_pOldLog;
};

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
