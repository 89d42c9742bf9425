#ifndef CONFIG_TEST_H
#define CONFIG_TEST_H

// Shared by the tests of the structured text files and the preferences: a
// temporary folder reachable through the file system at its VPath, a log
// written into it, and a dialog driver that counts the boxes it is asked to
// show.

#include "core/global.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "TestSupport.h"
#include "arch/Dialog/Dialog.h"
#include "arch/Dialog/DialogDriver.h"
#include <gtest/gtest.h>
#include <optional>

class CountingDialogDriver: public DialogDriver
{
public:
	inline static std::vector<CStdString> s_asOKIDs;
	void Error( const CStdString &sMessage, const CStdString & ) override { fprintf( stderr, "%s\n", sMessage.c_str() ); }
	Dialog::Result OK( const CStdString &, const CStdString &sID ) override { s_asOKIDs.push_back( sID ); return Dialog::ok; }
	Dialog::Result OKCancel( const CStdString &, const CStdString & ) override { return Dialog::ok; }
	Dialog::Result AbortRetryIgnore( const CStdString &, const CStdString & ) override { return Dialog::ignore; }
	Dialog::Result AbortRetry( const CStdString &, const CStdString & ) override { return Dialog::abort; }
};

inline RageDriver *CreateCountingDialogDriver() { return new CountingDialogDriver; }
inline DriverRegistration g_RegisterCountingDialogDriver( DialogDriver::m_pDriverList, "ConfigTestCounting", CreateCountingDialogDriver );

class ConfigTest: public ::testing::Test
{
protected:
	TestDir m_Dir;
	std::optional<LogCapture> m_Log;
	void SetUp() override
	{
		m_Log.emplace( m_Dir.HostPath( "log" ) );
		Dialog::Init( "ConfigTestCounting" );
		CountingDialogDriver::s_asOKIDs.clear();
	}
	void TearDown() override
	{
		Dialog::Shutdown();
		m_Log.reset();
	}
	std::string Log() const { return m_Log->Text(); }
	bool LogHas( const std::string &s ) const { return m_Log->Has( s ); }
};

#endif
