#include "core/global.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

// The program starts its core in order, writes only into the user folder and
// shuts down cleanly.
TEST( EngineMain, StartsAndShutsDownInTheUserFolder )
{
	TestDir home;
	home.WriteFile( "Data/Static.ini", "[Options]\r\nLogToDisk=1\r\n" );
	int iExit = -1;
	setenv( "TREVALION_HOME", home.HostPath().c_str(), 1 );
	const std::string sOut = RunTool( "trevalion", "--Theme=x", &iExit );
	EXPECT_EQ( iExit, 0 );
	EXPECT_NE( sOut.find( "Trevalion" ), std::string::npos );

	const std::string sLog = home.ReadFile( "Logs/log.txt" );
	EXPECT_NE( sLog.find( "Command line argument 1: --Theme=x" ), std::string::npos );
	EXPECT_NE( sLog.find( "======= MOUNTPOINTS =========" ), std::string::npos );
	EXPECT_NE( sLog.find( "Start-up complete" ), std::string::npos );
	// The main preference file is saved; the operator's static file is not.
	EXPECT_TRUE( home.Exists( "Data/Trevalion.ini" ) );
	EXPECT_EQ( home.ReadFile( "Data/Static.ini" ), "[Options]\r\nLogToDisk=1\r\n" );
}
