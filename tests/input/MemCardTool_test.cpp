// Runs alone: the card worker in real time
#include "core/global.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <filesystem>

TEST( MemCardTool, PrintsStateChangesAndDevices )
{
	TestDir dir;
	std::filesystem::create_directories( dir.HostPath( "card1" ) );
	int iExit = -1;
	// The folder exists before the tool starts, yet P1 is still none at frame 0 and has to reach
	// ready within 240 frames. P2 is given no mount point here and must not get there.
	const std::string sOut = RunTool( "inputtool", "memcard --frames 240 --pref MemoryCardOsMountPointP1=" + ShellQuote( dir.HostPath( "card1" ) ), &iExit );
	EXPECT_EQ( iExit, 0 );
	EXPECT_NE( sOut.find( "frame 0 P1 none" ), std::string::npos ) << sOut;
	EXPECT_NE( sOut.find( " P1 checking" ), std::string::npos ) << sOut;
	EXPECT_NE( sOut.find( " P1 ready" ), std::string::npos ) << sOut;
	EXPECT_EQ( sOut.find( " P2 ready" ), std::string::npos ) << sOut;

	const std::string sList = RunTool( "inputtool", "memcard list", &iExit );
	EXPECT_EQ( iExit, 0 );
	EXPECT_NE( sList.find( " devices" ), std::string::npos ) << sList;
	EXPECT_NE( RunTool( "inputtool", "memcard --bogus", &iExit ).size(), 1u );
	// An unknown option exits with 2, while the valid runs exit with 0.
	EXPECT_EQ( iExit, 2 );
}
