/*
 * Checks which Dialog calls put a box on the screen and which are answered with a default instead.
 * A recording driver registers itself in the driver list, so Dialog::Init() can create it by name;
 * it counts the boxes and returns a scripted answer. Dialog makes the driver itself, so the count
 * and the answer are static for the tests to reach. The fixture resets them, the ignored IDs and
 * the windowed state before each test and shuts Dialog down afterwards, because all of these would
 * otherwise carry over.
 */
#include "core/global.h"
#include "arch/Dialog/Dialog.h"
#include "arch/Dialog/DialogDriver.h"
#include "config/PrefsManager.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

namespace
{
// Counts the boxes it is asked to show and gives scripted answers.
class DialogDriver_Recording: public DialogDriver
{
public:
	static int s_iShown;
	static Dialog::Result s_Answer;
	void Error( const CStdString &, const CStdString & ) override { ++s_iShown; }
	Dialog::Result OK( const CStdString &, const CStdString & ) override { ++s_iShown; return s_Answer; }
	Dialog::Result OKCancel( const CStdString &, const CStdString & ) override { ++s_iShown; return s_Answer; }
	Dialog::Result AbortRetryIgnore( const CStdString &, const CStdString & ) override { ++s_iShown; return s_Answer; }
	Dialog::Result AbortRetry( const CStdString &, const CStdString & ) override { ++s_iShown; return s_Answer; }
};
int DialogDriver_Recording::s_iShown = 0;
Dialog::Result DialogDriver_Recording::s_Answer = Dialog::ok;
RageDriver *CreateRecording() { return new DialogDriver_Recording; }
// Runs during static initialisation, so the name is known before the first test calls
// Dialog::Init().
DriverRegistration g_RegisterRecording( DialogDriver::m_pDriverList, "Recording", CreateRecording );

class DialogTest: public ::testing::Test
{
protected:
	// Must stay above m_Log, whose initialiser takes the directory's path.
	TestDir m_Dir;
	LogCapture m_Log { m_Dir.HostPath() };
	void SetUp() override
	{
		Dialog::SetIgnoredMessages( "" );
		Dialog::SetWindowed( true );
		DialogDriver_Recording::s_iShown = 0;
		DialogDriver_Recording::s_Answer = Dialog::ok;
	}
	void TearDown() override
	{
		Dialog::Shutdown();
	}
};
}

TEST_F( DialogTest, NullDriverLogsAndAnswersTheDefault )
{
	Dialog::Init( "Null" );
	EXPECT_EQ( Dialog::AbortRetryIgnore( "m", "ID" ), Dialog::ignore );
	EXPECT_EQ( Dialog::AbortRetry( "m", "ID" ), Dialog::abort );
	EXPECT_NE( m_Dir.ReadFile( "log.txt" ).find( "Dialog: \"m\" [ID]" ), std::string::npos );
}

TEST_F( DialogTest, IgnoredIdsAndDialogsOffShowNoBox )
{
	// No driver is called "nope", so the list falls through to the next name.
	Dialog::Init( "nope,Recording" );
	Dialog::IgnoreMessage( "ID" );
	Dialog::OK( "m", "ID" );
	EXPECT_EQ( DialogDriver_Recording::s_iShown, 0 );

	// Without an ID nothing can be ignored.
	Dialog::OK( "m", "" );
	EXPECT_EQ( DialogDriver_Recording::s_iShown, 1 );

	Dialog::SetWindowed( false );
	// Retry is the default of neither call below, so an answer taken from the driver would show.
	DialogDriver_Recording::s_Answer = Dialog::retry;
	EXPECT_EQ( Dialog::AbortRetry( "m", "other" ), Dialog::abort );
	EXPECT_EQ( Dialog::AbortRetryIgnore( "m", "other" ), Dialog::ignore );
	EXPECT_EQ( DialogDriver_Recording::s_iShown, 1 );

	// The fatal error's box still shows.
	Dialog::Error( "fatal" );
	EXPECT_EQ( DialogDriver_Recording::s_iShown, 2 );
}

TEST_F( DialogTest, OkAnsweredIgnoreSuppressesThatIdForGood )
{
	Dialog::Init( "Recording" );
	DialogDriver_Recording::s_Answer = Dialog::ignore;
	Dialog::OK( "m", "LUA_ERROR" );
	// The script goes back to ok, so only the remembered ID can keep the second box away.
	DialogDriver_Recording::s_Answer = Dialog::ok;
	Dialog::OK( "m", "LUA_ERROR" );
	EXPECT_EQ( DialogDriver_Recording::s_iShown, 1 );
	EXPECT_EQ( Dialog::GetIgnoredMessages(), "LUA_ERROR" );

	// Setting replaces the whole list, so LUA_ERROR is gone, and the IDs come back sorted.
	Dialog::SetIgnoredMessages( "B,A" );
	EXPECT_EQ( Dialog::GetIgnoredMessages(), "A,B" );
}

TEST_F( DialogTest, IgnoredIdsLiveInTheirPreference )
{
	PREFSMAN = new PrefsManager;
	PREFSMAN->m_sIgnoredDialogs.Set( "XML_PARSE_ERROR" );
	Dialog::Init( "Recording" );
	Dialog::OK( "m", "XML_PARSE_ERROR" );
	EXPECT_EQ( DialogDriver_Recording::s_iShown, 0 );

	DialogDriver_Recording::s_Answer = Dialog::ignore;
	Dialog::OK( "m", "LUA_ERROR" );
	// The new ID joins the one already in the preference, again in sorted order.
	EXPECT_EQ( PREFSMAN->m_sIgnoredDialogs.Get(), "LUA_ERROR,XML_PARSE_ERROR" );
	SAFE_DELETE( PREFSMAN );
}

TEST_F( DialogTest, WithoutADriverAnswersTheDefault )
{
	// This test never calls Dialog::Init(), and the fixture shut Dialog down after the test before
	// it.
	EXPECT_EQ( Dialog::AbortRetryIgnore( "m", "ID" ), Dialog::ignore );
	EXPECT_EQ( Dialog::AbortRetry( "m", "ID" ), Dialog::abort );
	EXPECT_EQ( Dialog::OKCancel( "m", "ID" ), Dialog::ok );
}
